#include "ExportData.h"
#include "support/Photos.h"
#include "report/HtmlExport.h"
#include "report/JpegExport.h"
#include "report/PdfExport.h"
#include "report/RtfExport.h"
#include "report/XlsxExport.h"
#include <QXmlStreamReader>
#include <cstring>
#include <functional>
#include <map>
#include <zip.h>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
    EXPECT_TRUE(html.contains(QStringLiteral("@page{margin:0;size:297mm 80mm}")));
    EXPECT_EQ(html.count(QStringLiteral(">Объекты на продажу</div>")), 1);
    EXPECT_EQ(html.count(QStringLiteral(">Код заявки</div>")), 2);   // the headings on both pages
    EXPECT_EQ(html.count(QStringLiteral(">Самара Кировский Победы</div>")), 10);
    EXPECT_TRUE(html.contains(QStringLiteral(">Всего предложений: 10</div>")));
    // The title box as laid out: 10 mm from the left and the top, the printable width.
    EXPECT_TRUE(html.contains(QStringLiteral("style=\"left:10mm;top:10mm;width:277mm;height:8mm\">Объекты на продажу")))
        << html.mid(html.indexOf("Объекты") - 200, 300).toStdString();
    // A framed cell reaches half its frame beyond its box, so neighbours' frames coincide:
    // "Код заявки", 20 × 10 mm at (10, 20), framed 0.2 mm on every side.
    EXPECT_TRUE(html.contains(QStringLiteral("style=\"left:9.9mm;top:19.9mm;width:20.2mm;height:10.2mm\">Код заявки")))
        << html.mid(html.indexOf("Код заявки") - 120, 140).toStdString();
    // The text after the last page is the end of the document: nothing was cut.
    EXPECT_TRUE(html.trimmed().endsWith(QStringLiteral("</html>")));
}

// Chromium lays the page out as the preview does: a heading too long for its box wraps in
// it ("Цена клиента $" over two lines) instead of running over its frame. Needs Chromium.
TEST(Export, HtmlHeadingWrapsInChromium)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty()) GTEST_SKIP() << "Chromium is not installed";
    ExportData data;
    const QString html = data.dir.file("list.html"), shot = data.dir.file("list.png");
    ASSERT_TRUE(HtmlExport().write(data.prepared, html, {}));
    run("chromium", {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--window-size=1200,400",
                     "--screenshot=" + shot, QUrl::fromLocalFile(html).toString()});
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // The page, 297 mm wide, is centred; the heading's box stands 199 to 224 mm across and
    // 20 to 30 mm down. Inside its frame, the text's lines are bands of rows with dark pixels.
    const double px = 96 / 25.4;
    const int left = (image.width() - qRound(297 * px)) / 2;
    const QRect inside(left + qRound(199 * px) + 3, qRound(20 * px) + 3, qRound(25 * px) - 6, qRound(10 * px) - 6);
    int lines = 0;
    bool inLine = false;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        bool dark = false;
        for (int x = inside.left(); x <= inside.right() && !dark; ++x) dark = qGray(image.pixel(x, y)) < 128;
        lines += dark && !inLine;
        inLine = dark;
    }
    EXPECT_EQ(lines, 2);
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

namespace {

// One entry of a ZIP file, read with libzip; empty when missing.
QByteArray zipEntry(const QString &path, const char *entry)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(zip, entry, 0, &st) == 0)
        if (zip_file_t *f = zip_fopen(zip, entry, 0)) {
            out.resize(qsizetype(st.size));
            if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size)) out.clear();
            zip_fclose(f);
        }
    zip_close(zip);
    return out;
}

// The cells of a sheet: reference → (type attribute, value or inline text, format index).
struct SheetCell { QString type, value; int format = 0; };
std::map<QString, SheetCell> sheetCells(const QByteArray &xml)
{
    std::map<QString, SheetCell> cells;
    QXmlStreamReader r(xml);
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        if (r.name() == u"c") {
            ref = r.attributes().value("r").toString();
            cells[ref].type = r.attributes().value("t").toString();
            cells[ref].format = r.attributes().value("s").toInt();
        } else if (r.name() == u"v" || r.name() == u"t") {
            cells[ref].value = r.readElementText();
        }
    }
    return cells;
}

