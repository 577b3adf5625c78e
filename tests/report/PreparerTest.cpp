/*
 * Runs report preparation end to end on ReportData test databases and checks the resulting
 * PreparedReport. It covers which rows land on which page, grown bands, pictures and their
 * orientation, and preparing a band at a time. It also covers isolation from edits made meanwhile,
 * unknown and empty sources, and page-setup conversion. Prepared-report files are saved, reloaded,
 * and fed damaged or hostile bytes, which must raise AppError with a message naming the faulty
 * part. The helpers find results by position: idsPerPage picks the offer-number column by its
 * exact box, and lastText takes the final text item.
 */
#include "ReportData.h"
#include "documents/DatasetReportSource.h"
#include "report/Paper.h"
#include "report/PagePainter.h"
#include "support/Photos.h"
#include <QPainter>
#include <QBuffer>
#include <QtEndian>
#include <cmath>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The offer numbers printed in the first column of each page's data rows.
std::vector<QStringList> idsPerPage(const PreparedReport &r)
{
    std::vector<QStringList> out;
    for (int p = 0; p < r.pageCount(); ++p) {
        QStringList ids;
        for (const TextItem &t : r.pages[p].texts)
            if (t.x == 1000 && t.w == 2000 && t.h == 500) ids << r.displayText(p, t);
        out.push_back(ids);
    }
    return out;
}

// Takes the last text of the last page, which for the lists is the summary count.
QString lastText(const PreparedReport &r) { return r.displayText(r.pageCount() - 1, r.pages.back().texts.back()); }

// A report of one band of the given kind and source, holding one text.
Report oneBand(BandKind kind, const QString &source, const QString &text)
{
    Report report;
    Band band;
    band.kind = kind;
    band.source = source;
    // Report geometry is in millimetres: an ungrown 5 mm box becomes a prepared item 500 high.
    band.height = 10;
    TextBox box;
    box.rect = QRectF(0, 0, 60, 5);
    box.text = text;
    band.objects.emplace_back(box);
    report.bands.push_back(band);
    return report;
}

// A solid-colour PNG of the given size, for cases where only the size matters.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(Preparer, SaleListRowsPerPageAndSummaryCount)
{
    struct Case { int offers; std::vector<int> rowsPerPage; };
    // A landscape page holds 190 mm: the first page loses the title and headings
    // (20 mm), the others the headings (10 mm); rows are 5 mm.
    const Case cases[] = {{0, {0}}, {34, {34, 0}}, {100, {34, 36, 30}}};
    for (const Case &c : cases) {
        ReportData data;
        data.addOffers(c.offers);
        const PreparedReport r = prepare(*data.reports.saleListJob(data.sale()));
        const auto ids = idsPerPage(r);
        std::vector<int> counts;
        for (const QStringList &page : ids) counts.push_back(int(page.size()));
        EXPECT_EQ(counts, c.rowsPerPage) << c.offers;
        // The summary counts every offer, including when there are none.
        EXPECT_EQ(lastText(r), QStringLiteral("Всего предложений: %1").arg(c.offers));
        EXPECT_TRUE(pageTexts(r, 0).contains(QStringLiteral("Объекты на продажу")));
        EXPECT_TRUE(pageTexts(r, 0).contains(QStringLiteral("Цена клиента $")));
        // notes collect preparation problems, and a clean list has none.
        EXPECT_TRUE(r.notes.isEmpty()) << r.notes.join(';').toStdString();
    }
}

