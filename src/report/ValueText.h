#pragma once
#include "report/ReportSource.h"
#include <QString>
#include <QDate>
#include <QVariant>

// A box's display format: "%2.2f" (fixed decimals), "%d" (whole number), or a
// date pattern such as "dd.MM.yyyy". Values print with the program's decimal
// comma and no grouping (but in flowing text, see amounts()); a zero date prints empty.
class DisplayFormat {
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString &format);
    // The form of the words of a flowing text: amounts as the program shows money
    // ("1 234 567,00", the thousands parted by no-break spaces), the rest in their own form.
    static DisplayFormat amounts();

    QString text(ReportFieldType type, const QVariant &value) const;
    // The decimals a number of that type prints with; -1: as many as it needs.
    int decimals(ReportFieldType type) const;

private:
    enum class Kind { Own, Fixed, Whole, Date, Amount } m_kind = Kind::Own;
    int m_decimals = 0;
    QString m_datePattern;
};

// An invalid date or the zero date, which the program stores for "no date".
bool noDate(const QDate &d);

// Text of a decimal number given as ten-thousandths: "decimals" fixed places
// (rounded half away from zero), or -1 for as many as it needs.
QString decimalText(qint64 units, int decimals);
