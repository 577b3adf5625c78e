#!/usr/bin/env bash
# Runs every benchmark program over demo databases of the given sizes and prints one
# line per figure, "SIZE name: value unit (floor: value unit, ratio: R)", so that two
# runs compare line by line (diff them).
#   scripts/bench.sh [--quick] [SIZE...]
# SIZE is a count of offers and of demands, with a fifth as many clients: 20k, 100k,
# 400k or a plain number; 100k and 400k by default, 20k with --quick. The databases are
# made once into build/bench-data/SIZE/Data/domlar.mde and kept; the picture bench keeps
# its own in build/bench-data/pictures. A program's messages go to
# build/bench-data/SIZE/PROGRAM.log. Builds the programs first (nice, -j2).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${DOMLAR_BUILD:-build}")"   # absolute: the data module changes the current folder
data="$build/bench-data"

sizes=()
for argument in "$@"; do
  case "$argument" in
    --quick) sizes+=(20k) ;;
    -h|--help) sed -n '2,10p' "$0" | cut -c3-; exit 0 ;;
    *k|*[0-9]) sizes+=("$argument") ;;
    *) echo "unknown argument: $argument (see --help)" >&2; exit 2 ;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(100k 400k)

programs=(bench_datamodule bench_startup bench_register bench_search bench_report bench_backup)
nice cmake --build "$build" -j2 --target domlar-makedb "${programs[@]}" bench_pictures bench_server > "$build/bench-build.log" 2>&1 ||
  { echo "building the benchmarks failed: see $build/bench-build.log" >&2; exit 1; }

count() {
  case "$1" in
    *k) echo $(( ${1%k} * 1000 )) ;;
    *) echo "$1" ;;
  esac
}

# Made under another name and renamed, so a stopped run leaves no half-made database.
database() {
  local folder="$data/$1" n
  n=$(count "$1")
  if [ ! -f "$folder/Data/domlar.mde" ]; then
    mkdir -p "$folder/Data"
    rm -f "$folder/Data/making.mde" "$folder/Data/making.mde-journal"
    echo "# making the database of $1 requests ..." >&2
    nice "$build/bin/domlar-makedb" --offers "$n" --demands "$n" --clients $(( n / 5 )) "$folder/Data/making.mde" > /dev/null
    mv "$folder/Data/making.mde" "$folder/Data/domlar.mde"
  fi
}

# Runs one program, each line of its output prefixed with the label.
run() {
  local label="$1" log="$2"
  shift 2
  if ! "$@" 2> "$log" | sed -u "s/^/$label /"; then
    echo "$label $(basename "$1"): FAILED, see $log"
  fi
}

export QT_QPA_PLATFORM=offscreen
echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo '?'),$(uptime | sed 's/.*,\( *load\)/\1/')"
for size in "${sizes[@]}"; do
  database "$size"
  for program in "${programs[@]}"; do
    run "$size" "$data/$size/$program.log" "$build/bin/$program" "$data/$size"
  done
done
# A private PostgreSQL server (as the tests start it) gets each size's rows up to 100k.
bash scripts/pg-test-server.sh start "$data/pg" > /dev/null
if [ -f "$data/pg/conninfo" ]; then
  admin=$(cat "$data/pg/conninfo")
  for size in "${sizes[@]}"; do
    [ "$(count "$size")" -le 100000 ] || continue
    psql -q "$admin" -c "CREATE DATABASE bench_$size" > /dev/null
    run "$size" "$data/$size/bench_server.log" "$build/bin/bench_server" "$data/$size" "${admin/\/postgres?//bench_$size?}"
  done
fi
bash scripts/pg-test-server.sh stop "$data/pg"
# What a store costs on a small register, beside the large ones' figures.
database 4k
run 4k "$data/4k/bench_register.log" "$build/bin/bench_register" "$data/4k" --writes-only
mkdir -p "$data/pictures"
run pictures "$data/pictures/bench_pictures.log" "$build/bin/bench_pictures" "$data/pictures"
