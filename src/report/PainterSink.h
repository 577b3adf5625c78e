#pragma once
#include "report/PageSink.h"
#include <QRawFont>
#include <vector>

class QPainter;

// Draws on a QPainter already scaled to hundredths of a millimetre. Glyphs wait in one
// run per font until a fill or the end of the page: a PDF or a printer pays per
// drawing operation more than per glyph.
class PainterSink : public PageSink {
public:
    PainterSink(QPainter &painter, double pxPerMm) : m_painter(painter), m_pxPerMm(pxPerMm) {}
    ~PainterSink() override { flush(); }

    const QPaintDevice *device() const override;
    double pxPerMm() const override { return m_pxPerMm; }
    void fillRect(const QRect &box, QRgb color) override;
    void drawLines(const QLine *lines, int count, int width) override;
    void drawImage(const QRect &target, const QRect &clip, const QImage &image) override;
    void drawGlyphs(const QGlyphRun &run, const QPointF &origin, QStringView text) override;
    void drawText(const QRect &box, int flags, const QString &text, const QFont &font, const TextBlock &block) override;

private:
    struct Batch {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    void flush();

    QPainter &m_painter;
    double m_pxPerMm;
    std::vector<Batch> m_batches;
};
