/*
 * Checks how sums, numbers and dates are spelt out in Russian words, in two ways. A table of hard
 * cases runs bracket templates through the report expression compiler and evaluator and compares
 * what they print. NumberWords::money is then compared, across threads, with libnumbertext's
 * Russian money wording: every whole amount up to 100,000 roubles, random large amounts, and each
 * kopeck count. Oracle wraps one Numbertext object. printed() builds a one-off compile and
 * evaluation context for each bracket.
 */
#include "report/Expression.h"
#include "report/NumberWords.h"
#include <Numbertext.hxx>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <thread>

namespace {

// libnumbertext, whose Russian is right on gender and number: the oracle.
class Oracle {
public:
    // Points libnumbertext at its language data, whose directory the build supplies as
    // NUMBERTEXT_DATA.
    Oracle() { m_numbertext.set_prefix(NUMBERTEXT_DATA "/"); }
    QString operator()(const QString &input)
    {
        std::string s = input.toStdString();
        // numbertext rewrites s in place. On failure the result names the input instead of being
        // empty, so a mismatch report shows which amount the oracle could not spell.
        if (!m_numbertext.numbertext(s, "ru")) return QStringLiteral("(libnumbertext failed on %1)").arg(input);
        return QString::fromStdString(s);
    }

private:
    // Each worker thread constructs its own Oracle, so no Numbertext object is shared between
    // threads.
    Numbertext m_numbertext;
};

// What the engine prints for a bracket, with the variables given.
QString printed(const char *text, const Variables &variables = {})
{
    // There are no report sources and no rows, so brackets can reach only the variables, the
    // built-in functions and the fixed date and time given to evaluate.
    const std::vector<ReportSource *> none;
    const std::vector<int> rows;
    QStringList notes;
    const CompiledText t = CompiledText::compile(QString::fromUtf8(text), {none, -1, variables}, DisplayFormat(), &notes);
    // The evaluation date is fixed so that ДатаПрописью(Date) in the cases below has a known
    // answer.
    const QString out = t.evaluate({none, rows, 0, QDate(2027, 3, 1), QTime(10, 0)});
    // When compiling left notes, those notes are returned joined by ';' instead of the output, so
    // a bad bracket fails its comparison and shows its messages.
    return notes.isEmpty() ? out : notes.join(';');
}

} // namespace

TEST(NumberWords, HardCases)
{
    Variables v;
    // Цена is quoted text with spaces and a decimal comma. One case prints it as given and also
    // spells it out as a sum.
    v.set(QStringLiteral("Цена"), Variables::quoted(QStringLiteral("12 500 000,00")));
    v.set(QStringLiteral("Дата договора"), Variables::quoted(QStringLiteral("01.03.2027")));
    v.set(QStringLiteral("Площадь"), QStringLiteral("41000"));
    struct Case { const char *text; const char *expected; };
    // An empty expectation means text that is no number or date prints nothing. A lower-case
    // function name and a nested bracket must still work.
    const Case cases[] = {
        {"[СуммаПрописью('0')]", "ноль рублей 00 копеек"},
        {"[СуммаПрописью('1')]", "один рубль 00 копеек"},
        {"[СуммаПрописью('2')]", "два рубля 00 копеек"},
        {"[СуммаПрописью('5')]", "пять рублей 00 копеек"},
        {"[СуммаПрописью('11')]", "одиннадцать рублей 00 копеек"},
        {"[СуммаПрописью('12')]", "двенадцать рублей 00 копеек"},
        {"[СуммаПрописью('21')]", "двадцать один рубль 00 копеек"},
        {"[СуммаПрописью('41 000')]", "сорок одна тысяча рублей 00 копеек"},
        {"[СуммаПрописью('1000000')]", "один миллион рублей 00 копеек"},
        {"[СуммаПрописью('2 000 001')]", "два миллиона один рубль 00 копеек"},
        {"[СуммаПрописью('2002000')]", "два миллиона две тысячи рублей 00 копеек"},
        {"[СуммаПрописью('0,01')]", "ноль рублей 01 копейка"},
        {"[СуммаПрописью('1,21')]", "один рубль 21 копейка"},
        {"[СуммаПрописью('3.02')]", "три рубля 02 копейки"},
        {"[СуммаПрописью('14,5')]", "четырнадцать рублей 50 копеек"},
        {"[СуммаПрописью('0,005')]", "ноль рублей 01 копейка"},   // half a kopeck goes up
        {"[СуммаПрописью(12500000)]", "двенадцать миллионов пятьсот тысяч рублей 00 копеек"},
        {"[СуммаПрописью(Цена)]", "двенадцать миллионов пятьсот тысяч рублей 00 копеек"},
        {"Цена [Цена] ([суммапрописью([Цена])])",
         "Цена 12 500 000,00 (двенадцать миллионов пятьсот тысяч рублей 00 копеек)"},
        {"[СуммаПрописью('сто')]", ""},
        {"[ЧислоПрописью(Площадь)]", "сорок одна тысяча"},
        {"[ЧислоПрописью('2000')]", "две тысячи"},
        {"[ЧислоПрописью('1 001 001 001')]", "один миллиард один миллион одна тысяча один"},
        {"[ЧислоПрописью('0')]", "ноль"},
        {"[ДатаПрописью(Дата договора)]", "1 марта 2027 г."},
        {"[ДатаПрописью('2026-12-31')]", "31 декабря 2026 г."},
        {"[ДатаПрописью(Date)]", "1 марта 2027 г."},
        {"[ДатаПрописью('нет')]", ""},
    };
    // The template follows each failure, so the failing case is named.
    for (const Case &c : cases) EXPECT_EQ(printed(c.text, v), QString::fromUtf8(c.expected)) << c.text;
}

