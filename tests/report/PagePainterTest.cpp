#include "report/PagePainter.h"
#include "report/ReportModel.h"
#include "report/PdfExport.h"
#include "support/TempDir.h"
#include <QRegularExpression>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

namespace {

// One landscape page of boxes in every alignment, with texts that fit, texts that
// do not (drawn clipped), wrapped and underlined texts, repeats, ligatures, Cyrillic,
// frames of two widths and a fill laid over a text and a frame.
PreparedReport samplePage()
{
    PreparedReport r;
    auto style = [&](quint8 h, quint8 v, bool bold = false, bool italic = false, bool underline = false, bool wrap = false,
                     QRgb fill = 0, quint8 frame = 0) {
        TextStyle s;
        s.family = QStringLiteral("Arial");
        s.size = 10;
        s.halign = h;
        s.valign = v;
        s.bold = bold;
        s.italic = italic;
        s.underline = underline;
        s.wrap = wrap;
        s.fill = fill;
        s.frame = frame;
        s.frameWidth = frame == FrameLeft ? 40 : 20;
        return quint16(r.styleIndex(s));
    };
    const quint8 all = FrameLeft | FrameRight | FrameTop | FrameBottom;
    const quint16 styles[] = {style(0, 1, false, false, false, false, 0, all), style(2, 1, true, false, false, false, 0, FrameLeft), style(1, 0, false, true), style(0, 2), style(0, 1, false, false, true),
                              style(0, 0, false, false, false, true)};
    const QStringList texts{"Квартира", "12 500 000,00", "office fifty", "Тверь, ул. Советская", "ёлка  ", "1234567890",
                            "Очень длинный текст, который не помещается в свою клетку",
                            "Перенос слов в узкой клетке, в несколько строк"};
    PreparedPage page;
    page.width = 29700;
    page.height = 21000;
    int y = 1000;
    for (int row = 0; row < 12; ++row, y += 600) {
        int x = 1000;
        for (int c = 0; c < 6; ++c) {
            const QString text = texts[(row + c) % texts.size()];
            TextItem t{x, y, c == 5 ? 2500 : 4000, c == 5 ? 1800 : 600, quint32(page.arena.size()), quint32(text.size()),
                       styles[(row * 5 + c) % 6], 0};
            page.arena += text;
            page.texts.push_back(t);
            x += 4500;
        }
    }
    const QString covered = QStringLiteral("под заливкой");
    page.texts.push_back(TextItem{1000, 9000, 4000, 600, quint32(page.arena.size()), quint32(covered.size()), styles[0], 0});
    page.arena += covered;
    page.texts.push_back(TextItem{1000, 9000, 2000, 600, 0, 0, style(0, 1, false, false, false, false, qRgb(200, 220, 255), all), 0});
    r.pages.push_back(page);
    return r;
}

// The same boxes drawn text by text with QPainter::drawText.
void drawPlainly(QPainter &p, const PreparedReport &r, double pxPerMm)
{
    p.save();
    p.scale(pxPerMm / 100, pxPerMm / 100);
    p.setRenderHint(QPainter::Antialiasing);
    for (const TextItem &t : r.pages[0].texts) {
        const TextStyle &s = r.styles[t.style];
        const QRect box(t.x, t.y, t.w, t.h);
        if (s.fill) p.fillRect(box, QColor::fromRgba(s.fill));
        QPen pen(Qt::black);
        pen.setWidth(s.frameWidth);
        p.setPen(pen);
        if (s.frame & FrameLeft) p.drawLine(box.topLeft(), box.bottomLeft() + QPoint(0, 1));
        if (s.frame & FrameRight) p.drawLine(box.topRight() + QPoint(1, 0), box.bottomRight() + QPoint(1, 1));
        if (s.frame & FrameTop) p.drawLine(box.topLeft(), box.topRight() + QPoint(1, 0));
        if (s.frame & FrameBottom) p.drawLine(box.bottomLeft() + QPoint(0, 1), box.bottomRight() + QPoint(1, 1));
        if (!t.length) continue;
        p.setFont(s.font());
        p.setPen(Qt::black);
        p.drawText(box.adjusted(TextPadding, 0, -TextPadding, 0), s.alignmentFlags(), r.displayText(0, t));
    }
    p.restore();
}

QImage picture(const std::function<void(QPainter &)> &draw)
{
    QImage image(1170, 827, QImage::Format_RGB32);   // 100 dpi
    image.fill(Qt::white);
    QPainter p(&image);
    draw(p);
    return image;
}

struct Word {
    QString text;
    double x, y;   // points
};

// The words of a PDF with where they start, as pdftotext reads them, in the order of the page.
std::vector<Word> pdfWords(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    std::vector<Word> words;
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto m = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
        const auto w = m.next();
        words.push_back({w.captured(3), w.captured(1).toDouble(), w.captured(2).toDouble()});
    }
    std::sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
        return std::make_tuple(a.text, std::lround(a.y), a.x) < std::make_tuple(b.text, std::lround(b.y), b.x);
    });
    return words;
}

} // namespace

// Texts are drawn a page at a time, shaped once: the page must look as if each had
// been drawn on its own, on screen and in a PDF.
TEST(PagePainter, LooksTheSameAsDrawingEachText)
{
    const PreparedReport r = samplePage();
    const double pxPerMm = 100 / 25.4;
    PagePainter painter(r);
    const QImage batched = picture([&](QPainter &p) { painter.paint(p, 0, pxPerMm); });
    const QImage again = picture([&](QPainter &p) { painter.paint(p, 0, pxPerMm); });   // texts met again: kept now
    const QImage kept = picture([&](QPainter &p) { painter.paint(p, 0, pxPerMm); });    // from the shapes kept
    const QImage plain = picture([&](QPainter &p) { drawPlainly(p, r, pxPerMm); });
    int inked = 0, differing = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            inked += plain.pixel(x, y) != qRgb(255, 255, 255);
            differing += batched.pixel(x, y) != plain.pixel(x, y);
        }
    EXPECT_GT(inked, 10000);
    EXPECT_LE(differing, inked / 1000);   // a pixel or two may round the other way
    EXPECT_EQ(again, batched);
    EXPECT_EQ(kept, batched);

    TempDir dir;
    PdfExport().write(r, dir.file(QStringLiteral("batched.pdf")), {});
    {
        QPdfWriter pdf(dir.file(QStringLiteral("plain.pdf")));
        pdf.setPageLayout(PagePainter::layoutOf(r.pages[0]));
        pdf.setResolution(600);
        QPainter p(&pdf);
        drawPlainly(p, r, 600 / 25.4);
    }
    const std::vector<Word> plainWords = pdfWords(dir.file(QStringLiteral("plain.pdf")));
    const std::vector<Word> batchedWords = pdfWords(dir.file(QStringLiteral("batched.pdf")));
    ASSERT_GT(plainWords.size(), 100u);
    ASSERT_EQ(batchedWords.size(), plainWords.size());
    for (size_t i = 0; i < plainWords.size(); ++i) {   // the same words where they were, to a fiftieth of a point
        EXPECT_EQ(batchedWords[i].text, plainWords[i].text);
        EXPECT_NEAR(batchedWords[i].x, plainWords[i].x, 0.05) << plainWords[i].text.toStdString();
        EXPECT_NEAR(batchedWords[i].y, plainWords[i].y, 0.05) << plainWords[i].text.toStdString();
    }
}
