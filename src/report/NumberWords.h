#pragma once
#include <QDate>
#include <QString>
#include <optional>

// Numbers, amounts and dates in Russian words, as contracts write them.
// Amounts are exact: whole kopecks, never floating point.
namespace NumberWords {

enum class Gender { Masculine, Feminine };

// "сорок одна тысяча"; 0 is "ноль". The gender is that of the units (рубль: masculine).
QString number(quint64 n, Gender units = Gender::Masculine);
// "двенадцать миллионов пятьсот тысяч рублей 00 копеек"
QString money(quint64 kopecks);
// "1 марта 2027 г."
QString date(QDate d);

// A typed or stored amount as whole kopecks: "12 500 000,00", "41000", "1.5"
// (blanks between digits, a decimal comma or point; rounded half up to the kopeck).
std::optional<quint64> parseKopecks(const QString &text);

} // namespace NumberWords