TEST(Preparer, FilteredSortedRegisterPrintsItsVisibleRowsInOrderWithoutMovingIt)
{
    ReportData data;
    data.addOffers(12);
    Table &sale = data.sale();
    // The filter and the two-field sort are set on the table itself, and the report must follow
    // both.
    sale.setFilterText(QStringLiteral("NameType='Квартира'"));
    sale.setFiltered(true);
    sale.setSort({QStringLiteral("DateReg"), QStringLiteral("IDBazaSale")});
    // The cursor is moved to a known row so the test can show that preparation leaves it there.
    sale.setRecNo(3);
    const QVariant current = sale.currentValue(sale.fieldIndex(QStringLiteral("IDBazaSale")));
    QStringList shown;
    // The expected order is what the table exposes after filtering and sorting, read by row index
    // without moving the cursor.
    for (int r = 0; r < sale.recordCount(); ++r) shown << sale.value(r, sale.fieldIndex(QStringLiteral("IDBazaSale"))).toString();

    const PreparedReport r = prepare(*data.reports.saleListJob(sale));
    EXPECT_EQ(idsPerPage(r).front(), shown);
    // Of the 12 generated offers, 6 pass the filter.
    EXPECT_EQ(shown.size(), 6);
    EXPECT_EQ(lastText(r), QStringLiteral("Всего предложений: 6"));
    EXPECT_EQ(sale.recNo(), 3);
    EXPECT_EQ(sale.currentValue(sale.fieldIndex(QStringLiteral("IDBazaSale"))), current);
}

