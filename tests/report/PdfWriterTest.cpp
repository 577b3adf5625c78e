/*
 * Exports small hand-built prepared reports to PDF and reads them back with the poppler
 * command-line tools. style() and addText() build the pages, and PdfExport writes them. pdftotext
 * checks the words in order, pdffonts the embedded fonts, and pdfinfo the page sizes and title.
 * pdftoppm renders a raster that differenceFromPreview compares, block by block, with
 * PagePainter's drawing of the same page. The tools are started by bare name, so they must be
 * found on the PATH.
 */
#include "report/PagePainter.h"
#include "report/PdfExport.h"
#include "report/ReportModel.h"
#include "support/Photos.h"
#include "support/TempDir.h"
#include <QBuffer>
#include <QFontDatabase>
#include <QRawFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString poppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    // A timeout or a nonzero exit returns text starting with "failed: " plus the tool's error
    // output. Callers either test for that prefix or let it fail a comparison.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("failed: ") + p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns the style's index in r's style table. Every style made here has size 12 and valign 1.
quint16 style(PreparedReport &r, bool bold, quint8 frame = 0, QRgb fill = 0, const QString &family = QStringLiteral("Arial"))
{
    TextStyle s;
    s.family = family;
    s.size = 12;
    s.bold = bold;
    s.valign = 1;
    s.frame = frame;
    s.fill = fill;
    return quint16(r.styleIndex(s));
}

void addText(PreparedPage &page, const QRect &box, quint16 style, const QString &text)
{
    // Texts share the page's arena: each item records its offset and length there. The offset must
    // therefore be taken before the text is appended.
    page.texts.push_back(TextItem{box.x(), box.y(), box.width(), box.height(), quint32(page.arena.size()),
                                  quint32(text.size()), style, 0});
    page.arena += text;
}

// Encodes in memory, keeping the alpha channel of an ARGB image.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// How far poppler's drawing of the exported PDF is from the preview's drawing of the
// page: the largest difference of a colour channel, in squares of 8 pixels (edges are
// smoothed differently).
int differenceFromPreview(const PreparedReport &r)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("page.pdf"));
    // 256 is more than any channel difference can be (at most 255), so a failed export or render
    // always breaks the caller's bound.
    if (!PdfExport().write(r, path, {})) return 256;
    // 30 dpi keeps the raster small: a sheet 210 mm wide becomes about 248 pixels.
    const int dpi = 30;
    if (poppler("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", path, dir.file("page")}).startsWith("failed"))
        return 256;
    const QImage read = QImage(dir.file("page.png")).convertToFormat(QImage::Format_RGB32);
    QImage shown(read.size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        // dpi / 25.4 is pixels per millimetre, the same scale as poppler's raster.
        PagePainter(r).paint(p, 0, dpi / 25.4);
    }
    int worst = 0, squares = 0;
    for (int y = 0; y + 8 <= read.height(); y += 8)
        for (int x = 0; x + 8 <= read.width(); x += 8, ++squares) {
            // Holds each block's channel sums, k = 0 for the PDF raster and k = 1 for the preview.
            int sum[2][3] = {};
            for (int dy = 0; dy < 8; ++dy)
                for (int dx = 0; dx < 8; ++dx)
                    for (int k = 0; k < 2; ++k) {
                        const QRgb c = (k ? shown : read).pixel(x + dx, y + dy);
                        sum[k][0] += qRed(c), sum[k][1] += qGreen(c), sum[k][2] += qBlue(c);
                    }
            // Dividing by 64 turns the summed difference into a per-pixel average. A block all red
            // in one image and black in the other gives 64·255/64 = 255.
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(sum[0][c] - sum[1][c]) / 64);
        }
    // Too few whole blocks means the raster is not the expected size, and that counts as a failure
    // too.
    return squares > 250 ? worst : 256;
}

} // namespace

