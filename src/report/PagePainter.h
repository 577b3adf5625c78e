#pragma once
#include "report/PreparedReport.h"
#include "report/TextBlock.h"
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QPageLayout>
#include <QRectF>
#include <map>
#include <memory>
#include <vector>

class PageSink;
class QPainter;

// Draws prepared pages on any painter (screen, printer, image) or into the PDF
// writer, so what the preview shows is what prints. Keeps the fonts, shaped texts
// and decoded pictures of one report.
class PagePainter {
public:
    explicit PagePainter(const PreparedReport &report);

    // Paints the page with its top-left corner at the painter's origin, at
    // pxPerMm device units per millimetre.
    void paint(QPainter &painter, int page, double pxPerMm);
    // Draws the page into a sink, in hundredths of a millimetre.
    void paint(PageSink &sink, int page);

    // The paper of a prepared page, as a printer or PDF writer takes it.
    static QPageLayout layoutOf(const PreparedPage &page);

    // The box of a text, in millimetres on its page.
    static QRectF rectMm(const TextItem &t) { return QRectF(t.x / 100.0, t.y / 100.0, t.w / 100.0, t.h / 100.0); }

private:
    const QImage &picture(quint32 index, QSize drawn);
    const TextBlock &shaped(const QPaintDevice *device, quint16 style, int wrapWidth, const QString &text);
    void drawText(PageSink &sink, const TextItem &t, const QRect &inner, const QString &text);
    void drawFrames(PageSink &sink);

    const PreparedReport &m_report;
    std::vector<QFont> m_fonts;
    std::vector<QImage> m_pictures;
    std::vector<uint8_t> m_reduced;   // decoded smaller than the picture is
    QHash<QPair<quint64, QString>, TextBlock> m_shaped;   // by style, width when wrapped, text
    std::vector<bool> m_seen;     // by hash: texts met once, kept shaped when met again
    TextBlock m_once;             // the last text met once
    std::vector<std::unique_ptr<TextBlock::Shaper>> m_shapers;   // by style
    QPair<int, int> m_shapedAt;   // the resolution they were laid out at
    std::map<qint32, std::vector<QLine>> m_frames;   // by pen width
};