// The borders of each cell format in a workbook's styles, as "side:style" words
// ("bottom:medium right:thin"), by format index.
QStringList cellBorders(const QByteArray &styles)
{
    QStringList borders, formats;
    QXmlStreamReader r(styles);
    QString section;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        const auto name = r.name();
        if (name == u"borders" || name == u"cellXfs" || name == u"cellStyleXfs") section = name.toString();
        else if (section == "borders" && name == u"border") borders << QString();
        else if (section == "borders" && r.attributes().hasAttribute("style"))
            borders.last() += (borders.last().isEmpty() ? "" : " ") + name.toString() + ':' + r.attributes().value("style").toString();
        else if (section == "cellXfs" && name == u"xf")
            formats << borders.value(r.attributes().value("borderId").toInt());
    }
    return formats;
}

QString columnOf(const QString &ref) { return ref.left(ref.indexOf(QRegularExpression("\\d"))); }
int rowOf(const QString &ref) { return ref.mid(columnOf(ref).size()).toInt(); }

} // namespace

// The sheet a user sums: typed numbers and dates under their headings, one heading row,
// the page break kept, the title merged over the columns, the paper and margins set.
TEST(Export, XlsxKeepsTypesColumnsAndPageBreaks)
{
    ExportData data;
    const QString path = data.dir.file("list.xlsx");
    ASSERT_TRUE(XlsxExport().write(data.prepared, path, {}));
    const QByteArray xml = zipEntry(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(xml.isEmpty());
    const auto cells = sheetCells(xml);
    auto find = [&cells](const QString &text) {
        QStringList refs;
        for (const auto &[ref, cell] : cells)
            if (cell.value == text) refs << ref;
        return refs;
    };
    ASSERT_EQ(find("Код заявки").size(), 1);   // the headings once, not on page 2
    const QStringList price = find("Цена клиента $"), place = find("Расположение"), date = find("Дата");
    ASSERT_EQ(price.size(), 1);
    ASSERT_EQ(place.size(), 1);
    const int headingRow = rowOf(price.front());
    double sum = 0;
    int numbers = 0, texts = 0, dates = 0;
    for (const auto &[ref, cell] : cells) {
        if (rowOf(ref) <= headingRow) continue;
        if (columnOf(ref) == columnOf(price.front()) && !cell.value.isEmpty()) {
            EXPECT_EQ(cell.type, QString()) << ref.toStdString();   // a number, not text
            sum += cell.value.toDouble();
            ++numbers;
        }
        if (columnOf(ref) == columnOf(place.front()) && cell.value == "Самара Кировский Победы") ++texts;
        if (columnOf(ref) == columnOf(date.front()) && !cell.value.isEmpty()) {
            EXPECT_EQ(cell.type, QString()) << ref.toStdString();
            EXPECT_EQ(QDate(1899, 12, 30).addDays(cell.value.toInt()).month(), 11) << cell.value.toStdString();
            ++dates;
        }
    }
    EXPECT_EQ(numbers, 10);
    EXPECT_DOUBLE_EQ(sum, 10005.0 * 55);   // PriceUSD of offers 1..10
    EXPECT_EQ(texts, 10);
    EXPECT_EQ(dates, 10);
    EXPECT_EQ(find("Всего предложений: 10").size(), 1);

    const QString sheet = QString::fromUtf8(xml);
    // Page 2 begins after the eight rows of page 1, the headings and the title.
    const auto rowBreak = QRegularExpression("<brk id=\"(\\d+)\"[^>]*man=\"1\"").match(sheet);
    ASSERT_TRUE(rowBreak.hasMatch()) << sheet.right(600).toStdString();
    const QStringList eighth = find("8");
    ASSERT_FALSE(eighth.isEmpty());
    EXPECT_EQ(rowBreak.captured(1).toInt(), rowOf(eighth.front()));
    EXPECT_EQ(sheet.count("<brk "), 1);
    // One sheet column for each of the eleven columns of the list: the title and the summary
    // take the list's edges, they do not cut its columns.
    EXPECT_TRUE(sheet.contains("<dimension ref=\"A1:K")) << sheet.left(300).toStdString();
    EXPECT_EQ(sheet.count("<mergeCell "), 2);
    // The title spans every column of the list.
    const QString title = find("Объекты на продажу").value(0);
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"%1:").arg(title))) << sheet.right(600).toStdString();
    EXPECT_TRUE(sheet.contains("<pageSetup scale=\"90\" orientation=\"landscape\"")) << sheet.right(400).toStdString();
    EXPECT_TRUE(sheet.contains("<pageMargins left=\"0.39")) << sheet.right(400).toStdString();   // 10 mm
    // Bold headings, framed cells.
    const QString styles = QString::fromUtf8(zipEntry(path, "xl/styles.xml"));
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("<left style=\"thin\""));
    EXPECT_TRUE(styles.contains("formatCode=\"dd.mm.yyyy\""));
}

