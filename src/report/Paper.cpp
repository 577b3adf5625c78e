/*
 * Converts between a page setup's paper name and QPageSize, and between a PageSetup and a
 * QPageLayout. withLayout names the paper through paperName, so what a page-setup dialog picks
 * reads back through paperSize as the same sheet.
 */
#include "report/Paper.h"
#include <QRegularExpression>

QPageSize paperSize(const QString &paper)
{
    // Standard keys are matched ignoring case over every page-size id; Custom is skipped, as its
    // key names no sheet.
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const auto size = QPageSize::PageSizeId(id);
        if (size != QPageSize::Custom && QPageSize::key(size).compare(paper, Qt::CaseInsensitive) == 0)
            return QPageSize(size);
    }
    // Otherwise width x height in millimetres with a lowercase x, such as "210x297" or
    // "215.9x279.4"; anything else gives A4.
    static const QRegularExpression mm(QStringLiteral("^(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)$"));
    if (const QRegularExpressionMatch m = mm.match(paper); m.hasMatch())
        return QPageSize(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), QPageSize::Millimeter);
    return QPageSize(QPageSize::A4);
}

QString paperName(const QPageSize &size)
{
    if (size.id() != QPageSize::Custom) return QPageSize::key(size.id());
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QStringLiteral("%1x%2").arg(mm.width()).arg(mm.height());
}

QPageLayout pageLayout(const PageSetup &page)
{
    return QPageLayout(paperSize(page.paper), page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       page.margins, QPageLayout::Millimeter);
}

PageSetup withLayout(PageSetup page, const QPageLayout &layout)
{
    page.paper = paperName(layout.pageSize());
    page.landscape = layout.orientation() == QPageLayout::Landscape;
    page.margins = layout.margins(QPageLayout::Millimeter);
    return page;
}
