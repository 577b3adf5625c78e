/*
 * Paints pages onto a paged device through one QPainter and one PagePainter, so the fonts and
 * pictures prepared for one page serve the pages after it. The first page's paper is set before
 * painter.begin, so the device opens on it. Later pages change paper only between pages, before
 * newPage. Progress is asked before each page, so a stop leaves the pages already painted and
 * returns false.
 */
#include "report/PagedOutput.h"
#include "platform/AppError.h"
#include "report/PagePainter.h"
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
// Compares with the page before, so page must be at least 1; only width and height count.
bool paperChanges(const PreparedReport &r, int page)
{
    return r.pages[page].width != r.pages[page - 1].width || r.pages[page].height != r.pages[page - 1].height;
}

void setPaper(QPagedPaintDevice &device, const PreparedPage &page)
{
    if (!device.setPageLayout(PagePainter::layoutOf(page)))
        throw AppError(QStringLiteral("Размер страницы отчёта не принят."));
}
} // namespace

bool paintPages(const PreparedReport &report, QPagedPaintDevice &device, int first, int last, const Progress &progress,
                const std::function<void()> &abandon)
{
    if (first >= last) return true;
    setPaper(device, report.pages[first]);
    QPainter painter;
    if (!painter.begin(&device)) throw AppError(QStringLiteral("Не удалось начать вывод страниц."));
    PagePainter pages(report);
    // logicalDpiX over 25.4 millimetres per inch: a 600 dpi device gives about 23.62 units per
    // millimetre; the vertical resolution is taken to be the same.
    const double pxPerMm = device.logicalDpiX() / 25.4;
    for (int i = first; i < last; ++i) {
        // Counts relative to first: with first 3 and last 7 progress sees 0 to 3 of 4.
        if (!goOn(progress, i - first, last - first)) {
            if (abandon) abandon();
            return false;
        }
        // The device is already on a page after begin, so only later pages call newPage, and the
        // paper changes just before it.
        if (i > first) {
            if (paperChanges(report, i)) setPaper(device, report.pages[i]);
            if (!device.newPage()) throw AppError(QStringLiteral("Не удалось начать страницу %1.").arg(i + 1));
        }
        pages.paint(painter, i, pxPerMm);
    }
    if (!painter.end()) throw AppError(QStringLiteral("Не удалось закончить вывод страниц."));
    return true;
}
