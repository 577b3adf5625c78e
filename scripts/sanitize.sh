#!/usr/bin/env bash
# Builds the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs it headless. Leaks are reported except fontconfig's caches, which
# it keeps to the end of the program (fuzz/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
DOMLAR_SETUP_BUILD=0 bash scripts/setup.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOMLAR_SANITIZE=ON
cmake --build build-asan -j2
cd build-asan
export ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/../fuzz/lsan.supp
# LeakSanitizer itself crashes (signal 11 in its tracer) reading a bogus range of dynamic
# thread-local storage at the end of the test that makes Qt load its JPEG plugin, since the
# programs also load libpq's libraries. That test runs with every other check but the leak check.
jpeg='^Export\.JpegWritesOnePictureAPageAtTheChosenResolution$'
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 1200 -E "$jpeg"
ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 1200 -R "$jpeg"
