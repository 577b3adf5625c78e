#include "ReportData.h"
#include "documents/DatasetReportSource.h"
#include "report/Preparer.h"
#include "report/ReportFile.h"
#include <QBuffer>
#include <QDataStream>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace {

FlowRun run(const QString &text, bool bold = false)
{
    FlowRun r;
    r.text = text;
    r.bold = bold;
    return r;
}

// An A4 portrait page (277 mm printable) with a page header and footer of 10 mm
// each, and a title band holding a heading, the flowing text and a line below it.
struct Contract {
    Report report;
    FlowText flow;

    Contract(double width = 190)
    {
        flow.rect = QRectF(0, 6, width, 0);
        report.bands.push_back(band(BandKind::PageHeader, 10, box(0, "Шапка [Page#]")));
        report.bands.push_back(band(BandKind::PageFooter, 10, box(0, "Подвал")));
    }
    static TextBox box(double y, const char *text, bool grow = false, double w = 60)
    {
        TextBox t;
        t.rect = QRectF(0, y, w, 5);
        t.text = QString::fromUtf8(text);
        t.grow = grow;
        return t;
    }
    static Band band(BandKind kind, double height, ReportObject object)
    {
        Band b;
        b.kind = kind;
        b.height = height;
        b.objects.push_back(std::move(object));
        return b;
    }
    FlowParagraph &add(const QString &text, bool bold = false)
    {
        FlowParagraph &p = flow.paragraphs.emplace_back();
        p.runs.push_back(run(text, bold));
        return p;
    }
    PreparedReport prepare() const
    {
        Report r = report;
        Band title = band(BandKind::Title, 12, box(0, "ДОГОВОР"));
        title.objects.emplace_back(flow);
        title.objects.emplace_back(box(7, "Под текстом"));   // below the flowing text: moves down with it
        r.bands.push_back(std::move(title));
        PreparedReport out;
        Preparer(r, {}, out, QDate(2027, 3, 1)).prepareAll();
        return out;
    }
};

struct PrintedLine {
    int page;
    const FlowLine *line;
};

// The flow lines of every page, by paragraph, in print order.
std::map<quint32, std::vector<PrintedLine>> linesByParagraph(const PreparedReport &r)
{
    std::map<quint32, std::vector<PrintedLine>> out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const FlowLine &l : r.pages[p].flowLines) out[l.paragraph].push_back({p, &l});
    return out;
}

QString lineText(const PreparedReport &r, const PrintedLine &l)
{
    return r.pages[l.page].arena.mid(l.line->offset, l.line->length);
}

QString paragraphText(const PreparedReport &r, const std::vector<PrintedLine> &lines)
{
    QString s;
    for (const PrintedLine &l : lines) s += lineText(r, l);
    return s;
}

// The texts of the pieces drawing each line of a page, joined.
std::map<quint32, QString> drawnLines(const PreparedReport &r, int page)
{
    std::map<quint32, QString> out;
    for (const FlowPiece &f : r.pages[page].flowPieces) out[f.line] += r.pages[page].text(r.pages[page].texts[f.text]);
    return out;
}

QString withoutBlanks(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

QString randomWord(QRandomGenerator &random)
{
    static const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЖЗ0123456789,.;«»-'");
    const int length = random.bounded(20) == 0 ? 40 + random.bounded(40) : 1 + random.bounded(12);   // some too long for a line
    QString w;
    for (int i = 0; i < length; ++i) w += letters[random.bounded(int(letters.size()))];
    return w;
}

} // namespace

