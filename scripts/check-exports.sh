#!/bin/bash
# Opens exported reports the way users will: LibreOffice headless converts the RTF
# and the XLSX to PDF, and their page counts and words are compared with the PDF
# the program printed of the same pages. Not run in CI (LibreOffice is heavy).
#   scripts/check-exports.sh [folder]          CHECK_WHOLE_LIST=1 also checks the whole list
# The folder holds list50.rtf, list50.xlsx and list50.pdf, the first 50 pages of the
# list of offers, and list.xlsx and list.html, the whole list, which
# `build/bin/bench_report <folder>/..` writes into <folder> (by default
# /tmp/domlar-bench-100k/exports). Needs python3 (its standard library only).
set -euo pipefail
folder=${1:-/tmp/domlar-bench-100k/exports}
for tool in soffice pdfinfo pdftotext python3; do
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
# The sheet as LibreOffice Calc prints it: a printed page for each page of the report,
# holding the same rows of the list (the codes in the first column, page by page), so no
# page's columns spill onto a page of their own.
codes() {
  pdftotext -layout "$1" - | awk 'BEGIN { RS = "\f" }
    { n = split($0, lines, "\n")
      for (i = 1; i <= n; i++) if (lines[i] ~ /^ *[0-9]+ +[0-9][0-9]\.[0-9][0-9]\.[0-9][0-9][0-9][0-9]/) {
        split(lines[i], f, " "); print NR ": " f[1] } }'
}
mkdir -p "$work/xlsx"
start=$(date +%s.%N)
soffice --headless -env:UserInstallation=file://"$work"/profile --convert-to pdf --outdir "$work/xlsx" \
  "$work/list50.xlsx" >/dev/null 2>&1
seconds=$(echo "$(date +%s.%N) - $start" | bc)
codes "$work/list50.pdf" > "$work/report.codes"
codes "$work/xlsx/list50.pdf" > "$work/xlsx.codes"
moved=$(comm -3 <(sort "$work/report.codes") <(sort "$work/xlsx.codes") | wc -l)
printf 'xlsx: opened and converted in %.1f s; pages %s (the report: %s); rows of the list %s (the report: %s), on another page: %s\n' \
  "$seconds" "$(pages "$work/xlsx/list50.pdf")" "$report_pages" "$(wc -l < "$work/xlsx.codes")" \
  "$(wc -l < "$work/report.codes")" "$moved"
[ "$moved" -eq 0 ] && [ "$(pages "$work/xlsx/list50.pdf")" -eq "$report_pages" ] || status=1

# Calc sums the price column: a formula summing that column over every sheet is added
# below the sheet, Calc works it out while converting the book to CSV, and the result is
# compared with the prices the report printed (found in its PDF where the heading's box
# stands in list.html, the same report laid out in millimetres).
cat > "$work/sum.py" <<'EOF'
import re, sys, zipfile

def add_sum(book, out, heading):
    """The book with =SUM of the heading's column over all sheets in column A below the first sheet."""
    with zipfile.ZipFile(book) as zin, zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as zout:
        names = re.findall(r'<sheet name="([^"]+)"', zin.read('xl/workbook.xml').decode())
        first = zin.read('xl/worksheets/sheet1.xml').decode()
        col = re.search(r'<c r="([A-Z]+)\d+"[^>]*><is><t>' + re.escape(heading) + '</t>', first).group(1)
        last = int(re.search(r'<dimension ref="[A-Z]+\d+:[A-Z]+(\d+)"', first).group(1))
        total = '+'.join("SUM('%s'!%s:%s)" % (n, col, col) for n in names)
        cell = '<row r="%d"><c r="A%d"><f>%s</f></c></row></sheetData>' % (last + 2, last + 2, total)
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == 'xl/worksheets/sheet1.xml':
                data = first.replace('</sheetData>', cell).encode()
            zout.writestr(item, data)

