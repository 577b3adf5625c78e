/*
 * Measures each export of a prepared report against a plain floor, in CPU time and in peak memory
 * added above what was in use before. exportsBench runs the Excel, HTML and RTF exporters through
 * timedExport, then sets XLSX beside plainXlsxMs, which writes the dataset's cells straight
 * through libxlsxwriter, and HTML beside plainHtmlMs, which writes the page texts with QFile. It
 * then writes the first 50 pages in three formats and times JPEG pages at three resolutions. Every
 * file written stays in the given folder.
 */
#include "BenchExports.h"
#include "BenchSupport.h"
#include "data/Dataset.h"
#include "report/Exporter.h"
#include "report/JpegExport.h"
#include "report/PagePainter.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <ctime>
#include <xlsxwriter.h>

namespace {

// CPU time of this process: steadier than the wall clock on a machine shared with others.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Seconds and nanoseconds folded into milliseconds: 2 s and 500000 ns give 2000.5 ms.
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Clock {
    // The start is taken when the Clock is made, so a Clock declared just before the work times
    // exactly what follows it.
    double start = cpuMs();
    double ms() const { return cpuMs() - start; }
};

// Lets the next peak-memory reading start from the memory in use now.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" here resets the process's peak resident size to its current size; if
    // the file cannot be opened, the peak reading stays the lifetime peak.
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The floor of XLSX: the printed fields of every row as typed cells, one format a column.
double plainXlsxMs(const Dataset &ds, const QString &path)
{
    const char *fields[] = {"IDBazaSale", "DateReg", "KolRoom", "Level", "LevelOf", "S_Obsh", "S_Jil", "S_Kuh",
                            "NewNameTown", "PriceUSD", "NewNameKlient"};
    const Clock t;
    lxw_workbook_options options{};
    // In constant-memory mode each row is flushed once a later row is begun, so rows must be
    // written in increasing order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *number = workbook_add_format(book), *date = workbook_add_format(book), *text = workbook_add_format(book);
    for (lxw_format *f : {number, date, text}) format_set_border(f, LXW_BORDER_THIN);
    format_set_num_format(number, "0.00");
    format_set_num_format(date, "dd.mm.yyyy");
    std::vector<int> index;
    // Field indexes are looked up once, not once per cell.
    for (const char *f : fields) index.push_back(ds.fieldIndex(QString::fromLatin1(f)));
    // Spreadsheet dates count days from 1899-12-30, so 1900-01-01 becomes 2.
    const qint64 zeroDay = QDate(1899, 12, 30).toJulianDay();
    for (int r = 0; r < ds.recordCount(); ++r) {
        // Column 1 is written as a date, columns 8 and 10 as text, and all others as numbers with
        // two decimals.
        for (int c = 0; c < 11; ++c) {
            const QVariant v = ds.value(r, index[c]);
            if (c == 1) worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), double(v.toDate().toJulianDay() - zeroDay), date);
            else if (c == 8 || c == 10) worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), text);
            else worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), number);
        }
    }
    workbook_close(book);
    return t.ms();
}

// The floor of HTML: the same texts written with QFile alone.
double plainHtmlMs(const PreparedReport &r, const QString &path)
{
    const Clock t;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    QByteArray page;
    for (int p = 0; p < r.pageCount(); ++p) {
        // One buffer, reused and written once per page, so memory holds a single page at a time.
        page.clear();
        for (const TextItem &item : r.pages[p].texts) page += "<div>" + r.displayText(p, item).toUtf8() + "</div>\n";
        f.write(page);
    }
    return t.ms();
}

struct Timed { double ms, peakMiB; };
Timed timedExport(const Exporter &e, const PreparedReport &r, const QString &path)
{
    // The reset comes first so that peaks from earlier exports do not count toward this one.
    resetPeak();
    const double before = Bench::currentMemoryMiB();
    const Clock t;
    e.write(r, path, {});
    const double elapsed = t.ms();
    return {elapsed, Bench::peakMemoryMiB() - before};
}

} // namespace

void exportsBench(const PreparedReport &prepared, const Dataset &sale, const QString &folder)
{
    QDir().mkpath(folder);
    // CPU time; peak memory above the memory in use before.
    std::fprintf(stderr, "exports of %d pages into %s\n", prepared.pageCount(), qPrintable(folder));
    const Timed xlsx = timedExport(*exporterNamed(QStringLiteral("Excel")), prepared, folder + "/list.xlsx");
    // The floor's memory is measured the same way, from its own reset and starting reading.
    resetPeak();
    const double xlsxBefore = Bench::currentMemoryMiB();
    const double xlsxFloor = plainXlsxMs(sale, folder + "/plain.xlsx");
    Bench::figure("export list: XLSX, CPU", xlsx.ms, "ms", xlsxFloor);   // floor: libxlsxwriter alone
    Bench::figure("export list: XLSX, peak memory added", xlsx.peakMiB, "MiB", Bench::peakMemoryMiB() - xlsxBefore);
    const Timed html = timedExport(*exporterNamed(QStringLiteral("HTML")), prepared, folder + "/list.html");
    const double htmlFloor = plainHtmlMs(prepared, folder + "/plain.html");
    Bench::figure("export list: HTML, CPU", html.ms, "ms", htmlFloor);   // floor: the texts written with QFile alone
    Bench::figure("export list: HTML, peak memory added", html.peakMiB, "MiB");
    Bench::figure("export list: HTML file", QFileInfo(folder + "/list.html").size() / 1048576.0, "MiB");
    const Timed rtf = timedExport(*exporterNamed(QStringLiteral("RTF")), prepared, folder + "/list.rtf");
    Bench::figure("export list: RTF, CPU", rtf.ms, "ms");
    Bench::figure("export list: RTF, peak memory added", rtf.peakMiB, "MiB");
    Bench::figure("export list: RTF file", QFileInfo(folder + "/list.rtf").size() / 1048576.0, "MiB");
    PreparedReport first50;
    first50.styles = prepared.styles;
    first50.pictures = prepared.pictures;
    first50.title = prepared.title;
    // At most 50 pages are copied, or all of them when the report is shorter.
    first50.pages.assign(prepared.pages.begin(), prepared.pages.begin() + std::min(50, prepared.pageCount()));
    for (const char *name : {"RTF", "Excel", "PDF"})
        exporterNamed(QString::fromLatin1(name))->write(first50, folder + "/list50." + QByteArray(name).toLower().replace("excel", "xlsx"), {});
    std::fprintf(stderr, "the first 50 pages as list50.rtf, list50.xlsx and list50.pdf (for scripts/check-exports.sh)\n");
    PagePainter painter(prepared);
    for (int dpi : {96, 150, 300}) {
        // This untimed first drawing keeps font loading out of the timings.
        JpegExport::pageImage(painter, prepared, 1, dpi);   // fonts and caches warm
        const Clock t;
        const int pages = 10;
        // Each of the ten pages overwrites the same file; the time includes JPEG encoding at
        // quality 90 and is divided by ten.
        for (int p = 1; p <= pages; ++p) JpegExport::pageImage(painter, prepared, p, dpi).save(folder + "/page.jpg", "jpeg", 90);
        Bench::figure(qPrintable(QStringLiteral("export list: JPEG, one page at %1 dpi (drawn and written), CPU").arg(dpi)),
                      t.ms() / pages, "ms");
    }
}
