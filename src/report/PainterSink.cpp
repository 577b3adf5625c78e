/*
 * Passes a page's drawing to a QPainter, except glyphs. drawGlyphs only gathers each run's glyph
 * indexes and positions, with the origin already added, into one batch per raw font, and flush
 * draws each batch as a single run at the painter's origin. flush runs before every fill and in
 * the destructor, so texts keep their order against fills; lines, pictures and drawText go
 * straight to the painter, so glyphs still waiting end up over them.
 */
#include "report/PainterSink.h"
#include <QPainter>

const QPaintDevice *PainterSink::device() const
{
    return m_painter.device();
}

void PainterSink::fillRect(const QRect &box, QRgb color)
{
    flush();   // what waits was drawn before the fill and stays under it
    m_painter.fillRect(box, QColor::fromRgba(color));
}

void PainterSink::drawLines(const QLine *lines, int count, int width)
{
    QPen pen(Qt::black);
    pen.setWidth(width);
    m_painter.setPen(pen);
    m_painter.drawLines(lines, count);
}

void PainterSink::drawImage(const QRect &target, const QRect &clip, const QImage &image)
{
    m_painter.save();
    m_painter.setClipRect(clip, Qt::IntersectClip);
    m_painter.drawImage(target, image);
    m_painter.restore();
}

void PainterSink::drawGlyphs(const QGlyphRun &run, const QPointF &origin, QStringView)
{
    const QRawFont font = run.rawFont();
    // A linear search over the fonts met so far; a new font gets a batch at the end.
    auto batch = std::find_if(m_batches.begin(), m_batches.end(), [&](const Batch &b) { return b.font == font; });
    if (batch == m_batches.end()) batch = m_batches.insert(m_batches.end(), Batch{font, {}, {}});
    batch->glyphs += run.glyphIndexes();
    for (const QPointF &at : run.positions()) batch->positions.push_back(at + origin);
}

void PainterSink::drawText(const QRect &box, int flags, const QString &text, const QFont &font, const TextBlock &)
{
    if (m_painter.font() != font) m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    m_painter.drawText(box, flags, text);
}

void PainterSink::flush()
{
    m_painter.setPen(Qt::black);
    for (Batch &b : m_batches) {
        if (b.glyphs.isEmpty()) continue;
        QGlyphRun run;
        run.setRawFont(b.font);
        run.setGlyphIndexes(b.glyphs);
        run.setPositions(b.positions);
        m_painter.drawGlyphRun(QPointF(0, 0), run);
        // The batch is emptied but kept, so the font's slot serves the next glyphs.
        b.glyphs.clear();
        b.positions.clear();
    }
}
