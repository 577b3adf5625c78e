/*
 * Builds SQL that finds demands for a starting offer, or offers for a starting demand, from a
 * fixed condition fragment per ticked criterion. matchSql appends the ticked fragments to the base
 * query, and bindMatchParams fills each named parameter from the starting row's field of the same
 * name. nearSql adds the rows that fail exactly one ticked criterion, with a Miss column saying
 * which criterion and by how much. That text is built entirely inside SQL expressions.
 */
#include "search/MatchQuery.h"
#include "data/Dataset.h"
#include "data/Query.h"
#include <QStringList>

namespace {

// criteria is indexed like ComparedFields and criterionTitles, so one index names the same
// criterion in all three.
struct Fragments {
    const char *base;
    std::array<const char *, CriterionCount> criteria;
};

// Demand rows hold ranges, which are compared with the starting offer's values passed as
// parameters.
constexpr Fragments DemandFragments{
    "SELECT * FROM BazaSpros WHERE (NameType=:NameType)",
    {" and ((LevelMin<=:Level) and (LevelMax>=:Level))",
     " and ((KolRoomMin<=:KolRoom) and (KolRoomMax>=:KolRoom))",
     " and ((S_ObshMin<=:S_Obsh) and (S_ObshMax>=:S_Obsh))",
     " and (S_JilMin<=:S_Jil)",
     " and (S_KuhMin<=:S_Kuh)",
     " and (H_PotolokMin<=:H_Potolok)"}};

// Offer rows hold values, which are compared with the starting demand's bounds passed as
// parameters.
constexpr Fragments OfferFragments{
    "SELECT * FROM BazaSale WHERE (NameType=:NameType)",
    {" and ((Level>=:LevelMin) and (Level<=:LevelMax))",
     " and ((KolRoom>=:KolRoomMin) and (KolRoom<=:KolRoomMax))",
     " and ((S_Obsh>=:S_ObshMin) and (S_Obsh<=:S_ObshMax))",
     " and (S_Jil>=:S_JilMin)",
     " and (S_Kuh>=:S_KuhMin)",
     " and (H_Potolok>=:H_PotolokMin)"}};

// What a criterion compares: the offer's value and the demand's bounds (hi empty: a lower bound only).
struct Compared { const char *value, *lo, *hi; bool money; };
constexpr std::array<Compared, CriterionCount> ComparedFields{{
    {"Level", "LevelMin", "LevelMax", false},
    {"KolRoom", "KolRoomMin", "KolRoomMax", false},
    {"S_Obsh", "S_ObshMin", "S_ObshMax", true},
    {"S_Jil", "S_JilMin", nullptr, true},
    {"S_Kuh", "S_KuhMin", nullptr, true},
    {"H_Potolok", "H_PotolokMin", nullptr, true},
}};

// The SQL below runs unchanged on the file and on a database server: no printf or
// char(), and conditions become numbers only through CASE.

// A whole number 0..999 with leading zeros ("007").
QString threeDigits(const QString &n)
{
    // For example, 7 gives '00' || '7', which is "007", and 45 gives "045".
    return "CASE WHEN " + n + " < 10 THEN '00' WHEN " + n + " < 100 THEN '0' ELSE '' END || CAST(" + n + " AS TEXT)";
}

// A whole number of at most 15 digits, thousands apart by a no-break space ("1 234 567").
QString grouped(const QString &n)
{
    QString cases = "CASE WHEN " + n + " < 1000 THEN CAST(" + n + " AS TEXT)";
    qint64 unit = 1000;
    // Each pass adds the branch for numbers with that many groups, where unit is 1000 to the power
    // of groups minus one. For 1234567 the branch for three groups applies: 1234567 / 1000000
    // gives "1", then threeDigits of 234 and of 567 follow, separated by no-break spaces.
    for (int groups = 2; groups <= 5; ++groups, unit *= 1000) {
        QString text = "CAST(" + n + " / " + QString::number(unit) + " AS TEXT)";
        for (qint64 u = unit / 1000; u >= 1; u /= 1000)
            text += QStringLiteral(" || '\u00A0' || ") + threeDigits("(" + n + " / " + QString::number(u) + " % 1000)");
        // The five-group case becomes the ELSE branch, which covers numbers up to 15 digits.
        cases += groups < 5 ? " WHEN " + n + " < " + QString::number(unit * 1000) + " THEN " + text : " ELSE " + text;
    }
    return cases + " END";
}

// Money (ten-thousandths) as the grid shows it: two decimals rounded half to even, a decimal
// comma, thousands grouped ("1 234 567,50"); exact, never through a double.
QString moneyText(const QString &value)
{
    const QString a = "abs(" + value + ")";
    // A remainder above 50 rounds up; a remainder of exactly 50 rounds up only when the last kept
    // digit is odd. So 12345150 becomes 123452 cents, "1 234,52", and 12345050 stays at 123450, "1
    // 234,50".
    const QString up = "CASE WHEN " + a + " % 100 > 50 OR (" + a + " % 100 = 50 AND " + a + " / 100 % 2 = 1) THEN 1 ELSE 0 END";
    const QString cents = "(" + a + " / 100 + " + up + ")";
    const QString hundredths = "(" + cents + " % 100)";
    // The sign is written separately and the digits come from the absolute value, so a negative
    // amount is grouped like a positive one.
    return "CASE WHEN " + value + " < 0 THEN '-' ELSE '' END || " + grouped(cents + " / 100") + " || ',' || "
           + "CASE WHEN " + hundredths + " < 10 THEN '0' ELSE '' END || CAST(" + hundredths + " AS TEXT)";
}

// A field as text in SQL: the starting request's as its parameter, the found row's as its column.
QString shown(const char *field, bool money, bool fromStart)
{
    // A parameter name refers to the starting row's value and a bare column to the found row's
    // value; NULL is shown as a fixed word.
    const QString name = fromStart ? QLatin1Char(':') + QLatin1String(field) : QLatin1String(field);
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 'нет' ELSE %2 END")
        .arg(name, money ? moneyText(name) : QStringLiteral("CAST(%1 AS TEXT)").arg(name));
}

QString missText(MatchDirection direction, int criterion)
{
    const Compared &c = ComparedFields[size_t(criterion)];
    // When the start is an offer, its value comes from a parameter and the bounds come from the
    // found demand's columns. When the start is a demand, it is the other way round.
    const bool offerIsStart = direction == MatchDirection::DemandsForOffer;
    QString bounds = c.hi ? shown(c.lo, c.money, !offerIsStart) + QStringLiteral(" || '–' || ") + shown(c.hi, c.money, !offerIsStart)
                          : QStringLiteral("'от ' || ") + shown(c.lo, c.money, !offerIsStart);
    return QStringLiteral("'%1: ' || %2 || ', нужно ' || %3")
        .arg(criterionTitles()[size_t(criterion)], shown(c.value, c.money, offerIsStart), bounds);
}

// 1 when the fragment fails, a missing value included; else 0.
QString failed(const char *fragment)
{
    // The leading " and " is five characters long. A comparison with NULL is not true, so the CASE
    // falls to ELSE and a missing value counts as a failure.
    return QStringLiteral("(CASE WHEN %1 THEN 0 ELSE 1 END)").arg(QLatin1String(fragment).mid(5));   // without " and "
}

enum class ParamKind { Text, Whole, Decimal };

ParamKind kindOf(const QString &name)
{
    if (name == QLatin1String("NameType")) return ParamKind::Text;
    // Fields named S_ and H_ are bound with asMoney, every other numeric field as a whole number.
    if (name.startsWith(QLatin1String("S_")) || name.startsWith(QLatin1String("H_"))) return ParamKind::Decimal;
    return ParamKind::Whole;   // Level…, KolRoom…
}

} // namespace

