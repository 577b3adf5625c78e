#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for SECONDS (60 by default) with a 2 GB memory limit;
# with 0 each only reads its corpus once (what CI does).
# New inputs go to build-fuzz/corpus/<target>; an input that crashes, hangs or eats
# memory is kept in fuzz/crashes/ (replay it: build-fuzz/bin/<target> FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

DOMLAR_SETUP_BUILD=0 bash scripts/setup.sh clang libclang-rt-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOMLAR_FUZZ=ON >/dev/null

targets=(report_file prepared_report picture html_paragraphs ini rate_file restore template_files)
# Seeds kept with the tests serve the fuzzer too.
declare -A seeds=([html_paragraphs]=tests/report/data)
declare -A dict=([report_file]=rkd [html_paragraphs]=html [ini]=ini [rate_file]=rate [restore]=zip [template_files]=lines)
cmake --build build-fuzz -j2 --target "${targets[@]/#/fuzz_}"

mkdir -p fuzz/crashes
status=0
for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  mkdir -p "$corpus"
  options=(-rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="fuzz/crashes/$t-")
  if [ "$seconds" = 0 ]; then options+=(-runs=0); else options+=(-max_total_time="$seconds"); fi
  [ -n "${dict[$t]:-}" ] && options+=(-dict="fuzz/dict/${dict[$t]}.dict")
  echo "== fuzz_$t ($([ "$seconds" = 0 ] && echo "its corpus once" || echo "${seconds} s"))"
  # fontconfig keeps its caches to the end of the program
  if ! QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=fuzz/lsan.supp build-fuzz/bin/"fuzz_$t" "${options[@]}" "$corpus" "fuzz/corpus/$t" ${seeds[$t]:-} \
        2> "build-fuzz/fuzz_$t.log"; then
    echo "fuzz_$t FAILED: see build-fuzz/fuzz_$t.log and fuzz/crashes/"
    grep -v XDG_RUNTIME_DIR "build-fuzz/fuzz_$t.log" | tail -40
    status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build-fuzz/fuzz_$t.log" || true
done
exit $status
