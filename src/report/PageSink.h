#pragma once
#include <QGlyphRun>
#include <QLine>
#include <QRect>
#include <QRgb>
#include <QStringView>

class QFont;
class QImage;
class QPaintDevice;
struct TextBlock;

// What PagePainter draws a page with: a QPainter (screen, printer, image) or the
// PDF writer. Lengths are hundredths of a millimetre from the page's top-left
// corner; texts, lines and frames are black.
class PageSink {
public:
    virtual ~PageSink() = default;
    // The device texts are laid out for, and how finely pictures are decoded.
    virtual const QPaintDevice *device() const = 0;
    virtual double pxPerMm() const = 0;

    virtual void fillRect(const QRect &box, QRgb color) = 0;
    virtual void drawLines(const QLine *lines, int count, int width) = 0;
    // A picture drawn into `target`, cut to `clip`.
    virtual void drawImage(const QRect &target, const QRect &clip, const QImage &image) = 0;
    // Shaped glyphs of `text` (the whole text drawn, not only this run), positioned from `origin`.
    virtual void drawGlyphs(const QGlyphRun &run, const QPointF &origin, QStringView text) = 0;
    // A text drawn as QPainter::drawText(box, flags, text) draws it; `block` is the text laid out so.
    virtual void drawText(const QRect &box, int flags, const QString &text, const QFont &font, const TextBlock &block) = 0;
};