// A price edited in the preview is exported as typed there, no longer as the number.
TEST(Export, XlsxWritesTextsEditedInThePreview)
{
    ExportData data;
    const QStringList texts = pageTexts(data.prepared, 0);
    const int price = int(texts.indexOf("10005"));
    ASSERT_GE(price, 0);
    data.prepared.setText(0, price, QStringLiteral("договорная"));
    const QString path = data.dir.file("edited.xlsx");
    ASSERT_TRUE(XlsxExport().write(data.prepared, path, {}));
    const auto cells = sheetCells(zipEntry(path, "xl/worksheets/sheet1.xml"));
    int edited = 0, old = 0;
    for (const auto &[ref, cell] : cells) {
        edited += cell.value == QStringLiteral("договорная") && cell.type == "inlineStr";
        old += cell.value == "10005";
    }
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(old, 0);
}

// The values and band parts go through the prepared-report file, and a file whose
// value points past its texts is refused.
TEST(Export, PreparedFileKeepsValuesAndBandsAndChecksThem)
{
    ExportData data;
    const QString path = data.dir.file("list.rkp");
    data.prepared.saveFile(path);
    const PreparedReport back = PreparedReport::loadFile(path);
    for (int p = 0; p < 2; ++p) {
        const PreparedPage &a = data.prepared.pages[size_t(p)], &b = back.pages[size_t(p)];
        ASSERT_EQ(a.values.size(), b.values.size());
        ASSERT_EQ(a.bands.size(), b.bands.size());
        EXPECT_EQ(std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(TypedValue)), 0);
        EXPECT_EQ(std::memcmp(a.bands.data(), b.bands.data(), a.bands.size() * sizeof(BandPart)), 0);
    }
    // Page 1: title, column headings, eight rows; each row prints its code, date, rooms and price as values.
    ASSERT_EQ(back.pages[0].bands.size(), 10u);
    EXPECT_EQ(BandKind(back.pages[0].bands[0].kind), BandKind::Title);
    EXPECT_EQ(BandKind(back.pages[0].bands[1].kind), BandKind::ColumnHeader);
    EXPECT_EQ(back.pages[0].values.size(), 8u * 4);

    struct Case { const char *what; std::function<void(PreparedPage &)> spoil; };
    for (const Case &c : {Case{"value past the texts", [](PreparedPage &p) { p.values.back().text = quint32(p.texts.size()); }},
                          Case{"unknown value kind", [](PreparedPage &p) { p.values.front().kind = 7; }},
                          Case{"band past the texts", [](PreparedPage &p) { p.bands.back().texts = quint32(p.texts.size() + 1); }},
                          Case{"unknown band kind", [](PreparedPage &p) { p.bands.front().kind = 6; }}}) {
        PreparedReport spoilt = back;
        c.spoil(spoilt.pages[1]);
        spoilt.saveFile(path);
        try {
            PreparedReport::loadFile(path);
            ADD_FAILURE() << c.what << " was taken";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("страница 2"))) << c.what << ": " << e.text().toStdString();
        }
    }
}


