#include "report/PagePainter.h"
#include "report/ReportModel.h"
#include "report/PictureFile.h"
#include "report/PainterSink.h"
#include <QtMath>
#include <QPainter>

namespace {
// Distinct texts kept shaped: the repeated ones (headings, towns, streets, names) are
// found again; a long list's numbers would only fill memory.
constexpr qsizetype ShapedKept = 20000;
constexpr size_t SeenBits = size_t(1) << 20;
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

void PagePainter::paint(QPainter &p, int page, double pxPerMm)
{
    p.save();
    p.scale(pxPerMm / 100, pxPerMm / 100);   // everything below is in hundredths of a millimetre
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    {
        PainterSink sink(p, pxPerMm);
        paint(sink, page);
    }
    p.restore();
}

void PagePainter::paint(PageSink &sink, int pageIndex)
{
    const PreparedPage &page = m_report.pages.at(pageIndex);
    const QRect clip(0, 0, page.width, page.height);
    for (const PictureItem &pic : page.pictures) {
        const QSize drawn(qCeil(pic.w * sink.pxPerMm() / 100), qCeil(pic.h * sink.pxPerMm() / 100));
        sink.drawImage(QRect(pic.x, pic.y, pic.w, pic.h), QRect(pic.cx, pic.cy, pic.cw, pic.ch), picture(pic.image, drawn));
    }
    for (const TextItem &t : page.texts) {
        const QRect box(t.x, t.y, t.w, t.h);
        if (!box.intersects(clip)) continue;
        const TextStyle &s = m_report.styles[t.style];
        if (s.fill) {
            drawFrames(sink);   // frames drawn before a fill stay under it
            sink.fillRect(box, s.fill);
        }
        if (s.frame) {
            // Frames are black like the texts, so they wait to be drawn a batch of lines a width.
            std::vector<QLine> &lines = m_frames[s.frameWidth];
            if (s.frame & FrameLeft) lines.emplace_back(box.topLeft(), box.bottomLeft() + QPoint(0, 1));
            if (s.frame & FrameRight) lines.emplace_back(box.topRight() + QPoint(1, 0), box.bottomRight() + QPoint(1, 1));
            if (s.frame & FrameTop) lines.emplace_back(box.topLeft(), box.topRight() + QPoint(1, 0));
            if (s.frame & FrameBottom) lines.emplace_back(box.bottomLeft() + QPoint(0, 1), box.bottomRight() + QPoint(1, 1));
        }
        if (!t.length) continue;
        const QRect inner = box.adjusted(TextPadding, 0, -TextPadding, 0);
        const QString text = m_report.displayText(pageIndex, t);
        drawText(sink, t, inner, text);
    }
    drawFrames(sink);
    for (const LineItem &l : page.lines) {
        const QLine line(l.x1, l.y1, l.x2, l.y2);
        sink.drawLines(&line, 1, l.width);
    }
}

// Laid out the way QPainter::drawText lays out a text: a text that is not wrapped
// (wrapWidth -1) in lines as wide as they need, trailing spaces counted; a wrapped
// one in lines as wide as its box.
const TextBlock &PagePainter::shaped(const QPaintDevice *device, quint16 style, int wrapWidth, const QString &text)
{
    const QPair<quint64, QString> key((quint64(style) << 32) | quint32(wrapWidth), text);
    const QPair<int, int> dpi(device->logicalDpiX(), device->logicalDpiY());
    if (dpi != m_shapedAt) {   // fonts are laid out for their device
        m_shaped.clear();
        m_shapers.clear();
        m_shapers.resize(m_fonts.size());
        m_shapedAt = dpi;
    }
    if (const auto found = m_shaped.constFind(key); found != m_shaped.constEnd()) return *found;
    if (m_shaped.size() >= ShapedKept) {
        m_shaped.clear();
        m_seen.assign(m_seen.size(), false);
    }
    std::unique_ptr<TextBlock::Shaper> &shaper = m_shapers[style];
    if (!shaper) shaper = std::make_unique<TextBlock::Shaper>(m_fonts[style], device);
    // A long list's numbers come once each: a text is kept shaped only when it comes again.
    if (m_seen.empty()) m_seen.resize(SeenBits);
    const size_t seen = qHash(key) % SeenBits;
    if (!m_seen[seen]) {
        m_seen[seen] = true;
        m_once = shaper->layOut(text, wrapWidth);
        return m_once;
    }
    return *m_shaped.emplace(key, shaper->layOut(text, wrapWidth));
}

// Texts are shaped once for every time they are drawn; one that fits its box on one
// line, in a style without underline, is drawn as its glyphs. Anything else is drawn
// as drawText draws it.
void PagePainter::drawText(PageSink &sink, const TextItem &t, const QRect &inner, const QString &text)
{
    const TextStyle &s = m_report.styles[t.style];
    const TextBlock &block = shaped(sink.device(), t.style, s.wrap ? qMax(0, inner.width()) : -1, text);
    const int flags = s.alignmentFlags();
    const QRectF r(inner);
    if (s.underline || block.lines.size() != 1 || block.overflows(r, flags)) {
        sink.drawText(inner, flags, text, m_fonts[t.style], block);
        return;
    }
    const TextBlock::Line &line = block.lines.front();
    const QPointF origin = block.origin(r, flags) + QPointF(block.lineOffset(line, r.width(), flags), 0);
    for (const QGlyphRun &run : line.runs) sink.drawGlyphs(run, origin, text);
}

void PagePainter::drawFrames(PageSink &sink)
{
    for (auto &[width, lines] : m_frames) {
        if (lines.empty()) continue;
        sink.drawLines(lines.data(), int(lines.size()), width);
        lines.clear();
    }
}
