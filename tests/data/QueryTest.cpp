/*
 * Tests Query and Command against both backends. They cover the max-plus-one key rule, typed
 * parameters and results, typing of expression columns, and repeated or quoted parameter names.
 * They also check the Russian error text for a missing table. Each backend test builds its own
 * TestDatabase, and results are read with first/next/eof or last and fieldByName.
 */
#include "support/TestDatabase.h"
#include "data/Money.h"
#include "data/Query.h"
#include "platform/AppError.h"
#include <gtest/gtest.h>

namespace {

// On an empty table Max gives NULL, and the tests expect 1 from this helper there, so that NULL
// field must read as 0.
int maxPlusOne(Connection &c, const QString &table, const QString &key)
{
    Query q(c, QStringLiteral("SELECT Max(%1) as Max%1 FROM %2").arg(key, table));
    q.open();
    // The field is found by the alias built in the SQL, "Max" followed by the key name.
    return q.fieldByName("Max" + key).asInteger() + 1;
}

} // namespace

class QueryOn : public BothBackends {};
DOMLAR_ON_BOTH_BACKENDS(QueryOn);

// The eight new-key queries: 1 on an empty table, the highest key + 1 after,
// and the same key again once the highest row is deleted.
TEST_P(QueryOn, MaxPlusOneRule)
{
    TestDatabase db(GetParam());
    const QList<QPair<QString, QString>> keys = {
        {"BazaSale", "IDBazaSale"}, {"BazaSpros", "IDBazaSpros"},
        {"BazaSprosVarMest", "IDBazaSprosVarMest"}, {"SprTown", "IDTown"}, {"SprRaion", "IDRaion"},
        {"SprStreet", "IDStreet"}, {"SprKlient", "IDKlient"}, {"SprSotrud", "IDSotrud"},
    };
    for (const auto &[table, key] : keys) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(maxPlusOne(db.connection, table, key), 1);
        // Only the key column is given, so 3 and 7 are the only keys; after 7 is deleted the
        // highest is 3 and the next key is 4.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (3), (7)").arg(table, key));
        EXPECT_EQ(maxPlusOne(db.connection, table, key), 8);
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2=7").arg(table, key));
        EXPECT_EQ(maxPlusOne(db.connection, table, key), 4);
    }
}

TEST_P(QueryOn, ExistenceCheckAndTypedResults)
{
    TestDatabase db(GetParam());
    Command ins(db.connection, "INSERT INTO BazaSale (IDBazaSale, NameType, Price, DateReg, Lift) "
                               "VALUES (:ID, :NameType, :Price, :DateReg, :Lift)");
    ins.setParam("ID", 5);
    ins.setParam("NameType", QStringLiteral("Квартира"));
    ins.setParam("Price", QVariant::fromValue(*Money::parse("1234567.8901")));
    ins.setParam("DateReg", QDate(2006, 1, 9));
    ins.setParam("Lift", true);
    // execute returns the number of rows the statement changed, one here.
    EXPECT_EQ(ins.execute(), 1);

    Query q(db.connection, "SELECT * FROM BazaSale WHERE IDBazaSale=" + QString::number(5));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("Price").asMoney().toString(), "1234567.8901");
    EXPECT_EQ(q.fieldByName("DateReg").asDate(), QDate(2006, 1, 9));
    EXPECT_TRUE(q.fieldByName("Lift").asBool());
    EXPECT_TRUE(q.fieldByName("KolRoom").isNull());
    // The declared width of the text column comes through on the query's field info.
    EXPECT_EQ(q.fieldByName("NameType").info().width, 30);

    Query none(db.connection, "SELECT * FROM BazaSale WHERE IDBazaSale=" + QString::number(6));
    none.open();
    EXPECT_TRUE(none.isEmpty());
    EXPECT_THROW(none.edit(), AppError);   // query results are read-only
}

