#pragma once
#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QTextLayout>
#include <vector>

class QFont;
class QPaintDevice;

// A text laid out in lines the way QPainter::drawText(rect, flags, text) lays it out,
// for painters that draw glyphs themselves. Positions are from the block's top-left corner.
struct TextBlock {
    struct Line {
        QList<QGlyphRun> runs;   // positioned with the line's top at its y
        qreal y = 0, advance = 0, natural = 0, height = 0;
    };
    std::vector<Line> lines;

    // Lays texts out in one font for one device. It keeps its QTextLayout: a new one
    // resolves the font again, which costs more than shaping a short text.
    class Shaper {
    public:
        Shaper(const QFont &font, const QPaintDevice *device);
        // `wrapWidth` below 0: lines break only at line breaks.
        TextBlock layOut(const QString &text, qreal wrapWidth);

    private:
        QTextLayout m_layout;
        qreal m_leading;   // between lines
    };

    // The lines drawText draws in a box this high: it stops after the first one reaching the bottom.
    int shownLines(qreal boxHeight) const;
    // Where the block starts in `box` for the alignment `flags`, and where a line starts in it.
    QPointF origin(const QRectF &box, int flags) const;
    qreal lineOffset(const Line &line, qreal boxWidth, int flags) const;
    // Drawn past `box`: drawText clips it to the box then.
    bool overflows(const QRectF &box, int flags) const;

private:
    QSizeF shownSize(qreal boxHeight) const;
};