TEST(Preparer, DemandListHasTwoLevelHeadings)
{
    ReportData data;
    data.exec("INSERT INTO BazaSpros (IDBazaSpros, DateReg, KolRoomMin, KolRoomMax, IDKlient, PriceUSD) "
              "VALUES (3, '2026-10-05', 1, 2, 1, 500000000)");
    data.spros().requery();
    const PreparedReport r = prepare(*data.reports.sprosListJob(data.spros()));
    const QStringList texts = pageTexts(r, 0);
    // Both heading levels are matched exactly, spelling included, with от and до under Комнат,
    // along with row values and the summary.
    for (const char *t : {"Заявки на покупку", "Комнат", "от", "до", "S Жилая", "Телфон", "05.10.2026", "50000", "555",
                          "Всего заявок спроса: 1"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
}

TEST(Preparer, SearchReports)
{
    ReportData data;
    data.addOffers(1, 0);   // no district
    data.sale().first();
    Table &found = data.spros();   // no demands: the search found nothing
    // searchForSaleJob takes the offer table and the found demands in that order;
    // searchForSprosJob below takes them the other way round.
    const PreparedReport none = prepare(*data.reports.searchForSaleJob({&data.sale(), &found}));
    ASSERT_EQ(none.pageCount(), 1);
    const QStringList texts = pageTexts(none, 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Заявка на продажу недвижимости № 1 от 02.11.2026")));
    EXPECT_TRUE(texts.contains(QStringLiteral("г.Самара, р-н., ул.Победы, д.5, корп.1, кв.7")));
    EXPECT_TRUE(texts.contains(QStringLiteral("25000,50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Результат поиска возможных вариантов удовлетворения вышеуказанной заявки:")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Оператор ___________________________")));
    EXPECT_TRUE(texts.contains(QStringLiteral("01.12.2026")));
    // When nothing was found, no found-request heading is printed at all.
    EXPECT_FALSE(texts.join('|').contains(QStringLiteral("Заявка № ")));

    // A demand is added and the found table requeried, so the next preparation sees one row.
    data.exec("INSERT INTO BazaSpros (IDBazaSpros, DateReg, IDKlient, Price) VALUES (8, '2026-10-05', 1, 12345000)");
    found.requery();
    const PreparedReport one = prepare(*data.reports.searchForSaleJob({&data.sale(), &found}));
    // The found rows come from a dataset without the search's client names: those print empty.
    EXPECT_TRUE(pageTexts(one, 0).contains(QStringLiteral("Заявка № 8")));
    EXPECT_TRUE(pageTexts(one, 0).contains(QStringLiteral("1234,50")));

    // The same two tables with their roles swapped: the demand is now the request, and the offer
    // is what was found.
    const PreparedReport demand = prepare(*data.reports.searchForSprosJob({&found, &data.sale()}));
    EXPECT_TRUE(pageTexts(demand, 0).contains(QStringLiteral("Заявка на приобретение недвижимости № 8 от 05.10.2026")));
    EXPECT_TRUE(pageTexts(demand, 0).contains(QStringLiteral("№ Заявки 1")));
}

TEST(Preparer, GrownBandPushesTheNextOneDownAndBreaksThePage)
{
    // Only the built-in report's bands are cleared, so its page setup stays. That setup gives the
    // 297 mm sheet and 10 mm bottom limit checked below.
    Report report = TFReport::builtIn(QStringLiteral("RRegDocDop"));
    report.bands.clear();
    Band rows;
    rows.kind = BandKind::Data;
    rows.source = QStringLiteral("BazaSale");
    rows.height = 10;
    TextBox text;
    text.rect = QRectF(0, 0, 40, 5);
    // grow lets the box take as much height as its wrapped text needs.
    text.grow = true;
    text.text = QStringLiteral("[IDBazaSale] очень длинный текст, который не помещается в одну строку узкой ячейки");
    rows.objects.emplace_back(text);
    TextBox below;
    below.rect = QRectF(0, 5, 40, 5);   // under the growing box: moves down with it
    below.text = QStringLiteral("конец [IDBazaSale]");
    rows.objects.emplace_back(below);
    report.bands.push_back(rows);

    ReportData data;
    data.addOffers(40);
    ReportJob job;
    job.report = report;
    // The table is reached through a dataset source whose name matches the band's source.
    job.sources.push_back(std::make_unique<DatasetReportSource>(QStringLiteral("BazaSale"), data.sale()));
    const PreparedReport r = prepare(job);

    const auto &texts = r.pages[0].texts;
    // At least two rows of two boxes each.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_GT(texts[0].h, 500);                            // it grew
    EXPECT_EQ(texts[1].y, texts[0].y + texts[0].h);        // the box below moved down with it
    EXPECT_EQ(texts[2].y, texts[1].y + texts[1].h);        // the next row starts below the grown one
    EXPECT_GT(r.pageCount(), 1);
    int printed = 0;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const TextItem &t : r.pages[p].texts) {
            // No item crosses the bottom limit: a row that does not fit starts the next page
            // instead of being cut.
            EXPECT_LE(t.y + t.h, 29700 - 1000) << "page " << p;
            printed += r.displayText(p, t).startsWith(QStringLiteral("конец"));
        }
    // Each of the 40 rows printed its closing box once, so no row was lost or repeated at a page
    // break.
    EXPECT_EQ(printed, 40);
}

// Upright sizes: a phone photo stored 2000 × 1500 with the rotation 90° is a
// 1500 × 2000 portrait picture. All of them store 96 dpi.
TEST(Preparer, PicturePrint)
{
    // w and h are the expected upright sizes. stretched says whether the picture is scaled to fill
    // its box or printed at its own size.
    struct Case { QByteArray picture; int w, h; bool landscape; bool stretched; };
    const Case cases[] = {{png(2000, 1500), 2000, 1500, true, true},
                          {png(300, 400), 300, 400, false, false},
                          {jpegPhoto(2000, 1500), 2000, 1500, true, true},
                          {jpegPhoto(2000, 1500, 6), 1500, 2000, false, true},
                          {jpegPhoto(400, 300, 6), 300, 400, false, false}};
    TFReport reports;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const PreparedReport r = prepare(*reports.pictureJob(c.picture));
        ASSERT_EQ(r.pageCount(), 1);
        const PreparedPage &page = r.pages[0];
        // The sheet is turned to match the picture's upright shape.
        EXPECT_EQ(page.width > page.height, c.landscape);
        ASSERT_EQ(page.pictures.size(), 1u);
        const PictureItem &p = page.pictures[0];
        if (c.stretched) {
            EXPECT_TRUE(p.w == p.cw || p.h == p.ch);   // fills the box one way, proportions kept
            EXPECT_NEAR(double(p.w) / p.h, double(c.w) / c.h, 0.01);
        } else {
            // There are 2540 hundredths of a millimetre to the inch: 300 pixels at 96 dpi is 3.125
            // in, or 7937.5.
            EXPECT_NEAR(p.w, c.w / 96.0 * 2540, c.w * 0.1);   // its own size (dots per metre are whole numbers)
            EXPECT_NEAR(p.h, c.h / 96.0 * 2540, c.h * 0.1);
        }
        EXPECT_NEAR(p.x - p.cx, (p.cw - p.w) / 2, 1);   // centred
        EXPECT_NEAR(p.y - p.cy, (p.ch - p.h) / 2, 1);
    }
}

// What a phone stored sideways is painted upright: the top of the stored picture
// (red) is on the right once it is turned 90° clockwise.
TEST(Preparer, PhonePhotoIsPaintedUpright)
{
    QImage stored(400, 300, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    // The top half of the stored picture is red and the bottom half blue.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 400; ++x) stored.setPixel(x, y, qRgb(255, 0, 0));
    TFReport reports;
    const PreparedReport r = prepare(*reports.pictureJob(jpegPhoto(stored, 6)));
    const PictureItem &p = r.pages[0].pictures[0];
    // The sheet is sized at 10 pixels per millimetre, the scale passed to paint, so item
    // coordinates divided by 10 are pixels.
    QImage sheet(r.pages[0].width / 10, r.pages[0].height / 10, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    PagePainter(r).paint(painter, 0, 10);
    painter.end();
    // Samples a point given as fractions across and down the picture's printed box.
    const auto colourAt = [&](double fx, double fy) {
        return QColor(sheet.pixel(int((p.x + fx * p.w) / 10), int((p.y + fy * p.h) / 10)));
    };
    // Right of centre must be red and left of centre blue: the stored top has turned to the right.
    EXPECT_GT(colourAt(0.75, 0.5).red(), 200);
    EXPECT_GT(colourAt(0.25, 0.5).blue(), 200);
    EXPECT_LT(colourAt(0.25, 0.5).red(), 60);
}

// "Печать всех изображений": a page per picture, each turned for its own picture.
TEST(Preparer, AllPicturesOnePagePerPicture)
{
    TFReport reports;
    const std::vector<QByteArray> pictures = {jpegPhoto(2000, 1500), jpegPhoto(2000, 1500, 6), png(300, 400)};
    // picturesPrepared builds one page per picture directly, with no job.
    const PreparedReport r = reports.picturesPrepared(pictures);
    ASSERT_EQ(r.pageCount(), 3);
    QList<bool> landscape;
    for (const PreparedPage &page : r.pages) {
        landscape << (page.width > page.height);
        ASSERT_EQ(page.pictures.size(), 1u);
    }
    // The sideways phone photo gets a portrait page, as does the portrait PNG.
    EXPECT_EQ(landscape, QList<bool>({true, false, false}));
    // Each page points at its own picture, and the report keeps that picture's bytes unchanged.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.pictures.at(r.pages[i].pictures[0].image), pictures[i]);   // the bytes as stored
}

TEST(PreparedReportFile, SavesAndOpensTheSamePagesAndRejectsABrokenFile)
{
    ReportData data;
    data.addOffers(50);
    PreparedReport r = prepare(*data.reports.saleListJob(data.sale()));
    // An edited text must survive the round trip, not only what preparation produced.
    r.setText(0, 0, QStringLiteral("Изменено"));
    r.saveFile(data.dir.file("list.rkp"));
    const PreparedReport back = PreparedReport::loadFile(data.dir.file("list.rkp"));
    ASSERT_EQ(back.pageCount(), r.pageCount());
    for (int p = 0; p < r.pageCount(); ++p) EXPECT_EQ(pageTexts(back, p), pageTexts(r, p));
    EXPECT_EQ(pageTexts(back, 0).front(), QStringLiteral("Изменено"));

    QFile f(data.dir.file("list.rkp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Three broken inputs: the file cut in half, bytes that are no report, and an empty file. Each
    // must throw AppError.
    for (const QByteArray &broken : {bytes.left(bytes.size() / 2), QByteArray("not a report"), QByteArray()}) {
        const QString path = data.dir.write("broken.rkp", broken);
        EXPECT_THROW(PreparedReport::loadFile(path), AppError);
    }
}

TEST(Preparer, IncrementalPreparationGivesTheSamePages)
{
    ReportData data;
    data.addOffers(300);
    const auto job = data.reports.saleListJob(data.sale());
    const PreparedReport whole = prepare(*job);
    PreparedReport sliced;
    // The same job, prepared by a Preparer writing into sliced with a fixed date.
    Preparer preparer(job->report, job->sourceList(), sliced, QDate(2026, 12, 1));
    int slices = 0;
    while (!preparer.prepareSome(0)) ++slices;   // one band at a time
    // More slices than rows shows the work really was split into small steps.
    EXPECT_GT(slices, 300);
    ASSERT_EQ(sliced.pageCount(), whole.pageCount());
    for (int p = 0; p < whole.pageCount(); ++p) EXPECT_EQ(pageTexts(sliced, p), pageTexts(whole, p));
}

TEST(Preparer, ChangesMadeWhilePreparingDoNotReachTheReport)
{
    ReportData data;
    data.addOffers(5000);
    Table &sale = data.sale();
    const auto job = data.reports.saleListJob(sale);
    PreparedReport r;
    // r fills as preparation goes, so its page count shows progress.
    Preparer preparer(job->report, job->sourceList(), r, QDate(2026, 12, 1));
    while (r.pageCount() < 2) preparer.prepareSome(0);   // the first page is ready, most rows are not

    // The table is edited, a row deleted and the table requeried after preparation has started.
    // The finished report must still show the rows as they were.
    sale.last();                                          // a row far beyond the first page
    sale.edit();
    sale.fieldByName(QStringLiteral("KolRoom")).setInteger(9);
    sale.post();
    data.exec("DELETE FROM BazaSale WHERE IDBazaSale = 4000");
    sale.requery();
    preparer.prepareAll();

    const auto ids = idsPerPage(r);
    int printed = 0;
    for (const QStringList &page : ids) printed += int(page.size());
    // All 5000 rows print, including row 4000 despite its deletion.
    EXPECT_EQ(printed, 5000);
    EXPECT_EQ(ids.back().back(), QStringLiteral("5000"));
    EXPECT_EQ(lastText(r), QStringLiteral("Всего предложений: 5000"));
    int last = 0;
    while (!ids[last].contains(QStringLiteral("5000"))) ++last;
    EXPECT_FALSE(pageTexts(r, last).contains(QStringLiteral("9")));   // the rooms as they were
    EXPECT_TRUE(pageTexts(r, last).contains(QStringLiteral("2")));
}

// A data band prints once per row of its source, once without a source, and not at all
// when its source is unknown: a note names the band and the source.
TEST(Preparer, DataBandOfAnUnknownSourcePrintsNothing)
{
    ReportData data;
    data.addOffers(2);
    struct Case { const char *source; int printed; const char *note; };
    // An empty source prints the band once. A name with no matching source prints nothing and adds
    // exactly one note.
    const Case cases[] = {{"BazaSale", 2, nullptr}, {"", 1, nullptr},
                          {"Продажи", 0, "Полоса 1 (данные): нет источника данных «Продажи»"}};
    for (const Case &c : cases) {
        ReportJob job;
        job.report = oneBand(BandKind::Data, QString::fromUtf8(c.source), QStringLiteral("строка [Line#]"));
        job.sources.push_back(std::make_unique<DatasetReportSource>(QStringLiteral("BazaSale"), data.sale()));
        const PreparedReport r = prepare(job);
        EXPECT_EQ(pageTexts(r, 0).filter(QStringLiteral("строка")).size(), c.printed) << c.source;
        EXPECT_EQ(r.notes, c.note ? QStringList{QString::fromUtf8(c.note)} : QStringList()) << c.source;
    }
}

// A title or summary reading a field of a source without rows prints it empty; with a row, its value.
TEST(Preparer, FieldOfAnEmptySourcePrintsEmpty)
{
    for (const BandKind kind : {BandKind::Title, BandKind::Summary}) {
        for (const bool withRow : {false, true}) {
            ReportData data;
            if (withRow) data.addOffers(1);
            // The field is read both by its bare name and qualified by its source.
            for (const QString &text : {QStringLiteral("[IDBazaSale]"), QStringLiteral("[BazaSale.IDBazaSale]")}) {
                ReportJob job;
                job.report = oneBand(kind, QStringLiteral("BazaSale"), QStringLiteral("№") + text);
                job.sources.push_back(std::make_unique<DatasetReportSource>(QStringLiteral("BazaSale"), data.sale()));
                const PreparedReport r = prepare(job);
                // Without rows the field prints as nothing, leaving № alone; with one row it
                // prints 1.
                EXPECT_EQ(pageTexts(r, 0), QStringList{withRow ? QStringLiteral("№1") : QStringLiteral("№")})
                    << int(kind) << " " << text.toStdString();
                EXPECT_TRUE(r.notes.isEmpty());
            }
        }
    }
}

// A paper's name, its size and Qt's page layout convert both ways: papers other than A4
// keep their size, and the orientation and margins survive.
TEST(Paper, PageSetupToLayoutAndBack)
{
    struct Case { const char *paper; bool landscape; QMarginsF margins; QSizeF sheetMm; };
    const Case cases[] = {
        {"A4", true, {10, 10, 10, 10}, {297, 210}},
        {"A4", false, {20, 10, 10, 10}, {210, 297}},
        {"Legal", false, {15, 12, 8, 20}, {215.9, 355.6}},
        {"B5", true, {5, 5, 5, 5}, {257, 182}},        // the key printers use for JIS B5
        {"ISOB5", false, {5, 5, 5, 5}, {176, 250}},
        {"Letter", false, {10, 10, 10, 10}, {215.9, 279.4}},
        {"200x300", true, {10, 10, 10, 10}, {300, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paper);
        PageSetup page;
        page.paper = QString::fromUtf8(c.paper);
        page.landscape = c.landscape;
        // QMarginsF takes left, top, right, bottom, so the second case has a 20 mm left margin.
        page.margins = c.margins;
        EXPECT_NEAR(page.sizeMm().width(), c.sheetMm.width(), 0.1);
        EXPECT_NEAR(page.sizeMm().height(), c.sheetMm.height(), 0.1);
        const QPageLayout layout = pageLayout(page);
        ASSERT_TRUE(layout.isValid());
        EXPECT_EQ(layout.orientation(), c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        EXPECT_EQ(layout.margins(QPageLayout::Millimeter), c.margins);
        EXPECT_NEAR(layout.fullRect(QPageLayout::Millimeter).width(), c.sheetMm.width(), 0.1);

        PageSetup other;
        other.font = QStringLiteral("Times");
        // withLayout copies the layout's paper, orientation and margins onto an existing setup and
        // keeps its other fields.
        const PageSetup back = withLayout(other, layout);
        EXPECT_EQ(back.paper, page.paper);
        EXPECT_EQ(back.landscape, c.landscape);
        EXPECT_EQ(back.margins, c.margins);
        EXPECT_EQ(back.font, QStringLiteral("Times"));   // what a layout does not hold stays
    }
    // An unknown paper name falls back to A4.
    EXPECT_EQ(paperSize(QStringLiteral("никакая")).id(), QPageSize::A4);
}

// The offers list keeps a long location whole: the box wraps, and the row's cells grow with it.
TEST(Preparer, LongLocationWrapsAndTheRowGrows)
{
    ReportData data;
    // A street name long enough to wrap in the location cell, given to offer 1 only.
    data.exec("INSERT INTO SprStreet (IDStreet, NameStreet, IDRaion, IDTown) VALUES "
              "(2, 'Проспект Маршала Жукова и Героев Советского Союза', 1, 1)");
    data.table("ADOTSprStreet").requery();
    data.addOffers(2);
    data.exec("UPDATE BazaSale SET IDStreet = 2 WHERE IDBazaSale = 1");
    data.sale().requery();
    const PreparedReport r = prepare(*data.reports.saleListJob(data.sale()));
    // The expected location is town, district and street joined by spaces.
    const QString location = QStringLiteral("Самара Кировский Проспект Маршала Жукова и Героев Советского Союза");
    const PreparedPage &page = r.pages[0];
    const TextItem *grown = nullptr;
    for (const TextItem &t : page.texts)
        if (r.displayText(0, t) == location) grown = &t;
    ASSERT_TRUE(grown);
    // Measured with the cell's own style font, to prove the text needed wrapping.
    const QFontMetricsF metrics(r.styles[grown->style].font());
    EXPECT_GT(metrics.horizontalAdvance(location), grown->w);       // it could not fit on one line
    EXPECT_GE(grown->h, 2 * metrics.height());                      // it has room for two
    for (const TextItem &t : page.texts) {                          // every cell of its row is as tall
        if (t.y == grown->y) {
            EXPECT_EQ(t.h, grown->h) << r.displayText(0, t).toStdString();
        }
    }
    int nextRows = 0;
    for (const TextItem &t : page.texts)
        if (t.x == 1000 && r.displayText(0, t) == QStringLiteral("2")) {   // the next offer's number
            EXPECT_EQ(t.y, grown->y + grown->h);
            EXPECT_EQ(t.h, 500);                                         // a short location keeps 5 mm
            ++nextRows;
        }
    // There is exactly one such cell, so the checks above really ran.
    EXPECT_EQ(nextRows, 1);
}

// A prepared-report file whose items point past the styles or pictures, or lie in impossible
// rectangles, is refused when opened, before anything paints it.
TEST(PreparedReportFile, RefusesItemsPointingOutside)
{
    TFReport reports;
    // A prepared picture page is the valid starting point.
    const PreparedReport sound = prepare(*reports.pictureJob(png(300, 400)));
    ASSERT_EQ(sound.pictures.size(), 1u);
    ASSERT_FALSE(sound.pages[0].texts.empty() && sound.pages[0].pictures.empty());
    PreparedReport withText = sound;
    // A default style, an empty text and a line are added so texts and lines can be damaged too.
    // The text's offset and length are 0, so it reads nothing from the arena.
    withText.styles.push_back({});
    withText.pages[0].texts.push_back({1000, 1000, 500, 500, 0, 0, 0, 0});
    withText.pages[0].lines.push_back({0, 0, 100, 100, 20});
    struct Case { const char *name; std::function<void(PreparedPage &)> damage; const char *says; };
    const Case cases[] = {
        {"sound", [](PreparedPage &) {}, nullptr},
        {"picture index equal to the count", [](PreparedPage &p) { p.pictures[0].image = 1; }, "ссылка на изображение"},
        {"picture index far above", [](PreparedPage &p) { p.pictures[0].image = 4000000000u; }, "ссылка на изображение"},
        {"picture of negative width", [](PreparedPage &p) { p.pictures[0].w = -5; }, "рамка изображения"},
        {"picture clip far away", [](PreparedPage &p) { p.pictures[0].cx = 2000000000; }, "рамка изображения"},
        {"text style past the styles", [](PreparedPage &p) { p.texts[0].style = 1; }, "стиль текста"},
        {"text past its arena", [](PreparedPage &p) { p.texts[0].length = 7; }, "текст"},
        {"text of negative height", [](PreparedPage &p) { p.texts[0].h = -1; }, "рамка текста"},
        {"line of negative width", [](PreparedPage &p) { p.lines[0].width = -3; }, "линия"},
        {"page without a size", [](PreparedPage &p) { p.height = 0; }, "размер страницы"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PreparedReport damaged = withText;
        c.damage(damaged.pages[0]);
        const QString path = dir.file(QStringLiteral("damaged.rkp"));
        // Damaged reports are saved with the normal writer, so only loading's checks can catch
        // them.
        damaged.saveFile(path);
        if (!c.says) {
            EXPECT_EQ(PreparedReport::loadFile(path).pageCount(), 1);
            continue;
        }
        try {
            PreparedReport::loadFile(path);
            ADD_FAILURE() << "opened";
        } catch (const AppError &e) {
            // The message names the page, counted from 1, and the part found wrong.
            EXPECT_EQ(e.text(), QStringLiteral("Файл подготовленного отчёта повреждён или имеет неизвестный формат "
                                               "(страница 1: %1).").arg(QString::fromUtf8(c.says)));
        }
    }
}

// Counts and sizes a hostile file claims are checked against what follows before
// anything of their size is allocated, and numbers the painter cannot use are refused.
TEST(PreparedReportFile, RefusesHostileCountsAndSizes)
{
    // A file's first fields as the program writes them, then whatever a case gives.
    auto file = [](const std::function<void(QDataStream &)> &rest) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        // The fixed stream version keeps the encoding of strings and numbers independent of the Qt
        // in use.
        s.setVersion(QDataStream::Qt_6_4);
        // The leading fields: a fixed tag, a format number and the title.
        s << quint32(0x444B5250) << quint32(2) << QStringLiteral("Отчёт");
        rest(s);
        return bytes;
    };
    // A file of no styles and pictures and one page of these packed bytes.
    auto onePage = [&](const QByteArray &packed) {
        // Then empty notes, zero styles, zero pictures, one page, and that page's packed bytes.
        return file([&](QDataStream &s) { s << QStringList() << quint32(0) << quint32(0) << quint32(1) << packed; });
    };
    QByteArray claimingTexts;
    {
        QDataStream s(&claimingTexts, QIODevice::WriteOnly);
        // Page width and height and an empty string, then a claim of ten million texts with
        // nothing after it.
        s << qint32(21000) << qint32(29700) << QString() << quint32(9'999'999);   // and no texts follow
    }
    QByteArray bigSize(4, '\0');
    // qCompress data starts with the unpacked size as a 4-byte big-endian number. This fakes 2^30
    // bytes in front of 100 bytes of filler.
    qToBigEndian<quint32>(1u << 30, bigSize.data());
    TFReport reports;
    PreparedReport crowded = prepare(*reports.pictureJob(png(30, 40)));
    // 100,001 lines, a count the loader must refuse for one page.
    crowded.pages[0].lines.resize(100'001);
    PreparedReport nanSize = crowded;
    nanSize.pages[0].lines.clear();
    nanSize.styles.push_back({});
    // A NaN font size, which the painter cannot use.
    nanSize.styles.back().size = std::nan("");
    QBuffer crowdedBytes, nanBytes;
    crowdedBytes.open(QIODevice::WriteOnly);
    // Both are saved with the program's own writer, so the format is sound and only the content is
    // hostile.
    crowded.save(crowdedBytes);
    nanBytes.open(QIODevice::WriteOnly);
    nanSize.save(nanBytes);

    struct Case { const char *name; QByteArray bytes; const char *says; };
    const Case cases[] = {
        {"notes claiming two thousand million", file([](QDataStream &s) { s << quint32(0x7fffffff); }), "примечания"},
        {"a page claiming ten million texts", onePage(qCompress(claimingTexts)), "страница 1"},
        {"a page claiming a gigabyte unpacked", onePage(bigSize + QByteArray(100, 'x')), "страница 1"},
        {"a page of 100 001 lines", crowdedBytes.data(), "страница 1"},
        {"a font size that is no number", nanBytes.data(), "стиль текста"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer in;
        in.setData(c.bytes);
        in.open(QIODevice::ReadOnly);
        try {
            PreparedReport::load(in);
            ADD_FAILURE() << "opened";
        } catch (const AppError &e) {
            EXPECT_EQ(e.text(), QStringLiteral("Файл подготовленного отчёта повреждён или имеет неизвестный формат (%1).")
                                    .arg(QString::fromUtf8(c.says)));
        }
    }
}

// Bytes that are no picture are refused with a word instead of a blank page.
TEST(Preparer, PicturePrintRefusesBytesThatAreNoPicture)
{
    TFReport reports;
    // Plain text, empty bytes, and a PNG cut to its first 20 bytes. pictureJob itself must throw,
    // before any preparation.
    for (const QByteArray &bytes : {QByteArray("not a picture"), QByteArray(), png(10, 10).left(20)}) {
        try {
            reports.pictureJob(bytes);
            ADD_FAILURE() << bytes.size() << " bytes made a job";
        } catch (const AppError &e) {
            EXPECT_EQ(e.text(), QStringLiteral("Файл не является изображением"));
        }
    }
}