// The list as RTF: its paper turned landscape the way Word reads it, the texts in Cyrillic
// for new and old readers, table rows for the bands, and one page break per page.
TEST(Export, RtfListHasItsPaperTextsRowsAndPages)
{
    ExportData data;
    const QString path = data.dir.file("list.rtf");
    ASSERT_TRUE(RtfExport().write(data.prepared, path, {}));
    const QByteArray rtf = readBytes(path);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_TRUE(rtf.trimmed().endsWith("}"));
    EXPECT_TRUE(rtf.contains("\\fcharset204 Arial;"));
    // 297 × 80 mm: 16838 × 4535 twips, landscape.
    EXPECT_TRUE(rtf.contains("\\paperw16838\\paperh4535\\landscape")) << rtf.left(400).constData();
    EXPECT_TRUE(rtf.contains("\\pgwsxn16838\\pghsxn4535"));
    EXPECT_TRUE(rtf.contains("\\marglsxn567"));   // 10 mm
    EXPECT_TRUE(rtf.contains("\\lndscpsxn"));
    // "Дата" as Unicode with its Windows-1251 bytes, once per page.
    EXPECT_EQ(rtf.count("\\u1044\\'c4\\u1072\\'e0\\u1090\\'f2\\u1072\\'e0\\cell"), 2);
    for (char c : rtf) ASSERT_GE(uchar(c), 0) << "only ASCII";
    EXPECT_EQ(rtf.count("\\pagebb"), 1);
    EXPECT_EQ(rtf.count("\\sect"), 1);   // the one section of the first page
    // Rows the height of the bands, framed: the ten data rows and the summary's line 5 mm (283 twips) exactly.
    EXPECT_EQ(rtf.count("\\trrh-283"), 11);
    EXPECT_TRUE(rtf.contains("\\clbrdrl\\brdrs"));
    // Every row has its cells: a row without any ends the table for LibreOffice (the title's
    // empty bottom is a spacing paragraph, not a row).
    for (qsizetype at = rtf.indexOf("\\trowd"); at >= 0; at = rtf.indexOf("\\trowd", at + 1))
        EXPECT_TRUE(rtf.mid(at, rtf.indexOf("\\row", at) - at).contains("\\cellx")) << rtf.mid(at, 200).constData();
    // The cells where the boxes stand: "Код заявки" 20 mm wide from the margin.
    EXPECT_TRUE(rtf.contains("\\cellx1134"));
    EXPECT_TRUE(rtf.contains("10005\\cell"));
}

namespace {

// A contract's flowing text: a centred bold title, a justified clause with a hanging indent
// and a bold name in it, a right-aligned signature line.
FlowText contractFlow()
{
    FlowText flow;
    flow.rect = QRectF(0, 0, 190, 0);
    auto paragraph = [&flow](FlowAlign align, double indent, double hang, std::vector<std::pair<QString, bool>> runs) {
        FlowParagraph &p = flow.paragraphs.emplace_back();
        p.align = align;
        p.indent = indent;
        p.hang = hang;
        for (auto &[text, bold] : runs) {
            FlowRun &r = p.runs.emplace_back();
            r.text = text;
            r.bold = bold;
        }
    };
    paragraph(FlowAlign::Center, 0, 0, {{"ДОГОВОР", true}});
    QString clause = QStringLiteral("1. Продавец ");
    for (int i = 0; i < 12; ++i) clause += QStringLiteral("передаёт в собственность покупателя квартиру ");
    paragraph(FlowAlign::Justify, 0, 5, {{clause, false}, {"Иванов И. И.", true}, {" и получает плату.", false}});
    // A line break inside a paragraph, as pasted text brings it.
    paragraph(FlowAlign::Right, 10, 0, {{QStringLiteral("Подпись") + QChar::LineSeparator + QStringLiteral("Дата"), false}});
    return flow;
}

} // namespace

// A contract's flowing text comes out as paragraphs holding their runs, indents and alignment.
TEST(Export, RtfContractHasParagraphsWithRuns)
{
    Report report;
    const FlowText flow = contractFlow();
    Band band;
    band.kind = BandKind::Title;
    band.height = 10;
    band.objects.emplace_back(flow);
    report.bands.push_back(band);
    PreparedReport prepared;
    Preparer(report, {}, prepared, QDate(2027, 3, 1)).prepareAll();
    ASSERT_EQ(prepared.pageCount(), 1);
    ASSERT_GT(prepared.pages[0].flowLines.size(), 4u);   // the clause wraps

    TempDir dir;
    const QString path = dir.file("contract.rtf");
    ASSERT_TRUE(RtfExport().write(prepared, path, {}));
    const QByteArray rtf = readBytes(path);
    EXPECT_EQ(rtf.count("\\par\n"), 3) << rtf.constData();
    EXPECT_FALSE(rtf.contains("\\trowd"));   // no table for flowing text
    // The clause: justified, its other lines 5 mm in (283 twips), the first 5 mm out; the name bold in it.
    const int clauseAt = int(rtf.indexOf("\\qj\\li283\\fi-283"));
    ASSERT_GE(clauseAt, 0) << rtf.constData();
    const QByteArray clauseRtf = rtf.mid(clauseAt, rtf.indexOf("\\par\n", clauseAt) - clauseAt);
    EXPECT_EQ(clauseRtf.count("\\b "), 1);
    // "Иванов" bold, right after the plain run; the text unbroken by the line ends.
    EXPECT_TRUE(clauseRtf.contains(" }{\\plain\\f0\\fs20\\b \\u1048\\'c8\\u1074\\'e2")) << clauseRtf.constData();
    EXPECT_EQ(clauseRtf.count("\\u1082\\'ea\\u1074\\'e2\\u1072\\'e0\\u1088\\'f0\\u1090\\'f2\\u1080\\'e8\\u1088\\'f0\\u1091\\'f3 "),
              12);   // "квартиру " twelve times, whichever line each stood on
    EXPECT_TRUE(rtf.contains("\\qc\\li0\\fi0"));
    EXPECT_TRUE(rtf.contains("\\qr\\li0\\fi567"));
    EXPECT_TRUE(rtf.contains("\\u1080\\'e8\\u1089\\'f1\\u1100\\'fc\\line \\u1044\\'c4"));
}