// Random texts at random widths: every character is printed once, in order, on
// lines inside the page between its header and footer, with two lines of a
// paragraph at least on each side of a break and kept paragraphs on one page.
TEST(Flow, RandomTextsSplitOverPagesLoseNothing)
{
    int partedParagraphs = 0;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        QRandomGenerator random(seed);
        Contract c(60 + random.bounded(130));
        std::vector<QString> expected;
        const int paragraphs = 1 + random.bounded(40);
        for (int i = 0; i < paragraphs; ++i) {
            FlowParagraph &p = c.flow.paragraphs.emplace_back();
            p.align = FlowAlign(random.bounded(4));
            p.hang = random.bounded(3) * 3;
            p.after = random.bounded(3);
            p.keepTogether = random.bounded(8) == 0;
            QString text;
            const int words = 1 + random.bounded(p.keepTogether ? 15 : 80);
            for (int w = 0; w < words; ++w) {
                FlowRun r = run(randomWord(random) + (w + 1 < words ? QStringLiteral(" ") : QString()), random.bounded(3) == 0);
                r.size = random.bounded(3) == 0 ? 8 + random.bounded(7) : 0;
                text += r.text;
                p.runs.push_back(r);
            }
            expected.push_back(text);
        }
        const PreparedReport r = c.prepare();
        const auto lines = linesByParagraph(r);
        ASSERT_EQ(lines.size(), expected.size()) << "seed " << seed;
        for (const auto &[paragraph, printed] : lines) {
            EXPECT_EQ(paragraphText(r, printed), expected[paragraph]) << "seed " << seed << " paragraph " << paragraph;
            std::map<int, int> perPage;
            for (const PrintedLine &l : printed) ++perPage[l.page];
            if (c.flow.paragraphs[paragraph].keepTogether) {
                EXPECT_EQ(perPage.size(), 1u) << "seed " << seed;
            }
            partedParagraphs += perPage.size() > 1;
            if (perPage.size() > 1) {
                for (const auto &[page, count] : perPage) EXPECT_GE(count, 2) << "seed " << seed << " page " << page;
            }
        }
        // The box below the text comes after its last line, on the same page or a later one.
        const PrintedLine lastLine = lines.rbegin()->second.back();
        const PreparedPage &end = r.pages.back();
        const auto below = std::find_if(end.texts.begin(), end.texts.end(),
                                        [&](const TextItem &t) { return end.text(t) == QStringLiteral("Под текстом"); });
        ASSERT_NE(below, end.texts.end()) << "seed " << seed;
        if (lastLine.page == r.pageCount() - 1) {
            EXPECT_GE(below->y, lastLine.line->y + lastLine.line->h) << "seed " << seed;
        }
        for (int p = 0; p < r.pageCount(); ++p) {
            const QStringList texts = [&] {
                QStringList t;
                for (const TextItem &item : r.pages[p].texts) t << r.displayText(p, item);
                return t;
            }();
            EXPECT_TRUE(texts.contains(QStringLiteral("Шапка %1").arg(p + 1))) << "seed " << seed;
            EXPECT_TRUE(texts.contains(QStringLiteral("Подвал"))) << "seed " << seed;
            const auto drawn = drawnLines(r, p);
            for (quint32 i = 0; i < r.pages[p].flowLines.size(); ++i) {
                const FlowLine &l = r.pages[p].flowLines[i];
                EXPECT_GE(l.y, 1000 + 1000) << "seed " << seed;            // below the header
                EXPECT_LE(l.y + l.h, 29700 - 1000 - 1000) << "seed " << seed;   // above the footer
                EXPECT_LE(l.x + l.w, 1000 + qRound(c.flow.rect.width() * 100) + 1) << "seed " << seed;
                const QString text = r.pages[p].arena.mid(l.offset, l.length);
                EXPECT_EQ(withoutBlanks(drawn.count(i) ? drawn.at(i) : QString()), withoutBlanks(text)) << "seed " << seed;
            }
            for (const FlowPiece &f : r.pages[p].flowPieces) {   // every word drawn inside the text's width
                const TextItem &t = r.pages[p].texts[f.text];
                EXPECT_GE(t.x + TextPadding, 1000) << "seed " << seed;
                EXPECT_LE(t.x + t.w - TextPadding, 1000 + qRound(c.flow.rect.width() * 100) + 1) << "seed " << seed;
            }
        }
    }
    EXPECT_GT(partedParagraphs, 20);
}

