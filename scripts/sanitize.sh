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
export QT_QPA_PLATFORM=offscreen
# LeakSanitizer itself crashes in some test programs (signal 11 in its tracer, "LeakSanitizer
# has encountered a fatal error") reading a bogus range of dynamic thread-local storage; which
# programs depends on how their libraries happen to lie (Qt's image plugins and libpq's libraries
# loaded together), not on what the tests do. A test that failed so and only so, with no other
# report, runs again with every check but the leak check, and is named.
ctest --output-on-failure -j2 --timeout 1200 && exit 0
tracerOnly=()
while IFS=: read -r _ name; do
  output=$(awk -v t="$name" 'index($0, "Testing: ") && substr($0, index($0, "Testing: ") + 9) == t {f = 1}
                             f {print} index($0, "\"" t "\" end time") == 1 {exit}' \
           Testing/Temporary/LastTest.log)
  if grep -q "LeakSanitizer has encountered a fatal error" <<< "$output" &&
     ! grep -qE "ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error|\[  FAILED  \]" <<< "$output"; then
    tracerOnly+=("$name")
  else
    echo "failed under the sanitizers: $name" >&2
    exit 1
  fi
done < Testing/Temporary/LastTestsFailed.log
[ ${#tracerOnly[@]} -gt 0 ] || exit 1
echo "LeakSanitizer's tracer crashed in ${#tracerOnly[@]} test(s); again without the leak check: ${tracerOnly[*]}"
names=$(printf '%s\n' "${tracerOnly[@]}" | sed 's/[.*^$+?(){}|[\\]/\\&/g; s/.*/^&$/' | paste -sd'|')
ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 ctest --output-on-failure -j2 --timeout 1200 -R "$names"
