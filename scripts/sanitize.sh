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
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 1200