// Thirty to fifty clauses, a heading kept with the next paragraph and a signature block
// of several lines kept together: the block never parts, a page whose room ends inside
// it leaves it for the next, and the heading goes with it.
TEST(Flow, KeepTogetherMovesTheSignatureBlockWhole)
{
    for (int clauses = 30; clauses <= 50; ++clauses) {
        Contract c;
        for (int i = 0; i < clauses; ++i)
            c.add(QStringLiteral("[#]. Продавец передаёт, а Покупатель принимает в собственность квартиру и оплачивает "
                                 "её цену в порядке и в сроки, которые установлены настоящим договором."))
                .align = FlowAlign::Justify;
        c.add(QStringLiteral("Подписи сторон"), true).keepWithNext = true;
        QString text;
        for (int i = 0; i < 8; ++i) text += QStringLiteral("Подпись стороны: ______________________________ ");
        c.add(text).keepTogether = true;   // four lines and more
        const PreparedReport r = c.prepare();
        const auto lines = linesByParagraph(r);
        const std::vector<PrintedLine> &signature = lines.at(quint32(clauses) + 1);
        ASSERT_GE(signature.size(), 3u);
        EXPECT_EQ(signature.front().page, signature.back().page) << clauses << " clauses";
        EXPECT_EQ(lines.at(quint32(clauses)).front().page, signature.front().page) << clauses << " clauses";
    }
}

// A clause printed only when its variable is not empty; [#] numbers the printed clauses.
TEST(Flow, ConditionHidesAClauseAndTheOthersAreRenumbered)
{
    struct Case { const char *mortgage; std::vector<const char *> printed; };
    const Case cases[] = {
        {"", {"Предмет договора", "1. Продавец передаёт квартиру.", "2. Цена квартиры."}},
        {"'да'", {"Предмет договора", "1. Продавец передаёт квартиру.", "2. Квартира в ипотеке у банка да.",
                  "3. Цена квартиры."}},
    };
    for (const Case &k : cases) {
        Contract c;
        c.report.variables.set(QStringLiteral("Ипотека"), QString::fromUtf8(k.mortgage));
        c.add(QStringLiteral("Предмет договора"));
        c.add(QStringLiteral("[#]. Продавец передаёт квартиру."));
        c.add(QStringLiteral("[#]. Квартира в ипотеке у банка [Ипотека].")).condition = QStringLiteral("[Ипотека]");
        c.add(QStringLiteral("[#]. Цена квартиры."));
        const PreparedReport r = c.prepare();
        QStringList printed;
        for (const auto &[paragraph, lines] : linesByParagraph(r)) printed << paragraphText(r, lines);
        QStringList expected;
        for (const char *p : k.printed) expected << QString::fromUtf8(p);
        EXPECT_EQ(printed, expected) << k.mortgage;
        EXPECT_TRUE(r.notes.isEmpty()) << r.notes.join(';').toStdString();
    }
}

// A bold run prints its variable's value bold, inside the sentence.
TEST(Flow, AVariableTakesItsRunsLook)
{
    Contract c;
    c.report.variables.set(QStringLiteral("ФИО клиента"), Variables::quoted(QStringLiteral("О'Брайен Иван")));
    FlowParagraph &p = c.add(QStringLiteral("1. Продавец "));
    p.runs.push_back(run(QStringLiteral("[ФИО клиента]"), true));
    p.runs.push_back(run(QStringLiteral(" передаёт квартиру.")));
    const PreparedReport r = c.prepare();
    const PreparedPage &page = r.pages[0];
    QStringList bold, plain;
    for (const FlowPiece &f : page.flowPieces) {
        const TextItem &t = page.texts[f.text];
        (r.styles[t.style].bold ? bold : plain) << page.text(t);
        EXPECT_EQ(f.run == 1, r.styles[t.style].bold);
    }
    EXPECT_EQ(bold, QStringList{QStringLiteral("О'Брайен Иван")});
    EXPECT_EQ(plain, (QStringList{QStringLiteral("1. Продавец"), QStringLiteral(" передаёт квартиру.")}));
}