// A picture print embeds the picture as stored, at its own resolution: in the HTML as a
// data address, in the RTF as a JPEG picture of the size it is drawn.
TEST(Export, PicturesAreEmbeddedAsStored)
{
    ReportData data;
    const QByteArray photo = jpegPhoto(300, 200);
    const PreparedReport prepared = prepare(*data.reports.pictureJob(photo));
    ASSERT_EQ(prepared.pages.at(0).pictures.size(), 1u);
    const PictureItem &drawn = prepared.pages[0].pictures[0];

    const QString html = data.dir.file("picture.html"), rtf = data.dir.file("picture.rtf");
    ASSERT_TRUE(HtmlExport().write(prepared, html, {}));
    ASSERT_TRUE(RtfExport().write(prepared, rtf, {}));
    EXPECT_TRUE(readBytes(html).contains("src=\"data:image/jpeg;base64," + photo.toBase64() + "\""));
    // A page with no text at all goes into every format.
    for (const Exporter *e : exporters())
        EXPECT_NO_THROW(EXPECT_TRUE(e->write(prepared, data.dir.file("picture-" + e->name()), {}))) << e->name().toStdString();
    const QByteArray r = readBytes(rtf);
    EXPECT_TRUE(r.contains("{\\pict\\jpegblip\\picwgoal" + QByteArray::number(qRound(drawn.w * 1440.0 / 2540)) + "\\pichgoal" +
                           QByteArray::number(qRound(drawn.h * 1440.0 / 2540)) + "\n" + photo.toHex() + "}"));
}