// Every whole amount up to 100,000 roubles, every kopeck form, and random large
// amounts, against libnumbertext. Its money form leaves kopecks out, so the
// roubles are compared whole and the kopecks by their word.
TEST(NumberWords, AgreeWithLibnumbertext)
{
    constexpr quint64 Last = 100'000;
    // hardware_concurrency may return 0, hence the floor of one thread.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // Each thread writes only its own list, so no locking is needed; the lists are merged after
    // join.
    std::vector<QStringList> mismatches(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([t, threads, &mismatches] {
            Oracle oracle;
            const auto check = [&](quint64 kopecks) {
                // money takes kopecks, but the oracle is given whole roubles. Every amount checked
                // here is therefore a multiple of 100, and ours must end in " 00 копеек".
                const QString ours = NumberWords::money(kopecks), roubles = QString::number(kopecks / 100);
                const QString words = oracle(QStringLiteral("RUB ") + roubles);
                if (ours != words + QStringLiteral(" 00 копеек")) mismatches[t] << ours + QStringLiteral(" ≠ ") + words;
            };
            // Threads interleave: with 4 threads, thread 1 checks 1, 5, 9 and so on. Together the
            // threads cover 0 to Last exactly once.
            for (quint64 n = t; n <= Last; n += threads) check(n * 100);
            // Seeding with the thread index plus one makes the random amounts repeat from run to
            // run and differ between threads.
            QRandomGenerator random(t + 1);
            for (int i = 0; i < 500; ++i) check(random.bounded(quint64(1'000'000'000'000)) * 100);
        });
    for (std::thread &w : workers) w.join();
    QStringList all;
    for (const QStringList &m : mismatches) all += m;
    // Only the count and the first five mismatches are printed.
    EXPECT_TRUE(all.isEmpty()) << all.size() << " mismatches, first: " << all.mid(0, 5).join('\n').toStdString();

    Oracle oracle;
    for (quint64 k = 0; k < 100; ++k) {
        // The oracle is asked for zero roubles and k kopecks, for example "RUB 0.07" for k = 7,
        // and its last word is taken as the kopeck word.
        const QString theirs = oracle(QStringLiteral("RUB 0.%1").arg(k, 2, 10, QLatin1Char('0')));
        // For zero kopecks the expected word is fixed as копеек instead of being read from the
        // oracle.
        const QString word = k == 0 ? QStringLiteral("копеек") : theirs.section(QLatin1Char(' '), -1);
        // The count is zero-padded to two digits: k = 1 expects "ноль рублей 01" followed by the
        // oracle's word.
        EXPECT_EQ(NumberWords::money(k), QStringLiteral("ноль рублей %1 %2").arg(k, 2, 10, QLatin1Char('0')).arg(word))
            << theirs.toStdString();
    }
}
