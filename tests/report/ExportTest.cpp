#include "ExportData.h"
#include "report/HtmlExport.h"
#include "report/JpegExport.h"
#include "report/PdfExport.h"
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(Export, TheSmallListHasTwoPages)
{
    ExportData data;
    ASSERT_EQ(data.prepared.pageCount(), 2);
    EXPECT_TRUE(pageTexts(data.prepared, 1).contains(QStringLiteral("Всего предложений: 10")));
}

// One picture a page, "_1", "_2" before the extension, at the chosen resolution, on white.
TEST(Export, JpegWritesOnePictureAPageAtTheChosenResolution)
{
    ExportData data;
    const QString folder = data.dir.file("jpeg");
    QDir().mkpath(folder);
    struct Case { int dpi, width, height; };
    for (const Case &c : {Case{96, 1123, 302}, Case{150, 1754, 472}, Case{300, 3508, 945}}) {
        const QString path = folder + QStringLiteral("/list%1.jpg").arg(c.dpi);
        ExportSettings settings;
        settings.dpi = c.dpi;
        ASSERT_TRUE(JpegExport().write(data.prepared, path, settings));
        for (int page : {1, 2}) {
            const QString file = folder + QStringLiteral("/list%1_%2.jpg").arg(c.dpi).arg(page);
            EXPECT_EQ(run("identify", {"-format", "%m %w %h %x %y %U", file}),
                      QStringLiteral("JPEG %1 %2 %3 %3 PixelsPerInch").arg(c.width).arg(c.height).arg(c.dpi))
                << file.toStdString();
        }
    }
    EXPECT_EQ(filesIn(folder).size(), 6) << filesIn(folder).join(' ').toStdString();
    // White where nothing is drawn (a corner in the margin), dark where the title is.
    const QImage page(folder + "/list150_1.jpg");
    EXPECT_GT(qGray(page.pixel(5, 5)), 245);
    int dark = 0;
    for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, 83)) < 128;   // 14 mm down: the title
    EXPECT_GT(dark, 20);
}

// One file in UTF-8: a page element per page holding the texts, positioned, with quoted fonts.
TEST(Export, HtmlHasOnePageElementPerPageWithTheTexts)
{
    ExportData data;
    const QString path = data.dir.file("list.html");
    ASSERT_TRUE(HtmlExport().write(data.prepared, path, {}));
    const QString html = readAll(path);
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"page\"")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-family:\"Arial\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("break-before:page")));
    EXPECT_EQ(html.count(QStringLiteral(">Объекты на продажу</div>")), 1);
    EXPECT_EQ(html.count(QStringLiteral(">Код заявки</div>")), 2);   // the headings on both pages
    EXPECT_EQ(html.count(QStringLiteral(">Самара Кировский Победы</div>")), 10);
    EXPECT_TRUE(html.contains(QStringLiteral(">Всего предложений: 10</div>")));
    // The title box as laid out: 10 mm from the left and the top, the printable width.
    EXPECT_TRUE(html.contains(QStringLiteral("style=\"left:10mm;top:10mm;width:277mm;height:8mm\">Объекты на продажу")))
        << html.mid(html.indexOf("Объекты") - 200, 300).toStdString();
    // The text after the last page is the end of the document: nothing was cut.
    EXPECT_TRUE(html.trimmed().endsWith(QStringLiteral("</html>")));
}

// Stopped on the second page, or failing for a missing folder: nothing under the chosen
// name nor beside it, and the reason names the file.
TEST(Export, StoppedOrFailedExportLeavesNoFile)
{
    ExportData data;
    for (const Exporter *e : exporters()) {
        const QString folder = data.dir.file(e->name());
        QDir().mkpath(folder);
        const QString path = folder + "/list" + e->filter().mid(e->filter().lastIndexOf('*') + 1);
        QList<int> asked;
        EXPECT_FALSE(e->write(data.prepared, path, {}, [&asked](int page, int pages) {
            asked << page << pages;
            return page < 1;
        })) << e->name().toStdString();
        EXPECT_EQ(asked, QList<int>({0, 2, 1, 2})) << e->name().toStdString();
        EXPECT_EQ(filesIn(folder), QStringList()) << e->name().toStdString();

        const QString missing = folder + "/missing/list.x";
        try {
            e->write(data.prepared, missing, {});
            ADD_FAILURE() << e->name().toStdString() << " wrote into a missing folder";
        } catch (const AppError &error) {
            EXPECT_TRUE(error.text().startsWith(QStringLiteral("Не удалось сохранить файл «") + folder + "/missing/list"))
                << error.text().toStdString();
        }
        EXPECT_EQ(filesIn(folder), QStringList()) << e->name().toStdString();
    }
}