namespace {

// A band of two boxes side by side with drawn lines: one under both (0.5 mm), one between
// them, a slanting one; a band below with a line across the page and nothing else.
PreparedReport reportWithLines()
{
    Report report;
    report.page.paper = QStringLiteral("200x60");
    Band top;
    top.kind = BandKind::Title;
    top.height = 20;
    for (auto [x, text] : {std::pair{0, "Левая"}, std::pair{50, "Правая"}}) {
        TextBox box;
        box.rect = QRectF(x, 0, 50, 10);
        box.text = QString::fromUtf8(text);
        top.objects.emplace_back(box);
    }
    auto line = [](QPointF from, QPointF to, double width) {
        LineObject l;
        l.from = from;
        l.to = to;
        l.width = width;
        return l;
    };
    top.objects.emplace_back(line({0, 10}, {100, 10}, 0.5));
    top.objects.emplace_back(line({50, 0}, {50, 10}, 0.2));
    top.objects.emplace_back(line({0, 12}, {100, 20}, 0.2));
    Band rule;
    rule.kind = BandKind::Summary;
    rule.height = 6;
    rule.objects.emplace_back(line({0, 3}, {180, 3}, 0.2));
    report.bands = {top, rule};
    PreparedReport prepared;
    Preparer(report, {}, prepared, QDate(2027, 3, 1)).prepareAll();
    return prepared;
}

// The rows of an RTF table, each as its cells' definitions (up to "\\cellx") and texts.
struct RtfCell { QString definition, text; };
std::vector<std::vector<RtfCell>> rtfRows(const QByteArray &rtf)
{
    std::vector<std::vector<RtfCell>> rows;
    const QString all = QString::fromLatin1(rtf);
    static const QRegularExpression rowAt("\\\\trowd[^\\n]*?\\\\trpaddfb3([^\\n]*)\\n([\\s\\S]*?)\\\\row\\n"),
        cellx("\\\\cellx-?\\d+"), cellEnd("\\\\cell(?![a-z])");
    for (auto m = rowAt.globalMatch(all); m.hasNext();) {
        const auto row = m.next();
        std::vector<RtfCell> cells;
        const QStringList texts = row.captured(2).split(cellEnd);
        qsizetype from = 0;
        for (auto c = cellx.globalMatch(row.captured(1)); c.hasNext();) {
            const auto end = c.next();
            cells.push_back({row.captured(1).mid(from, end.capturedStart() - from), texts.value(qsizetype(cells.size()))});
            from = end.capturedEnd();
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

} // namespace

// Lines along the edges of boxes become the borders of their cells, in the RTF as in the
// sheet: the line under both boxes (0.5 mm), the one between them, and the line across
// the band below, which has no box and gets empty cells as far as it goes.
TEST(Export, DrawnLinesBecomeCellBorders)
{
    TempDir dir;
    const PreparedReport prepared = reportWithLines();
    ASSERT_EQ(prepared.pageCount(), 1);

    ASSERT_TRUE(RtfExport().write(prepared, dir.file("lines.rtf"), {}));
    const auto rows = rtfRows(readBytes(dir.file("lines.rtf")));
    auto cellWith = [&rows](const QString &text) -> const RtfCell * {
        for (const auto &row : rows)
            for (const RtfCell &c : row)
                if (c.text.contains(text)) return &c;
        return nullptr;
    };
    const RtfCell *left = cellWith("\\u1051\\'cb\\u1077"), *right = cellWith("\\u1055\\'cf\\u1088");   // "Лев", "Пра"
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->definition.contains("\\clbrdrb\\brdrs\\brdrw28")) << left->definition.toStdString();   // 0.5 mm
    EXPECT_TRUE(right->definition.contains("\\clbrdrb\\brdrs\\brdrw28")) << right->definition.toStdString();
    EXPECT_TRUE(right->definition.contains("\\clbrdrl\\brdrs\\brdrw11") || left->definition.contains("\\clbrdrr"))
        << left->definition.toStdString() << " | " << right->definition.toStdString();
    EXPECT_FALSE(left->definition.contains("\\clbrdrt"));
    // The line across the page: empty cells from the margin to 180 mm (10205 twips), bordered.
    int across = 0;
    for (const auto &row : rows) {
        QString borders;
        for (const RtfCell &c : row) borders += c.definition.contains("\\clbrdrb") || c.definition.contains("\\clbrdrt") ? 'b' : '-';
        across += borders == QString(borders.size(), 'b') && !row.empty() && row.back().text.endsWith("\\fs2");
    }
    EXPECT_GE(across, 1);
    EXPECT_TRUE(readBytes(dir.file("lines.rtf")).contains("\\cellx10205"));

    ASSERT_TRUE(XlsxExport().write(prepared, dir.file("lines.xlsx"), {}));
    const auto cells = sheetCells(zipEntry(dir.file("lines.xlsx"), "xl/worksheets/sheet1.xml"));
    const QStringList borders = cellBorders(zipEntry(dir.file("lines.xlsx"), "xl/styles.xml"));
    auto bordersOf = [&](const QString &text) {
        for (const auto &[ref, cell] : cells)
            if (cell.value == text) return borders.value(cell.format);
        return QStringLiteral("no cell");
    };
    EXPECT_TRUE(bordersOf("Левая").contains("bottom:medium")) << bordersOf("Левая").toStdString();
    EXPECT_TRUE(bordersOf("Правая").contains("bottom:medium")) << bordersOf("Правая").toStdString();
    EXPECT_TRUE(bordersOf("Правая").contains("left:thin") || bordersOf("Левая").contains("right:thin"))
        << bordersOf("Левая").toStdString() << " | " << bordersOf("Правая").toStdString();
    EXPECT_FALSE(bordersOf("Левая").contains("top:"));
    // The line across: a row below the boxes has it as a border in both boxes' columns and in
    // the column the line reaches beyond them.
    const int boxRow = rowOf(cells.begin()->first);
    std::map<int, int> ruledCells;   // row → cells with a top or bottom border
    for (const auto &[ref, cell] : cells)
        if (rowOf(ref) > boxRow + 1 && QRegularExpression("(top|bottom):thin").match(borders.value(cell.format)).hasMatch())
            ++ruledCells[rowOf(ref)];
    EXPECT_TRUE(std::any_of(ruledCells.begin(), ruledCells.end(), [](const auto &r) { return r.second == 3; }))
        << ruledCells.size();
    EXPECT_TRUE(zipEntry(dir.file("lines.xlsx"), "xl/worksheets/sheet1.xml").contains("<dimension ref=\"A1:C"));
}

// Among the paragraphs of a flowing text, a line under a paragraph becomes that paragraph's
// bottom border (it moves with the text when edited); no table is made for it.
TEST(Export, RtfLineUnderAParagraphIsItsBorder)
{
    Report report;
    FlowText flow;
    flow.rect = QRectF(0, 0, 190, 0);
    for (const char *text : {"Реквизиты сторон", "Продавец: Иванов И. И."}) {
        FlowParagraph &p = flow.paragraphs.emplace_back();
        p.runs.emplace_back().text = QString::fromUtf8(text);
    }
    Band band;
    band.kind = BandKind::Title;
    band.height = 10;
    band.objects.emplace_back(flow);
    report.bands.push_back(band);
    PreparedReport prepared;
    Preparer(report, {}, prepared, QDate(2027, 3, 1)).prepareAll();
    PreparedPage &page = prepared.pages.at(0);
    ASSERT_EQ(page.flowLines.size(), 2u);
    const FlowLine &first = page.flowLines[0];
    page.lines.push_back({first.x, first.y + first.h, first.x + first.w, first.y + first.h, 30});

    TempDir dir;
    ASSERT_TRUE(RtfExport().write(prepared, dir.file("ruled.rtf"), {}));
    const QByteArray rtf = readBytes(dir.file("ruled.rtf"));
    const QList<QByteArray> paragraphs = rtf.split('\n');
    auto paragraphWith = [&paragraphs](const QByteArray &text) {
        for (const QByteArray &p : paragraphs)
            if (p.contains(text)) return p;
        return QByteArray();
    };
    EXPECT_TRUE(paragraphWith("\\u1056\\'d0\\u1077").contains("\\brdrb\\brdrs\\brdrw17")) << rtf.constData();   // "Ре…"
    EXPECT_FALSE(paragraphWith("\\u1055\\'cf\\u1088").contains("\\brdr"));   // "Пр…"
    EXPECT_FALSE(rtf.contains("\\trowd"));
}

// A sheet holds 1023 manual page breaks: a report of more pages goes on over a second
// sheet, which begins with the column headings again; every page still starts after a
// break, and the two sheets' price columns hold every price once.
TEST(Export, XlsxLongReportGoesOnOverSheets)
{
    ReportData data;
    const int offers = 1030;
    data.addOffers(offers);
    auto job = data.reports.saleListJob(data.sale());
    // A page of the column headings and one row.
    job->report.page.paper = QStringLiteral("297x17");
    job->report.page.landscape = false;
    job->report.page.margins = QMarginsF(10, 1, 10, 1);
    std::erase_if(job->report.bands, [](const Band &b) { return b.kind == BandKind::Title; });
    const PreparedReport prepared = prepare(*job);
    ASSERT_GE(prepared.pageCount(), offers);
    const QString path = data.dir.file("long.xlsx");
    ASSERT_TRUE(XlsxExport().write(prepared, path, {}));

    const QString book = QString::fromUtf8(zipEntry(path, "xl/workbook.xml"));
    EXPECT_EQ(book.count("<sheet "), 2) << book.toStdString();
    EXPECT_TRUE(book.contains(QStringLiteral("<sheet name=\"Лист1\"")) && book.contains(QStringLiteral("<sheet name=\"Лист2\"")))
        << book.toStdString();
    // Each sheet prints its headings at the top of every page.
    for (int sheet : {0, 1})
        EXPECT_TRUE(book.contains(QStringLiteral("_xlnm.Print_Titles\" localSheetId=\"%1\">'Лист%2'!$1:$1<").arg(sheet).arg(sheet + 1)))
            << book.toStdString();
    int breaks = 0, prices = 0, headings = 0;
    double sum = 0;
    for (const char *entry : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
        const QByteArray xml = zipEntry(path, entry);
        const auto cells = sheetCells(xml);
        QString price;
        for (const auto &[ref, cell] : cells) {
            if (cell.value != QStringLiteral("Код заявки")) continue;
            EXPECT_EQ(rowOf(ref), 1) << entry;   // each sheet begins with the headings
            ++headings;
        }
        for (const auto &[ref, cell] : cells)
            if (cell.value == QStringLiteral("Цена клиента $")) price = columnOf(ref);
        for (const auto &[ref, cell] : cells)
            if (columnOf(ref) == price && rowOf(ref) > 1 && cell.type.isEmpty() && !cell.value.isEmpty()) {
                sum += cell.value.toDouble();
                ++prices;
            }
        const int sheetBreaks = int(QString::fromUtf8(xml).count("<brk "));
        EXPECT_LE(sheetBreaks, 1023) << entry;
        breaks += sheetBreaks;
    }
    EXPECT_EQ(headings, 2);
    EXPECT_EQ(prices, offers);
    EXPECT_DOUBLE_EQ(sum, 10005.0 * offers * (offers + 1) / 2);
    EXPECT_EQ(breaks, prepared.pageCount() - 2);   // a page begins each sheet, every other one a break
}

// In a sheet, each line of a contract is one cell across the text's width (merged over the
// columns the boxes below make), aligned as its paragraph, a hanging line indented, and a
// line of several looks a rich string: the bold name stays bold, the words around it not.
TEST(Export, XlsxContractLinesSpanTheTextWithTheirRuns)
{
    Report report;
    Band text;
    text.kind = BandKind::Title;
    text.height = 10;
    text.objects.emplace_back(contractFlow());
    Band signatures;
    signatures.kind = BandKind::Summary;
    signatures.height = 10;
    for (auto [x, who] : {std::pair{0, "Продавец"}, std::pair{100, "Покупатель"}}) {
        TextBox box;
        box.rect = QRectF(x, 0, 90, 10);
        box.text = QString::fromUtf8(who);
        signatures.objects.emplace_back(box);
    }
    report.bands = {text, signatures};
    PreparedReport prepared;
    Preparer(report, {}, prepared, QDate(2027, 3, 1)).prepareAll();
    ASSERT_EQ(prepared.pageCount(), 1);

    TempDir dir;
    const QString path = dir.file("contract.xlsx");
    ASSERT_TRUE(XlsxExport().write(prepared, path, {}));
    const QByteArray xml = zipEntry(path, "xl/worksheets/sheet1.xml");
    const QString sheet = QString::fromUtf8(xml);
    const auto cells = sheetCells(xml);
    // Three columns (the boxes' edges and the gap between them); every line of the text in
    // the first, merged over all three.
    EXPECT_TRUE(sheet.contains("<dimension ref=\"A1:C")) << sheet.left(300).toStdString();
    int lines = 0;
    for (const auto &[ref, cell] : cells) {
        if (cell.value.isEmpty() || cell.value == QStringLiteral("Продавец") || cell.value == QStringLiteral("Покупатель")) continue;
        EXPECT_EQ(columnOf(ref), "A") << cell.value.toStdString();
        EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"%1:C%2\"").arg(ref).arg(rowOf(ref)))) << ref.toStdString();
        ++lines;
    }
    EXPECT_EQ(lines, int(prepared.pages[0].flowLines.size()));
    // The name bold in a rich string, the clause's words before it plain.
    EXPECT_TRUE(QRegularExpression("<r><rPr>(?:(?!</rPr>).)*<b/>(?:(?!</rPr>).)*</rPr><t[^>]*>Иванов")
                    .match(sheet).hasMatch()) << sheet.toStdString();
    EXPECT_FALSE(QRegularExpression("<b/>(?:(?!</rPr>).)*</rPr><t[^>]*>[^<]*квартиру").match(sheet).hasMatch());
    // Centred title, right-aligned signature line, the clause's lines after the first indented.
    const QString styles = QString::fromUtf8(zipEntry(path, "xl/styles.xml"));
    EXPECT_TRUE(styles.contains("horizontal=\"center\""));
    EXPECT_TRUE(styles.contains("horizontal=\"right\""));
    EXPECT_TRUE(styles.contains("indent=\"2\"")) << styles.toStdString();   // 5 mm
}