def column(html, heading):
    """Left and right edge in millimetres of the heading's box in the HTML."""
    with open(html, encoding='utf-8') as f:
        m = re.search(r'left:([\d.]+)mm;top:[\d.]+mm;width:([\d.]+)mm;[^"]*">' + re.escape(heading) + '</div>', f.read(1 << 20))
    return float(m.group(1)), float(m.group(1)) + float(m.group(2))

def printed(bbox, left, right):
    """Count and sum of the numbers a PDF prints between left and right (millimetres)."""
    n, total = 0, 0.0
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>', open(bbox).read()):
        x0, x1, word = float(m.group(1)) / 72 * 25.4, float(m.group(2)) / 72 * 25.4, m.group(3)
        if x0 >= left - 0.5 and x1 <= right + 0.5 and re.fullmatch(r'-?\d+(,\d+)?', word):
            n, total = n + 1, total + float(word.replace(',', '.'))
    return n, total

def html_prices(html, left, right):
    """Count and sum of the numbers in the HTML's boxes standing where the heading's box does."""
    n, total = 0, 0.0
    with open(html, encoding='utf-8') as f:
        for m in re.finditer(r'left:([\d.]+)mm;top:[\d.]+mm;width:([\d.]+)mm;[^"]*">(-?\d+(?:,\d+)?)</div>', f.read()):
            if abs(float(m.group(1)) - left) < 0.5 and abs(float(m.group(1)) + float(m.group(2)) - right) < 0.5:
                n, total = n + 1, total + float(m.group(3).replace(',', '.'))
    return n, total

command = sys.argv[1]
if command == 'add-sum':
    add_sum(*sys.argv[2:5])
elif command == 'printed':
    print('%d %.4f' % printed(sys.argv[2], *column(sys.argv[3], sys.argv[4])))
elif command == 'html':
    print('%d %.4f' % html_prices(sys.argv[2], *column(sys.argv[2], sys.argv[3])))
EOF
heading='Цена клиента $'
# Whether two sums agree to a thousandth (Calc and Python add in their own order).
same() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 0.001 && d > -0.001) }'; }
# Calc's sum of a book's price column, to four places.
calc_sum() {
  python3 "$work/sum.py" add-sum "$1" "$work/sum.xlsx" "$heading"
  soffice --headless -env:UserInstallation=file://"$work"/profile \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false' --outdir "$work" "$work/sum.xlsx" >/dev/null 2>&1
  tail -n 1 "$work/sum.csv" | cut -d, -f1 | xargs printf '%.4f'
}
pdftotext -bbox "$work/list50.pdf" "$work/list50.bbox"
read -r printed_rows printed_sum < <(python3 "$work/sum.py" printed "$work/list50.bbox" "$folder/list.html" "$heading")
summed=$(calc_sum "$work/list50.xlsx")
printf 'xlsx: =SUM of the price column in Calc %s; the %s prices the report printed add up to %s\n' "$summed" "$printed_rows" "$printed_sum"
same "$summed" "$printed_sum" || status=1

# The whole list, when asked for (some minutes): its sheets as Calc prints them, against the
# report's pages, and the price column summed by Calc over every sheet against all the prices
# of the report.
if [ "${CHECK_WHOLE_LIST:-0}" = 1 ]; then
  cp "$folder/list.xlsx" "$work/"
  start=$(date +%s.%N)
  soffice --headless -env:UserInstallation=file://"$work"/profile --convert-to pdf --outdir "$work/xlsx" \
    "$work/list.xlsx" >/dev/null 2>&1
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  report_pages=$(grep -o '<div class="page"' "$folder/list.html" | wc -l)
  read -r rows total < <(python3 "$work/sum.py" html "$folder/list.html" "$heading")
  summed=$(calc_sum "$work/list.xlsx")
  printf 'whole list: xlsx converted in %.0f s, %s pages (the report: %s); =SUM over its sheets in Calc %s; the report'"'"'s %s prices add up to %s\n' \
    "$seconds" "$(pages "$work/xlsx/list.pdf")" "$report_pages" "$summed" "$rows" "$total"
  same "$summed" "$total" && [ "$(pages "$work/xlsx/list.pdf")" -eq "$report_pages" ] || status=1
fi
exit $status
