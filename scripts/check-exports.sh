#!/bin/bash
# Opens exported reports the way users will: LibreOffice headless converts the RTF
# and the XLSX to PDF, and their page counts and words are compared with the PDF
# the program printed of the same pages. Not run in CI (LibreOffice is heavy).
#   scripts/check-exports.sh [folder]
# The folder holds list50.rtf, list50.xlsx and list50.pdf, the first 50 pages of the
# list of offers, which `build/bin/bench_report <folder>/..` writes into <folder>
# (by default /tmp/domlar-bench-100k/exports).
set -euo pipefail
folder=${1:-/tmp/domlar-bench-100k/exports}
for tool in soffice pdfinfo pdftotext; do
  command -v "$tool" >/dev/null || { echo "нужна программа $tool (libreoffice-writer-nogui, libreoffice-calc-nogui, poppler-utils)"; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$folder"/list50.rtf "$folder"/list50.xlsx "$folder"/list50.pdf "$work"/

pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
# The words of a PDF, one a line, sorted: what was printed, wherever it stands.
words() { pdftotext "$1" - | tr -s ' \t\f' '\n\n\n' | grep -v '^$' | sort; }

status=0
report_pages=$(pages "$work/list50.pdf")
words "$work/list50.pdf" > "$work/report.words"
for kind in rtf; do
  mkdir -p "$work/$kind"
  start=$(date +%s.%N)
  soffice --headless -env:UserInstallation=file://"$work"/profile --convert-to pdf --outdir "$work/$kind" \
    "$work/list50.$kind" >/dev/null 2>&1
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  converted="$work/$kind/list50.pdf"
  [ -f "$converted" ] || { echo "$kind: LibreOffice did not convert it"; status=1; continue; }
  words "$converted" > "$work/$kind.words"
  missing=$(comm -23 "$work/report.words" "$work/$kind.words" | wc -l)
  extra=$(comm -13 "$work/report.words" "$work/$kind.words" | wc -l)
  printf '%s: opened and converted in %.1f s; pages %s (the report: %s); words of the report missing: %s, added: %s\n' \
    "$kind" "$seconds" "$(pages "$converted")" "$report_pages" "$missing" "$extra"
  if [ "$missing" -ne 0 ]; then
    comm -23 "$work/report.words" "$work/$kind.words" | head -5 | sed 's/^/  missing: /'
    status=1
  fi
done
# The sheet as LibreOffice Calc reads it: its pages, the list's rows (a number in the first
# column and a date in the second) against the report's, and the price column summed by Calc.
mkdir -p "$work/xlsx"
start=$(date +%s.%N)
soffice --headless -env:UserInstallation=file://"$work"/profile --convert-to pdf --outdir "$work/xlsx" \
  "$work/list50.xlsx" >/dev/null 2>&1
seconds=$(echo "$(date +%s.%N) - $start" | bc)
soffice --headless -env:UserInstallation=file://"$work"/profile \
  --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir "$work/xlsx" "$work/list50.xlsx" >/dev/null 2>&1
report_rows=$(pdftotext -layout "$work/list50.pdf" - | grep -cE '^ *[0-9]+ +[0-9]{2}\.[0-9]{2}\.[0-9]{4}' || true)
read -r rows sum < <(awk -F, '$1 ~ /^[0-9]+$/ && $2 ~ /[0-9]/ { n++; s += $10 } END { printf "%d %.4f\n", n, s }' \
  "$work/xlsx/list50.csv")
printf 'xlsx: opened and converted in %.1f s; pages %s; rows of the list %s (the report: %s); prices summed by Calc: %s\n' \
  "$seconds" "$(pages "$work/xlsx/list50.pdf")" "$rows" "$report_rows" "$sum"
[ "$rows" -eq "$report_rows" ] || status=1
exit $status
