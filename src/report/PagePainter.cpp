#include "report/PagePainter.h"
#include "report/ReportModel.h"
#include "report/PictureFile.h"
#include <QtMath>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace {
// Distinct texts kept shaped: the repeated ones (headings, towns, streets, names) are
// found again; a long list's numbers would only fill memory.
constexpr qsizetype ShapedKept = 20000;
}

PagePainter::PagePainter(const PreparedReport &report) : m_report(report), m_pictures(report.pictures.size()), m_reduced(report.pictures.size())
{
    for (const TextStyle &s : report.styles) m_fonts.push_back(s.font());
}

const QImage &PagePainter::picture(quint32 index, QSize drawn)
{
    // A photograph is decoded no larger than it is drawn (a JPEG decodes faster so,
    // and a preview of many keeps little), and again when it is drawn larger.
    QImage &image = m_pictures[index];
    const bool larger = image.width() < drawn.width() && image.height() < drawn.height();
    if (image.isNull() || (m_reduced[index] && larger)) {
        bool reduced = false;
        image = PictureFile::readUpright(m_report.pictures[index], drawn, &reduced);
        m_reduced[index] = reduced;
    }
    return image;
}

QPageLayout PagePainter::layoutOf(const PreparedPage &page)
{
    const QSizeF mm(page.width / 100.0, page.height / 100.0);
    const bool landscape = mm.width() > mm.height();
    return QPageLayout(QPageSize(landscape ? mm.transposed() : mm, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void PagePainter::paint(QPainter &p, int pageIndex, double pxPerMm)
{
    const PreparedPage &page = m_report.pages.at(pageIndex);
    const QRect clip(0, 0, page.width, page.height);
    p.save();
    p.scale(pxPerMm / 100, pxPerMm / 100);   // everything below is in hundredths of a millimetre
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PictureItem &pic : page.pictures) {
        p.save();
        p.setClipRect(QRect(pic.cx, pic.cy, pic.cw, pic.ch), Qt::IntersectClip);
        const QSize drawn(qCeil(pic.w * pxPerMm / 100), qCeil(pic.h * pxPerMm / 100));
        p.drawImage(QRect(pic.x, pic.y, pic.w, pic.h), picture(pic.image, drawn));
        p.restore();
    }
    int currentStyle = -1;
    QPen pen(Qt::black);
    for (const TextItem &t : page.texts) {
        const QRect box(t.x, t.y, t.w, t.h);
        if (!box.intersects(clip)) continue;
        const TextStyle &s = m_report.styles[t.style];
        if (s.fill) {
            drawBatches(p);   // texts and frames drawn before a fill stay under it
            p.fillRect(box, QColor::fromRgba(s.fill));
        }
        if (s.frame) {
            // Frames are black like the texts, so they are drawn with them, a batch of lines a width.
            std::vector<QLine> &lines = m_frames[s.frameWidth];
            if (s.frame & FrameLeft) lines.emplace_back(box.topLeft(), box.bottomLeft() + QPoint(0, 1));
            if (s.frame & FrameRight) lines.emplace_back(box.topRight() + QPoint(1, 0), box.bottomRight() + QPoint(1, 1));
            if (s.frame & FrameTop) lines.emplace_back(box.topLeft(), box.topRight() + QPoint(1, 0));
            if (s.frame & FrameBottom) lines.emplace_back(box.bottomLeft() + QPoint(0, 1), box.bottomRight() + QPoint(1, 1));
        }
        if (!t.length) continue;
        if (currentStyle != t.style) {
            p.setFont(m_fonts[t.style]);
            p.setPen(Qt::black);
            currentStyle = t.style;
        }
        const QRect inner = box.adjusted(TextPadding, 0, -TextPadding, 0);
        const QString text = m_report.displayText(pageIndex, t);
        if (!batchText(p, t, inner, text)) p.drawText(inner, s.alignmentFlags(), text);
    }
    drawBatches(p);
    for (const LineItem &l : page.lines) {
        pen.setWidth(l.width);
        p.setPen(pen);
        p.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
    p.restore();
}

// Laid out the way QPainter::drawText lays out a text: a text that is not wrapped
// on one line as wide as it needs, trailing spaces counted; a wrapped one in lines
// as wide as its box.
const PagePainter::Shaped &PagePainter::shaped(const QPainter &p, quint16 style, int wrapWidth, const QString &text)
{
    const QPair<quint64, QString> key((quint64(style) << 32) | quint32(wrapWidth), text);
    const QPair<int, int> dpi(p.device()->logicalDpiX(), p.device()->logicalDpiY());
    if (const auto found = m_shaped.constFind(key); found != m_shaped.constEnd() && dpi == m_shapedAt) return *found;
    if (m_shaped.size() >= ShapedKept || dpi != m_shapedAt) m_shaped.clear();   // fonts are laid out for their device
    m_shapedAt = dpi;
    Shaped shape;
    QTextLayout layout(text, p.font(), p.device());
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    if (!wrapWidth) option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(wrapWidth ? wrapWidth : 0x01000000);
        line.setPosition(QPointF(0, 0));
        shape.oneLine = !layout.createLine().isValid();
    }
    layout.endLayout();
    if (shape.oneLine) {
        const QTextLine first = layout.lineAt(0);
        shape.runs = first.glyphRuns();
        shape.advance = first.horizontalAdvance();
        shape.natural = first.naturalTextWidth();
        shape.height = first.height();
    }
    return *m_shaped.insert(key, shape);
}

// Drawing texts one by one costs a PDF or a printer more than the glyphs themselves: a
// text that fits its box on one line, in a style without underline, goes into its
// font's batch, drawn once a page. Anything else is drawn as it is.
bool PagePainter::batchText(const QPainter &p, const TextItem &t, const QRect &inner, const QString &text)
{
    const TextStyle &s = m_report.styles[t.style];
    if (s.underline || (s.wrap && inner.width() <= 0)) return false;
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator) return false;
    const Shaped &shape = shaped(p, t.style, s.wrap ? inner.width() : 0, text);
    if (!shape.oneLine) return false;
    const int flags = s.alignmentFlags();
    const QRectF r(inner);
    const qreal yoff = flags & Qt::AlignBottom ? r.height() - shape.height
                     : flags & Qt::AlignVCenter ? (r.height() - shape.height) / 2 : 0;
    const qreal boundsX = flags & Qt::AlignRight ? r.width() - shape.natural
                        : flags & Qt::AlignHCenter ? (r.width() - shape.natural) / 2 : 0;
    if (!r.contains(QRectF(r.x() + boundsX, r.y() + yoff, shape.natural, shape.height))) return false;   // drawn clipped
    const qreal xoff = flags & Qt::AlignRight ? r.width() - shape.advance
                     : flags & Qt::AlignHCenter ? (r.width() - shape.advance) / 2 : 0;
    const QPointF origin(r.x() + xoff, r.y() + yoff);
    for (const QGlyphRun &run : shape.runs) {
        const QRawFont font = run.rawFont();
        auto batch = std::find_if(m_batches.begin(), m_batches.end(), [&](const Batch &b) { return b.font == font; });
        if (batch == m_batches.end()) batch = m_batches.insert(m_batches.end(), Batch{font, {}, {}});
        batch->glyphs += run.glyphIndexes();
        for (const QPointF &at : run.positions()) batch->positions.push_back(at + origin);
    }
    return true;
}

void PagePainter::drawBatches(QPainter &p)
{
    QPen pen(Qt::black);
    for (auto &[width, lines] : m_frames) {
        if (lines.empty()) continue;
        pen.setWidth(width);
        p.setPen(pen);
        p.drawLines(lines.data(), int(lines.size()));
        lines.clear();
    }
    p.setPen(Qt::black);
    for (Batch &b : m_batches) {
        if (b.glyphs.isEmpty()) continue;
        QGlyphRun run;
        run.setRawFont(b.font);
        run.setGlyphIndexes(b.glyphs);
        run.setPositions(b.positions);
        p.drawGlyphRun(QPointF(0, 0), run);
        b.glyphs.clear();
        b.positions.clear();
    }
}