// A column without a declared type takes the type of its first value that is
// not NULL, so a text after leading NULLs is read as text, not refused as a number.
TEST_P(QueryOn, ExpressionColumnTypedByItsFirstValue)
{
    struct Case { const char *values; FieldType type; QVariant last; };
    const Case cases[] = {
        {"NULL, NULL, 'Тверь'", FieldType::Text, QStringLiteral("Тверь")},
        {"NULL, 2.5", FieldType::Money, QVariant::fromValue(*Money::parse("2.5"))},
        {"7, 8", FieldType::Integer, 8},
        {"NULL, NULL", FieldType::Integer, QVariant()},
    };
    TestDatabase db(GetParam());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.values);
        const QString values = QString::fromUtf8(c.values);
        // For "NULL, 2.5" this builds "SELECT NULL AS X UNION ALL SELECT 2.5 AS X", one row per
        // listed value.
        Query q(db.connection, "SELECT " + values.split(", ").join(" AS X UNION ALL SELECT ") + " AS X");
        q.open();
        EXPECT_EQ(q.fieldByName("X").info().type, c.type);
        // The first row is NULL exactly when the value list starts with NULL.
        EXPECT_EQ(q.fieldByName("X").isNull(), values.startsWith("NULL"));
        q.last();
        EXPECT_EQ(q.fieldByName("X").value(), c.last);
    }
}

// The search texts: a parameter name used twice gets one value at both places,
// money compares exactly, and text compares without regard to Cyrillic letter case.
TEST_P(QueryOn, RepeatedParametersAndCaseInsensitiveText)
{
    TestDatabase db(GetParam());
    db.exec("INSERT INTO BazaSpros (IDBazaSpros, NameType, LevelMin, LevelMax, S_KuhMin) VALUES "
            "(1, 'Квартира', 5, 5, 0), (2, 'КВАРТИРА', 1, 4, 80000), (3, 'Дом', 1, 9, 0), (4, 'квартира', 2, 9, NULL)");
    Query q(db.connection, "SELECT * FROM BazaSpros WHERE (NameType=:NameType)"
                           " and ((LevelMin<=:Level) and (LevelMax>=:Level)) and (S_KuhMin<=:S_Kuh)");
    // Each name is listed once, in order of first appearance, although :Level appears twice.
    EXPECT_EQ(q.paramNames(), QStringList({"NameType", "Level", "S_Kuh"}));
    q.setParam("NameType", QStringLiteral("квартира"));
    q.setParam("Level", 5);
    q.setParam("S_Kuh", QVariant::fromValue(*Money::parse("8")));
    q.open();
    QList<int> found;
    for (q.first(); !q.eof(); q.next()) found << q.fieldByName("IDBazaSpros").asInteger();
    EXPECT_EQ(found, QList<int>({1}));   // 2: floor 5 outside 1..4; 4: no kitchen bound; 3: another type

    // The parameters are changed on the closed query and take effect at the next open.
    q.close();
    q.setParam("S_Kuh", QVariant::fromValue(*Money::parse("8.0001")));
    q.setParam("Level", 3);
    // With Level 3, row 1 drops out (its LevelMin is 5), row 3 has another type and row 4 still
    // has no kitchen bound, which leaves row 2.
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("IDBazaSpros").asInteger(), 2);
    // A name that is not among the parameters of the text is refused.
    EXPECT_THROW(q.setParam("Nope", 1), AppError);
}

TEST_P(QueryOn, ParameterNamesSkipQuotedText)
{
    SqlText t;
    // The text in single quotes and in double quotes is skipped, so neither :NotParam nor :x
    // counts as a parameter.
    t.setSql("SELECT * FROM BazaSale WHERE info=':NotParam' and NameType=:NameType and Home=\":x\"");
    EXPECT_EQ(t.paramNames(), QStringList({"NameType"}));
}

TEST_P(QueryOn, ErrorsCarryRussianText)
{
    TestDatabase db(GetParam());
    Query q(db.connection, "SELECT * FROM NoSuchTable");
    try {
        q.open();
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("В базе данных нет таблицы «NoSuchTable»."))) << e.text().toStdString();
    }
    // An open that fails leaves the query inactive.
    EXPECT_FALSE(q.active());
}
