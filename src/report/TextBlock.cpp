/*
 * Lays text out the way QPainter::drawText does, for painters that draw glyphs themselves. A
 * Shaper keeps one QTextLayout for one font and device, rewrites the text to drawText's
 * conventions and records each line's glyph runs, top, advance, natural width and height. The
 * block's queries then place it in a box: shownLines counts the lines drawText keeps, origin and
 * lineOffset give the vertical and horizontal start for the alignment flags, and overflows tells
 * whether the shown lines go past the box.
 */
#include "report/TextBlock.h"
#include <QFontMetricsF>
#include <QtMath>

TextBlock::Shaper::Shaper(const QFont &font, const QPaintDevice *device)
    : m_layout(QString(), font, const_cast<QPaintDevice *>(device)), m_leading(QFontMetricsF(font, device).leading())
{
    // Caching keeps the layout data after endLayout, which the glyph runs are read from
    // afterwards.
    m_layout.setCacheEnabled(true);
}

TextBlock TextBlock::Shaper::layOut(const QString &source, qreal wrapWidth)
{
    // As drawText: carriage returns and tabs (not expanded) are spaces, new lines break lines.
    QString text = source;
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n')) c = QChar::LineSeparator;
    }
    m_layout.setText(text);
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    // Without wrapping, trailing spaces count in the line widths.
    if (wrapWidth < 0) option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(wrapWidth < 0 ? 0x01000000 : wrapWidth);
        if (line.lineNumber() > 0) height = qCeil(height + m_leading);   // lines start on whole units, as drawText puts them
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    m_layout.endLayout();
    TextBlock block;
    block.lines.reserve(size_t(m_layout.lineCount()));
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        block.lines.push_back({line.glyphRuns(), line.y(), line.horizontalAdvance(), line.naturalTextWidth(), line.height()});
    }
    return block;
}

int TextBlock::shownLines(qreal boxHeight) const
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].y + lines[i].height >= boxHeight) return int(i + 1);
    return int(lines.size());
}

QSizeF TextBlock::shownSize(qreal boxHeight) const
{
    const int shown = shownLines(boxHeight);
    qreal width = 0;
    for (int i = 0; i < shown; ++i) width = qMax(width, lines[i].natural);
    // The width is the widest shown natural width, and the height is the bottom of the last shown
    // line. With no lines the size is 0×0.
    return QSizeF(width, shown ? lines[shown - 1].y + lines[shown - 1].height : 0);
}

QPointF TextBlock::origin(const QRectF &box, int flags) const
{
    const qreal height = shownSize(box.height()).height();
    // Bottom is tested before centre. A block taller than the box gets a negative offset: box 15,
    // block 20, bottom alignment gives −5.
    const qreal y = flags & Qt::AlignBottom ? box.height() - height
                  : flags & Qt::AlignVCenter ? (box.height() - height) / 2 : 0;
    return QPointF(box.x(), box.y() + y);
}

qreal TextBlock::lineOffset(const Line &line, qreal boxWidth, int flags) const
{
    // Lines are placed by their advance, not their natural width.
    return flags & Qt::AlignRight ? boxWidth - line.advance : flags & Qt::AlignHCenter ? (boxWidth - line.advance) / 2 : 0;
}

bool TextBlock::overflows(const QRectF &box, int flags) const
{
    const QSizeF size = shownSize(box.height());
    const qreal x = flags & Qt::AlignRight ? box.width() - size.width()
                  : flags & Qt::AlignHCenter ? (box.width() - size.width()) / 2 : 0;
    // Only the shown lines count, so lines cut off after the first one reaching the bottom never
    // make the block overflow.
    return !box.contains(QRectF(box.x() + x, origin(box, flags).y(), size.width(), size.height()));
}
