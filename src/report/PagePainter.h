#pragma once
#include "report/PreparedReport.h"
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QPageLayout>
#include <QRectF>
#include <map>
#include <vector>

class QPainter;

// Draws prepared pages on any painter (screen, printer, PDF, image), so what
// the preview shows is what prints. Keeps the fonts and decoded pictures of one report.
class PagePainter {
public:
    explicit PagePainter(const PreparedReport &report);

    // Paints the page with its top-left corner at the painter's origin, at
    // pxPerMm device units per millimetre.
    void paint(QPainter &painter, int page, double pxPerMm);

    // The paper of a prepared page, as a printer or PDF writer takes it.
    static QPageLayout layoutOf(const PreparedPage &page);

    // The box of a text, in millimetres on its page.
    static QRectF rectMm(const TextItem &t) { return QRectF(t.x / 100.0, t.y / 100.0, t.w / 100.0, t.h / 100.0); }

private:
    // A text laid out once on one line from the origin, as QPainter::drawText lays it out.
    struct Shaped {
        QList<QGlyphRun> runs;
        qreal advance = 0, natural = 0, height = 0;
        bool oneLine = false;
    };
    // Glyphs of one font waiting to be drawn as one run.
    struct Batch {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    const QImage &picture(quint32 index, QSize drawn);
    const Shaped &shaped(const QPainter &p, quint16 style, int wrapWidth, const QString &text);
    bool batchText(const QPainter &p, const TextItem &t, const QRect &inner, const QString &text);
    void drawBatches(QPainter &p);

    const PreparedReport &m_report;
    std::vector<QFont> m_fonts;
    std::vector<QImage> m_pictures;
    std::vector<uint8_t> m_reduced;   // decoded smaller than the picture is
    QHash<QPair<quint64, QString>, Shaped> m_shaped;   // by style, width when wrapped, text
    QPair<int, int> m_shapedAt;   // the resolution they were laid out at
    std::vector<Batch> m_batches;
    std::map<qint32, std::vector<QLine>> m_frames;   // by pen width
};