// Texts in several fonts and two papers: a reader gets the words back in order, the
// fonts embedded with their text maps, and each page's size.
TEST(PdfWriter, ReadersFindTheWordsTheFontsAndThePapers)
{
    PreparedReport r;
    r.title = QStringLiteral("Список предложений");
    const quint16 plain = style(r, false), bold = style(r, true);
    PreparedPage first;
    first.width = 21000;
    first.height = 29700;
    // Item coordinates are hundredths of a millimetre, so 21000 × 29700 is an A4 portrait sheet.
    addText(first, QRect(2000, 2000, 17000, 800), plain, QStringLiteral("Договор купли-продажи квартиры № 17"));
    addText(first, QRect(2000, 3000, 8000, 800), plain, QStringLiteral("Продавец:"));
    addText(first, QRect(4300, 3000, 9000, 800), bold, QStringLiteral("ООО «Ромашка»"));
    addText(first, QRect(2000, 4000, 17000, 800), plain, QStringLiteral("office fifty, Тверь"));
    PreparedPage second;
    second.width = 21000;
    second.height = 14800;
    addText(second, QRect(2000, 2000, 17000, 800), bold, QStringLiteral("Итого: 12 500 000,00"));
    r.pages = {first, second};

    TempDir dir;
    const QString path = dir.file(QStringLiteral("words.pdf"));
    ASSERT_TRUE(PdfExport().write(r, path, {}));
    // pdftotext reads page 1 alone. simplified() joins its lines with single spaces, so all four
    // boxes are compared as one sentence.
    EXPECT_EQ(poppler("pdftotext", {"-f", "1", "-l", "1", path, "-"}).simplified().toStdString(),
              "Договор купли-продажи квартиры № 17 Продавец: ООО «Ромашка» office fifty, Тверь");
    EXPECT_EQ(poppler("pdftotext", {"-f", "2", "-l", "2", path, "-"}).simplified().toStdString(), "Итого: 12 500 000,00");

    // pdffonts prints two heading lines before one line per font, hence mid(2).
    const QStringList fonts = poppler("pdffonts", {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(fonts.size(), 2) << fonts.join('\n').toStdString();
    // Both Arial styles are expected to be embedded as LiberationSans subsets, whose names carry a
    // prefix ending in "+".
    EXPECT_TRUE(fonts[0].contains("+LiberationSans-Regular ") || fonts[1].contains("+LiberationSans-Regular "));
    EXPECT_TRUE(fonts[0].contains("+LiberationSans-Bold ") || fonts[1].contains("+LiberationSans-Bold "));
    // The three yes columns are pdffonts' emb, sub and uni: embedded, subset, and having a Unicode
    // map.
    for (const QString &font : fonts) EXPECT_TRUE(font.contains(QRegularExpression(" yes +yes +yes "))) << font.toStdString();

    const QString info = poppler("pdfinfo", {"-f", "1", "-l", "2", path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages: +2\n"))) << info.toStdString();
    // 595.276 × 841.89 points is 210 × 297 mm. Page 2's 419.528 points is 148 mm.
    EXPECT_TRUE(info.contains(QRegularExpression("Page +1 size: +595.276 x 841.89"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page +2 size: +595.276 x 419.528"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title: +Список предложений\n"))) << info.toStdString();
}

// A photograph (its corners coloured apart, so a turned or flipped one shows), a picture
// with transparency, a fill, frames, a line and a text: poppler draws the PDF as the
// preview draws the page.
TEST(PdfWriter, ReadersDrawThePageAsThePreviewDoes)
{
    PreparedReport r;
    QImage photo(200, 100, QImage::Format_RGB32);
    photo.fill(Qt::white);
    {
        QPainter p(&photo);
        // Three coloured quarters and a white one, so a turned or mirrored photo puts colour into
        // the wrong blocks.
        p.fillRect(0, 0, 100, 50, Qt::red);
        p.fillRect(100, 0, 100, 50, Qt::green);
        p.fillRect(0, 50, 100, 50, Qt::blue);
    }
    QImage stamp(60, 60, QImage::Format_ARGB32);
    stamp.fill(Qt::transparent);
    {
        QPainter p(&stamp);
        p.fillRect(15, 15, 30, 30, Qt::black);
    }
    // Picture items refer to these by index: 0 is the photo as JPEG, 1 is the stamp as PNG.
    r.pictures = {jpegPhoto(photo), png(stamp)};
    PreparedPage page;
    page.width = 21000;
    page.height = 14800;
    // The clip rectangle equals the picture rectangle, so each picture fills its box with nothing
    // cut off.
    page.pictures.push_back(PictureItem{1000, 1000, 8000, 4000, 1000, 1000, 8000, 4000, 0});
    page.pictures.push_back(PictureItem{12000, 1000, 4000, 4000, 12000, 1000, 4000, 4000, 1});
    const quint8 all = FrameLeft | FrameRight | FrameTop | FrameBottom;
    addText(page, QRect(10000, 6000, 9000, 3000), style(r, true, all, qRgb(255, 220, 120)), QStringLiteral("ЖИРНЫЙ ТЕКСТ"));
    page.lines.push_back(LineItem{1000, 12000, 19000, 12000, 80});
    r.pages = {page};

    // 40 allows for edges smoothed differently but still catches a missing, moved or wrongly
    // coloured item.
    EXPECT_LT(differenceFromPreview(r), 40);
}

// A face without TrueType outlines (a Type 1 or PostScript-flavoured OpenType font) is
// not embedded: its glyphs are drawn as shapes, where the preview draws them.
TEST(PdfWriter, DrawsFontsItCannotEmbedAsShapes)
{
    QString family;
    // Looks for an installed family that draws N but has no glyf table, that is, no TrueType
    // outlines.
    for (const QString &installed : QFontDatabase::families()) {
        QFont font(installed);
        font.setPixelSize(400);
        const QRawFont raw = QRawFont::fromFont(font);
        if (raw.isValid() && raw.fontTable("glyf").isEmpty() && raw.supportsCharacter(QLatin1Char('N'))) {
            family = installed;
            break;
        }
    }
    // The test is skipped where no such font is installed.
    if (family.isEmpty()) GTEST_SKIP() << "every installed font has TrueType outlines";
    PreparedReport r;
    PreparedPage page;
    page.width = 21000;
    page.height = 14800;
    addText(page, QRect(2000, 2000, 17000, 3000), style(r, true, 0, 0, family), QStringLiteral("NNN 123"));
    r.pages = {page};
    // The size is changed after the page is built; the text item still points to the same style
    // index.
    r.styles.back().size = 60;   // strokes wide enough to tell from squares of 8 pixels
    EXPECT_LT(differenceFromPreview(r), 40);
    TempDir dir;
    const QString path = dir.file(QStringLiteral("shapes.pdf"));
    ASSERT_TRUE(PdfExport().write(r, path, {}));
    // Both lines are pdffonts' heading, so no font is listed at all.
    EXPECT_EQ(poppler("pdffonts", {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);   // the heading alone
}