// An amount in flowing text reads as the program shows money elsewhere; whole numbers
// and dates keep their own form, and a text box keeps its display format.
TEST(Flow, AmountsAreGroupedAsTheProgramShowsMoney)
{
    Contract c;
    c.report.variables.set(QStringLiteral("Цена"), QStringLiteral("1234567.00"));
    c.report.variables.set(QStringLiteral("Задаток"), QStringLiteral("-50000,5"));
    c.report.variables.set(QStringLiteral("Срок"), QStringLiteral("12"));
    c.report.variables.set(QStringLiteral("Дата"), Variables::quoted(QStringLiteral("01.03.2027")));
    c.add(QStringLiteral("Цена [Цена] руб., задаток [Задаток], сумма [СуммаПрописью(Цена)], срок [Срок] мес. с [Дата]"));
    TextBox formatted = Contract::box(30, "[Цена]");
    formatted.format = QStringLiteral("%2.2f");
    c.report.bands.push_back(Contract::band(BandKind::Summary, 40, formatted));
    c.report.bands.back().objects.emplace_back(Contract::box(35, "[Цена]"));
    const PreparedReport r = c.prepare();
    QString flowText;
    QStringList boxes;
    for (const PreparedPage &page : r.pages) {
        for (const FlowLine &l : page.flowLines) flowText += page.arena.mid(l.offset, l.length);
        for (const TextItem &t : page.texts)
            if (page.text(t).startsWith(QLatin1Char('1'))) boxes << page.text(t);
    }
    EXPECT_EQ(flowText, QStringLiteral("Цена 1_234_567,00 руб., задаток -50_000,50, сумма один миллион двести тридцать четыре "
                                       "тысячи пятьсот шестьдесят семь рублей 00 копеек, срок 12 мес. с 01.03.2027")
                            .replace(QLatin1Char('_'), QChar(0x00A0)))
        << "thousands parted by no-break spaces";
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("1234567,00"), QStringLiteral("1234567")})) << "text boxes as their format says";
}

// Two growing boxes stacked and a box below them: each moves down by all the growth above it.
TEST(Flow, StackedGrowingBoxesAddUp)
{
    const char *longText = "очень длинный текст, который не помещается в одну строку узкой ячейки и растёт вниз";
    Band rows = Contract::band(BandKind::Title, 15, Contract::box(0, longText, true, 30));
    rows.objects.emplace_back(Contract::box(5, longText, true, 30));
    rows.objects.emplace_back(Contract::box(10, "под ними"));
    Report report;
    report.bands.push_back(rows);
    report.bands.push_back(Contract::band(BandKind::Summary, 5, Contract::box(0, "итог")));
    PreparedReport r;
    Preparer(report, {}, r).prepareAll();
    const auto &t = r.pages[0].texts;
    ASSERT_EQ(t.size(), 4u);
    EXPECT_GT(t[0].h, 500);
    EXPECT_EQ(t[0].h, t[1].h);                  // the same text grows the same
    EXPECT_EQ(t[1].y, t[0].y + t[0].h);         // not overlapped by the box above
    EXPECT_EQ(t[2].y, t[1].y + t[1].h);
    EXPECT_EQ(t[3].y, t[2].y + t[2].h);         // the band grew to its lowest box
}

