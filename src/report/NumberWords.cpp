/*
 * Spells numbers, kopeck amounts and dates in Russian words and parses typed amounts into whole
 * kopecks, using integers only. number walks the scale table from the largest scale down. It
 * spells each non-zero three-digit group with appendTriple and picks the scale noun's form with
 * formFor; the last group takes the caller's gender. money builds on number and formFor, date uses
 * the month table, and parseKopecks stands apart.
 */
#include "report/NumberWords.h"
#include <QStringList>

namespace NumberWords {
namespace {

// Indexed up to 19, so the teens come out as single words.
const char *const Ones[] = {"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять",
                            "десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать", "пятнадцать",
                            "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
// Entries 0 and 1 are empty because anything below 20 is spelled from Ones.
const char *const Tens[] = {"", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят",
                            "восемьдесят", "девяносто"};
const char *const Hundreds[] = {"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот",
                                "восемьсот", "девятьсот"};

// The three forms a counted noun takes: one, two to four, five and more.
struct Forms { const char *one, *few, *many; };

// 11 to 14 always take the "many" form; otherwise the last digit decides: 21 gives "one", 3 gives
// "few", 112 gives "many".
const char *formFor(quint64 n, const Forms &f)
{
    const quint64 lastTwo = n % 100, last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14) return f.many;
    if (last == 1) return f.one;
    if (last >= 2 && last <= 4) return f.few;
    return f.many;
}

// Words for 1..999 (nothing for 0), the gender deciding один/одна and два/две.
void appendTriple(QStringList &words, unsigned n, Gender g)
{
    if (n >= 100) words << QString::fromUtf8(Hundreds[n / 100]);
    n %= 100;
    // 10 to 19 skip this branch and are spelled whole from Ones.
    if (n >= 20) {
        words << QString::fromUtf8(Tens[n / 10]);
        n %= 10;
    }
    if (!n) return;
    if (g == Gender::Feminine && n == 1) words << QStringLiteral("одна");
    else if (g == Gender::Feminine && n == 2) words << QStringLiteral("две");
    else words << QString::fromUtf8(Ones[n]);
}

struct Scale { quint64 size; Gender gender; Forms forms; };
// Ordered largest first. A 64-bit number has at most 18 quintillions, so no larger scale is
// needed.
const Scale Scales[] = {
    {1'000'000'000'000'000'000ULL, Gender::Masculine, {"квинтиллион", "квинтиллиона", "квинтиллионов"}},
    {1'000'000'000'000'000ULL, Gender::Masculine, {"квадриллион", "квадриллиона", "квадриллионов"}},
    {1'000'000'000'000ULL, Gender::Masculine, {"триллион", "триллиона", "триллионов"}},
    {1'000'000'000ULL, Gender::Masculine, {"миллиард", "миллиарда", "миллиардов"}},
    {1'000'000ULL, Gender::Masculine, {"миллион", "миллиона", "миллионов"}},
    {1'000ULL, Gender::Feminine, {"тысяча", "тысячи", "тысяч"}},
};

const char *const Months[] = {"января", "февраля", "марта", "апреля", "мая", "июня",
                              "июля", "августа", "сентября", "октября", "ноября", "декабря"};

} // namespace

QString number(quint64 n, Gender units)
{
    if (n == 0) return QStringLiteral("ноль");
    QStringList words;
    for (const Scale &s : Scales) {
        // For 41000 only the thousands group is non-zero: 41 gives "сорок одна" (feminine), and
        // formFor(41) gives "тысяча".
        const unsigned group = unsigned(n / s.size % 1000);
        if (!group) continue;   // an empty group says nothing: "один миллион один"
        appendTriple(words, group, s.gender);
        words << QString::fromUtf8(formFor(group, s.forms));
    }
    // A units group of 0 adds nothing, so 1000 gives "одна тысяча".
    appendTriple(words, unsigned(n % 1000), units);
    return words.join(QLatin1Char(' '));
}

QString money(quint64 kopecks)
{
    // 1250000000 kopecks: 12500000 roubles ends in 00, so "рублей"; 0 kopecks is printed "00" with
    // "копеек".
    const quint64 roubles = kopecks / 100, cents = kopecks % 100;
    return number(roubles) + QLatin1Char(' ') + QString::fromUtf8(formFor(roubles, {"рубль", "рубля", "рублей"})) +
           QStringLiteral(" %1 ").arg(cents, 2, 10, QLatin1Char('0')) +
           QString::fromUtf8(formFor(cents, {"копейка", "копейки", "копеек"}));
}

QString date(QDate d)
{
    if (!d.isValid()) return QString();
    // A valid date's month is 1 to 12, which indexes Months.
    return QStringLiteral("%1 %2 %3 г.").arg(d.day()).arg(QString::fromUtf8(Months[d.month() - 1])).arg(d.year());
}

std::optional<quint64> parseKopecks(const QString &text)
{
    quint64 whole = 0;
    int fractionDigits = -1;   // -1: before the decimal separator
    quint64 fraction = 0;
    bool roundUp = false, anyDigit = false;
    for (const QChar c : text.trimmed()) {
        if (c.isSpace()) {
            // Blanks group the whole part only; "1,5 0" is rejected.
            if (fractionDigits >= 0) return std::nullopt;
            continue;   // "12 500 000"
        }
        // Only the first separator counts, so a second one fails the digit test: "1.000,50" is
        // rejected.
        if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && fractionDigits < 0) {
            fractionDigits = 0;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const unsigned digit = unsigned(c.unicode() - '0');
        anyDigit = true;
        if (fractionDigits < 0) {
            if (whole > (quint64(-1) / 100 - 9) / 10) return std::nullopt;   // kopecks must fit
            whole = whole * 10 + digit;
        } else if (fractionDigits < 2) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        } else if (fractionDigits++ == 2) {
            // Digits after the third decimal are ignored: "1.005" gives 101 kopecks, "1.0049"
            // gives 100.
            roundUp = digit >= 5;   // the third decimal decides; half goes up
        }
    }
    // An empty string, or one holding only blanks or a separator, is no amount.
    if (!anyDigit) return std::nullopt;
    // One decimal means tenths: "1.5" gives 150 kopecks.
    if (fractionDigits == 1) fraction *= 10;
    return whole * 100 + fraction + (roundUp ? 1 : 0);
}

} // namespace NumberWords