const std::array<QString, CriterionCount> &criterionTitles()
{
    static const std::array<QString, CriterionCount> titles{
        QStringLiteral("Этаж"), QStringLiteral("Количество комнат"), QStringLiteral("Площадь (Общая)"),
        QStringLiteral("Площадь (Жилая)"), QStringLiteral("Площадь (Кухни)"), QStringLiteral("Высота потолков")};
    return titles;
}

QString matchSql(MatchDirection direction, const Criteria &ticked)
{
    const Fragments &f = direction == MatchDirection::DemandsForOffer ? DemandFragments : OfferFragments;
    QString sql = QString::fromLatin1(f.base);
    for (int i = 0; i < CriterionCount; ++i)
        if (ticked[size_t(i)]) sql += QLatin1String(f.criteria[size_t(i)]);
    return sql;
}

void bindMatchParams(SqlText &sql, Dataset &start)
{
    // Each parameter is bound from the starting row's field of the same name.
    for (const QString &name : sql.paramNames()) {
        const Field field = start.fieldByName(name);
        switch (kindOf(name)) {
        case ParamKind::Text: sql.setParam(name, field.asString()); break;
        case ParamKind::Whole: sql.setParam(name, QVariant::fromValue<qlonglong>(field.asInteger())); break;
        case ParamKind::Decimal: sql.setParam(name, QVariant::fromValue(field.asMoney())); break;
        }
    }
}

QString nearSql(MatchDirection direction, const Criteria &ticked)
{
    const Fragments &f = direction == MatchDirection::DemandsForOffer ? DemandFragments : OfferFragments;
    // Exact matches get an empty Miss, so both halves of the UNION have the same columns.
    const QString exact = matchSql(direction, ticked).replace(QLatin1String("SELECT * "), QLatin1String("SELECT *, '' AS Miss "));
    QStringList fails, texts;
    for (int i = 0; i < CriterionCount; ++i) {
        if (!ticked[size_t(i)]) continue;
        fails << failed(f.criteria[size_t(i)]);
        // The CASE picks the text of whichever ticked criterion failed.
        texts << QStringLiteral("WHEN %1 = 1 THEN %2").arg(fails.last(), missText(direction, i));
    }
    // With no criterion ticked, no row can miss, so the near query is the exact one.
    if (fails.isEmpty()) return exact;
    const QString base = QString::fromLatin1(f.base);
    // The FROM clause is reused from the base query, so the NameType condition still holds. A
    // failure sum of exactly 1 keeps the rows that miss one criterion; exact rows sum to 0, so no
    // row appears twice.
    return exact + QStringLiteral(" UNION ALL SELECT *, CASE %1 END AS Miss FROM %2 AND (%3 = 1)")
                       .arg(texts.join(' '), base.mid(base.indexOf(QLatin1String("FROM ")) + 5), fails.join(QLatin1String(" + ")));
}
