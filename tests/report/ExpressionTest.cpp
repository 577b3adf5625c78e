/*
 * Checks how report expressions in square brackets compile against a dataset source and a set of
 * variables, and what they print once evaluated. A single first offer from the test database backs
 * every case. Each case supplies a display format, the expected text and how many notes compiling
 * should produce. A second test converts fixed-point amounts to text with a comma as the decimal
 * mark.
 */
#include "ReportData.h"
#include "documents/DatasetReportSource.h"
#include "report/Expression.h"
#include <gtest/gtest.h>

// Every kind of bracket, evaluated on the first offer of a real database.
TEST(Expression, TableOfCases)
{
    ReportData data;
    data.addOffers(1);
    // Setting the first offer's DateReg to the zero date lets the DateReg cases expect empty
    // output. The requery that follows reloads the dataset so the source reads the updated row.
    data.exec("UPDATE BazaSale SET DateReg = '1899-12-30' WHERE IDBazaSale = 1");
    data.sale().requery();
    DatasetReportSource sale(QStringLiteral("BazaSale"), data.sale());
    std::vector<ReportSource *> sources{&sale};
    Variables vars;
    vars.set(QStringLiteral(" Агентство"), QString());
    vars.set(QStringLiteral("Название"), Variables::quoted(QStringLiteral("ООО 'Домлар'")));
    vars.set(QStringLiteral("Курс"), QStringLiteral("92.5"));
    vars.set(QStringLiteral("Сломанная"), QStringLiteral("'ООО 'Домлар''"));
    vars.set(QStringLiteral("Цена клиента"), QStringLiteral("BazaSale.\"PriceUSD\""));
    vars.set(QStringLiteral("Клиент"), Variables::quoted(QStringLiteral("O'Brien")));
    vars.set(QStringLiteral("Улица"), Variables::quoted(QStringLiteral("Ленина 'А'")));

    // notes is how many messages compile must add to the list, for example one for an unknown name
    // or for a variable whose value does not parse.
    struct Case { const char *text; const char *format; const char *expected; int notes; };
    const Case cases[] = {
        {"[IDBazaSale]", "", "1", 0},
        {"Код [ IDBazaSale ] из [BazaSale.\"IDBazaSale\"]", "", "Код 1 из 1", 0},
        {"[BazaSale.\"Price\"]", "%2.2f", "25000,50", 0},
        {"[Price]", "", "25000,5", 0},
        {"[PriceUSD]", "%2.2f", "10005,00", 0},
        {"[Price]", "%d", "25001", 0},
        {"[DateReg]", "", "", 0},                        // the zero date prints empty
        {"[Date]", "", "01.12.2026", 0},
        {"[Date]", "yyyy-MM-dd", "2026-12-01", 0},
        {"№ [Line#]", "", "№ 4", 0},
        {"[Название]", "", "ООО 'Домлар'", 0},
        {"[название]", "", "ООО 'Домлар'", 0},
        {"[Курс]", "%2.2f", "92,50", 0},
        {"[Цена клиента]", "%2.2f", "10005,00", 0},
        {"['a]b']", "", "a]b", 0},
        {"[Клиент], [Улица]", "", "O'Brien, Ленина 'А'", 0},   // a quote in a value prints as typed
        {"[СуммаПрописью(Price)]", "%2.2f", "двадцать пять тысяч рублей 50 копеек", 0},
        {"[ЧислоПрописью(IDBazaSale)]", "", "один", 0},
        {"[ДатаПрописью(DateReg)]", "", "", 0},             // the zero date has no words
        {"[Сломанная]", "", "", 1},
        {"до [Нет такого] после", "", "до  после", 1},
        {"[Page#] из [TotalPages#]", "", "\xee\x80\x80 из \xee\x80\x81", 0},
        {"без скобок [", "", "без скобок [", 0},
    };
    std::vector<int> rows{0};
    // Evaluation reads row 0 of the single source. It uses 4 as the value of [Line#], which the "№
    // 4" case expects, and 1 December 2026 as [Date].
    const EvaluationState state{sources, rows, 4, QDate(2026, 12, 1), QTime(10, 0)};
    for (const Case &c : cases) {
        QStringList notes;
        // A new scope and a new notes list for each case, so notes from one case never count
        // toward another.
        const ExpressionScope scope{sources, 0, vars};
        const CompiledText t = CompiledText::compile(QString::fromUtf8(c.text), scope,
                                                     DisplayFormat(QString::fromUtf8(c.format)), &notes);
        EXPECT_EQ(t.evaluate(state), QString::fromUtf8(c.expected)) << c.text << " " << c.format;
        EXPECT_EQ(notes.size(), c.notes) << c.text;
    }
}

TEST(Expression, DecimalTextRoundsAndUsesComma)
{
    struct Case { qint64 units; int decimals; const char *expected; };
    // Units hold four decimal places: 250005000 is 25000.5000. The value rounds half up, so 50
    // units (0.005) gives "0,01". A negative value that rounds to zero, such as -40, loses its
    // sign. Decimals of -1 drops trailing zeros, and 6 decimals pads 123 to "0,012300".
    const Case cases[] = {{250005000, 2, "25000,50"}, {250005000, -1, "25000,5"}, {5, 2, "0,00"},
                          {50, 2, "0,01"},             {-12345, 1, "-1,2"},         {10000, 0, "1"},
                          {-40, 2, "0,00"},            {123, 6, "0,012300"}};
    for (const Case &c : cases) EXPECT_EQ(decimalText(c.units, c.decimals), QString::fromUtf8(c.expected)) << c.units;
}
