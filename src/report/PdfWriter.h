#pragma once
#include "report/PageSink.h"
#include "report/PdfFont.h"
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

// A PDF file written page by page from what PagePainter draws: texts as glyphs of
// embedded TrueType fonts (only the glyphs used, with the text each stands for),
// lines, fills and pictures, each page's content compressed once. Smaller and much
// quicker than QPdfWriter, which writes every glyph as an operator of its own. A
// device that refuses bytes throws AppError.
class PdfWriter : public PageSink {
public:
    PdfWriter(QIODevice &device, const QString &title, const QString &creator);
    ~PdfWriter() override;

    // Starts a page of the given size in hundredths of a millimetre (ending the one before).
    void newPage(int width, int height);
    // Ends the last page and writes the fonts and the document's tables.
    void finish();

    const QPaintDevice *device() const override;
    double pxPerMm() const override;
    void fillRect(const QRect &box, QRgb color) override;
    void drawLines(const QLine *lines, int count, int width) override;
    void drawImage(const QRect &target, const QRect &clip, const QImage &image) override;
    void drawGlyphs(const QGlyphRun &run, const QPointF &origin, QStringView text) override;
    void drawText(const QRect &box, int flags, const QString &text, const QFont &font, const TextBlock &block) override;

private:
    struct Font {
        QRawFont raw;   // the face at one size; several may share a PdfFont
        int index;
    };
    int reserve();
    void begin(int object);
    void write(const QByteArray &bytes);
    void writeStream(int object, const QByteArray &dictionary, std::string_view data, bool compress);
    void endPage();
    void endText();
    int fontIndex(const QRawFont &raw);
    int imageObject(const QImage &image);
    void writeFont(int index);
    double number(double v);   // written to a hundredth, as written
    void moveText(qreal x, qreal y);
    void strokeLine(const QLine &line);
    void fillShapes(const QRawFont &raw, const QList<quint32> &glyphs, const QList<QPointF> &positions,
                    const QPointF &origin);
    void underline(const QFont &font, qreal left, qreal right, qreal baseline);

    QIODevice &m_device;
    QByteArray m_out;            // written to the device in large pieces
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;   // by object number; 0: not written yet
    int m_pagesObject, m_resourcesObject, m_infoObject, m_catalogObject;
    std::vector<int> m_pageObjects;
    QByteArray m_title, m_creator;

    std::string m_content;       // of the page being drawn
    int m_pageWidth = 0, m_pageHeight = 0;
    bool m_inText = false, m_lineStarted = false;
    qreal m_lineX = 0, m_lineY = 0;   // where the text line starts, as the file puts it
    int m_textFont = -1;
    double m_textSize = 0;
    int m_lineWidth = -1;

    std::vector<Font> m_rawFonts;
    std::vector<std::unique_ptr<PdfFont>> m_fonts;
    std::vector<int> m_fontObjects;
    QHash<qint64, int> m_images;   // by QImage::cacheKey, their objects
    QImage m_layoutDevice;
};