TEST(Flow, PreparedFileKeepsTheLinesAndTheirParagraphs)
{
    Contract c(80);
    for (int i = 0; i < 60; ++i) c.add(QStringLiteral("[#]. Пункт договора, который занимает не одну строку текста."));
    const PreparedReport r = c.prepare();
    ASSERT_GT(r.pageCount(), 1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    r.save(buffer);
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    const PreparedReport back = PreparedReport::load(buffer);
    ASSERT_EQ(back.pageCount(), r.pageCount());
    for (int p = 0; p < r.pageCount(); ++p) {
        ASSERT_EQ(back.pages[p].flowLines.size(), r.pages[p].flowLines.size());
        ASSERT_EQ(back.pages[p].flowPieces.size(), r.pages[p].flowPieces.size());
        for (size_t i = 0; i < r.pages[p].flowLines.size(); ++i)
            EXPECT_EQ(back.pages[p].flowLines[i].paragraph, r.pages[p].flowLines[i].paragraph);
    }
    EXPECT_EQ(paragraphText(back, linesByParagraph(back).at(59)),
              QStringLiteral("60. Пункт договора, который занимает не одну строку текста."));

    // A file of version 1, written before flow lines existed, still opens.
    QByteArray page;
    {
        QDataStream s(&page, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_4);
        const TextItem item{0, 0, 100, 100, 0, 5, 0, 0};
        s << qint32(21000) << qint32(29700) << QStringLiteral("Шапка") << quint32(1);
        s.writeRawData(reinterpret_cast<const char *>(&item), sizeof item);
        s << quint32(0) << quint32(0);   // no lines, no pictures
    }
    QByteArray old;
    {
        QDataStream s(&old, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_4);
        const TextStyle t;
        s << quint32(0x444B5250) << quint32(1) << QString() << QStringList() << quint32(1);
        s << t.family << t.size << t.bold << t.italic << t.underline << t.halign << t.valign << t.wrap << t.frame
          << t.frameWidth << t.fill;
        s << quint32(0) << quint32(1) << qCompress(page);   // no pictures, one page
    }
    QBuffer oldFile(&old);
    oldFile.open(QIODevice::ReadOnly);
    const PreparedReport opened = PreparedReport::load(oldFile);
    ASSERT_EQ(opened.pageCount(), 1);
    EXPECT_EQ(opened.displayText(0, opened.pages[0].texts.at(0)), QStringLiteral("Шапка"));
    EXPECT_TRUE(opened.pages[0].flowLines.empty());
}

// A flowing text in a data band reads its row's fields, in words too, as they were when
// preparation started; each row's text is a flowing text of its own.
TEST(Flow, ReadsTheFieldsOfItsBandsRow)
{
    ReportData data;
    data.addOffers(3);
    data.exec("UPDATE BazaSale SET Korpus = '' WHERE IDBazaSale = 2");
    data.sale().requery();
    FlowText flow;
    flow.rect = QRectF(0, 0, 190, 0);
    FlowParagraph &price = flow.paragraphs.emplace_back();
    price.runs = {run(QStringLiteral("Заявка [IDBazaSale]: ")), run(QStringLiteral("[СуммаПрописью(Price)]"), true)};
    flow.paragraphs.emplace_back().runs = {run(QStringLiteral("корпус [Korpus]"))};
    flow.paragraphs.back().condition = QStringLiteral("[Korpus]");
    ReportJob job;
    job.report.bands.push_back(Contract::band(BandKind::Data, 0, flow));
    job.report.bands.back().source = QStringLiteral("BazaSale");
    job.sources.push_back(std::make_unique<DatasetReportSource>(QStringLiteral("BazaSale"), data.sale()));
    PreparedReport r;
    Preparer preparer(job.report, job.sourceList(), r, QDate(2026, 12, 1));
    Table &sale = data.sale();   // an edit once preparation has started does not reach the report
    sale.first();
    sale.edit();
    sale.fieldByName(QStringLiteral("Price")).setMoney(Money::fromInteger(1));
    sale.post();
    preparer.prepareAll();
    std::map<quint32, QStringList> byFlow;
    for (const FlowLine &l : r.pages[0].flowLines) byFlow[l.flow] << r.pages[0].arena.mid(l.offset, l.length);
    std::vector<QStringList> printed;
    for (const auto &[flowNumber, lines] : byFlow) printed.push_back(lines);
    const std::vector<QStringList> expected = {
        {QStringLiteral("Заявка 1: двадцать пять тысяч рублей 50 копеек"), QStringLiteral("корпус 1")},
        {QStringLiteral("Заявка 2: пятьдесят тысяч один рубль 00 копеек")},
        {QStringLiteral("Заявка 3: семьдесят пять тысяч один рубль 50 копеек"), QStringLiteral("корпус 1")}};
    EXPECT_EQ(printed, expected);
}
