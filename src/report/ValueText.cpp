/*
 * Turns report field values into display text. A DisplayFormat parses a box's format string into a
 * kind: its own form, fixed decimals, whole numbers, a date pattern or amounts. text() chooses the
 * output by field type and that kind. Decimals arrive as ten-thousandths in a 64-bit integer and
 * decimalText prints them with a decimal comma. Integers are scaled to ten-thousandths when they
 * need decimals. fieldIndex and sourceIndex are case-insensitive name lookups that return −1 when
 * nothing matches.
 */
#include "report/ValueText.h"
#include <QDate>
#include <algorithm>
#include <QRegularExpression>

namespace {
const QDate ZeroDate(1899, 12, 30);

// dd.MM.yyyy without a locale: the form every date of the program prints in, and a hot path.
QString dateText(QDate d)
{
    // Prefilling with dots leaves the separators at 2 and 5; each two() call overwrites one pair
    // of digits.
    QString s(10, QLatin1Char('.'));
    const auto two = [&s](int at, int v) {
        s[at] = QLatin1Char(char('0' + v / 10));
        s[at + 1] = QLatin1Char(char('0' + v % 10));
    };
    two(0, d.day());
    two(3, d.month());
    // The year goes in as century and year: 2024 becomes "20" then "24".
    two(6, d.year() / 100 % 100);
    two(8, d.year() % 100);
    return s;
}
// "1234567,00" as "1 234 567,00", with no-break spaces: an amount is never parted over two lines.
QString groupedThousands(QString number)
{
    const qsizetype comma = number.indexOf(QLatin1Char(','));
    const qsizetype first = number.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Spaces are inserted from the right, stopping before the first digit or the sign.
    // "-1234567,00" gets one at 5, giving "-1234 567,00", then one at 2, giving "-1 234 567,00"; i
    // = −1 ends it. "123456,00" stops at i = 0, so it gets no leading space.
    for (qsizetype i = (comma < 0 ? number.size() : comma) - 3; i > first; i -= 3) number.insert(i, QChar(0x00A0));
    return number;
}

} // namespace

int ReportSource::fieldIndex(const QString &name) const
{
    // The first name matching without regard to case wins.
    for (int i = 0, n = fieldCount(); i < n; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int sourceIndex(const std::vector<ReportSource *> &sources, const QString &name)
{
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i]->name().compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

DisplayFormat::DisplayFormat(const QString &format)
{
    // The pattern takes an optional minus, a width, an optional precision (group 1) and one of d,
    // f, n or m (group 2).
    static const QRegularExpression printf(QStringLiteral("^%-?\\d*(?:\\.(\\d+))?([dfnm])$"));
    if (format.isEmpty()) return;
    const QRegularExpressionMatch m = printf.match(format);
    if (m.hasMatch()) {
        m_kind = m.captured(2) == QLatin1String("d") ? Kind::Whole : Kind::Fixed;
        // "%f" gives 6 decimals and "%5d" gives 0; a given precision, as in "%.3m", gives 3.
        m_decimals = m.captured(1).isEmpty() ? (m_kind == Kind::Fixed ? 6 : 0) : m.captured(1).toInt();
        // n and m without a precision take 2 decimals, so "%n" gives 2.
        if (m_kind == Kind::Fixed && m.captured(1).isEmpty() && m.captured(2) != QLatin1String("f")) m_decimals = 2;
    } else if (!format.contains(QLatin1Char('%'))) {
        m_kind = Kind::Date;
        m_datePattern = format;
    }
}

DisplayFormat DisplayFormat::amounts()
{
    DisplayFormat f;
    f.m_kind = Kind::Amount;
    f.m_decimals = 2;
    return f;
}

bool noDate(const QDate &d) { return !d.isValid() || d == ZeroDate; }

QString decimalText(qint64 units, int decimals)
{
    const bool negative = units < 0;
    // Negating in unsigned arithmetic gives the smallest qint64 a magnitude too.
    quint64 u = negative ? 0 - quint64(units) : quint64(units);
    int places = 4;
    if (decimals >= 0 && decimals < 4) {
        quint64 step = 1;
        for (int i = decimals; i < 4; ++i) step *= 10;
        // 12345 (1.2345) at 2 decimals: step 100, (12345 + 50) / 100 = 123, giving "1,23". At 0
        // decimals, 5000 rounds to 1.
        u = (u + step / 2) / step;   // half away from zero
        places = decimals;
    }
    // Digits from the right into a small buffer: one allocation per text.
    char buf[48];
    char *end = buf + sizeof buf, *p = end;
    // Exactly `places` low digits make the fraction; at 4 or more decimals no rounding is done.
    for (int i = 0; i < places; ++i, u /= 10) *--p = char('0' + u % 10);
    if (decimals < 0)   // as many decimals as it needs
        while (end > p && end[-1] == '0') --end;
    const bool fraction = end > p;
    if (fraction) *--p = ',';
    do *--p = char('0' + u % 10); while (u /= 10);
    // A value that rounds to zero drops its minus: −40 at 2 decimals prints "0,00".
    const bool zero = std::all_of(p, end, [](char c) { return c == '0' || c == ','; });
    if (negative && !zero) *--p = '-';
    QString s = QString::fromLatin1(p, end - p);
    // Only four places are stored, so further places are zeros.
    if (decimals > 4) s += QString(decimals - 4, QLatin1Char('0'));
    return s;
}

int DisplayFormat::decimals(ReportFieldType type) const
{
    // Amount keeps its decimals only for Decimal fields; Whole or an Integer field gives 0,
    // anything else −1.
    if (m_kind == Kind::Fixed || (m_kind == Kind::Amount && type == ReportFieldType::Decimal)) return m_decimals;
    return m_kind == Kind::Whole || type == ReportFieldType::Integer ? 0 : -1;
}

QString DisplayFormat::text(ReportFieldType type, const QVariant &value) const
{
    if (!value.isValid() || value.isNull()) return QString();
    switch (type) {
    case ReportFieldType::Integer:
        // Own, Whole and Amount print integers plainly, with no grouping. Fixed falls through: 7
        // with "%.2f" becomes 70000 units and prints "7,00".
        if (m_kind == Kind::Own || m_kind == Kind::Whole || m_kind == Kind::Amount) return QString::number(value.toLongLong());
        [[fallthrough]];
    case ReportFieldType::Decimal: {
        const qint64 units = type == ReportFieldType::Decimal ? value.toLongLong() : value.toLongLong() * 10000;
        if (m_kind == Kind::Fixed) return decimalText(units, m_decimals);
        if (m_kind == Kind::Amount) return groupedThousands(decimalText(units, m_decimals));
        if (m_kind == Kind::Whole) return decimalText(units, 0);
        // Own and Date kinds print numbers with as many decimals as they need.
        return decimalText(units, -1);
    }
    case ReportFieldType::Date: {
        const QDate d = value.toDate();
        // An invalid or zero date prints empty whatever the pattern.
        if (noDate(d)) return QString();
        return m_kind == Kind::Date ? d.toString(m_datePattern) : dateText(d);
    }
    case ReportFieldType::Bool: return value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case ReportFieldType::Binary: return QString();
    case ReportFieldType::Text: return value.toString();
    }
    // Only reached for a type value outside the enum.
    return QString();
}
