/*
 * Tests for StoredColumn, which takes SQL result cells or QVariant writes into one typed, growable
 * column and hands each row back as a QVariant. The helpers run a one-row SELECT and pass its
 * first cell to read(), so each test goes through the same path a query result takes. The tests
 * then check several behaviours: conversion by field type; sharing of repeated short texts;
 * lookups by value that skip deleted rows, through an index that must follow later writes; parsing
 * of ISO dates; and widening of number storage when a value no longer fits.
 */
#include "data/ColumnStore.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"
#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads the value of `SELECT <expression>` into the column; false when it was refused.
bool readInto(Connection &c, StoredColumn &column, const QString &expression)
{
    // The expression is pasted into the SQL as written, so each case's text must already be a
    // valid SQL literal or expression.
    Statement st(c, "SELECT " + expression);
    // The query must produce a row; the return value is read()'s verdict, not the step's.
    EXPECT_TRUE(st.step());
    return column.read(st.cell(0));
}

StoredColumn columnOf(FieldType type, int width = 0)
{
    // Every column is named "F". The width defaults to 0, which the wide-text test relies on.
    return StoredColumn(FieldInfo::stored("F", type, width));
}

// Money is held in whole units: the cases map "12.5" to 125000 and "1 234,50" to 12345000.
QVariant money(int64_t units) { return QVariant::fromValue(Money::fromUnits(units)); }

} // namespace

// Every kind of stored value a result column can hold, read as each field type.
TEST(ColumnStore, ReadsResultColumnsAsTheFieldType)
{
    // The accepted flag is what read() must return. When it is false, value is an invalid
    // QVariant, because a refused cell still leaves a row with no value.
    struct Case { FieldType type; const char *sql; QVariant value; bool accepted; };
    const Case cases[] = {
        {FieldType::Integer, "7", 7, true},
        {FieldType::Integer, "NULL", QVariant(), true},
        {FieldType::Integer, "7.0", 7, true},
        {FieldType::Integer, "2.5", QVariant(), false},
        {FieldType::Integer, "'три'", QVariant(), false},
        {FieldType::Integer, "x'07'", QVariant(), false},
        {FieldType::Counter, "2147483647", 2147483647, true},
        {FieldType::Money, "15000000000", money(15000000000), true},
        {FieldType::Money, "12.5", money(125000), true},
        {FieldType::Money, "'1 234,50'", money(12345000), true},
        {FieldType::Money, "'abc'", QVariant(), false},
        {FieldType::Date, "'2027-06-01'", QDate(2027, 6, 1), true},
        {FieldType::Date, "'2027-06-01 10:30:00'", QDate(2027, 6, 1), true},
        {FieldType::Date, "'2024-02-29'", QDate(2024, 2, 29), true},
        {FieldType::Date, "'2023-02-29'", QVariant(), false},
        {FieldType::Date, "'01.06.2027'", QVariant(), false},
        {FieldType::Date, "0", QDate(1899, 12, 30), true},   // a day count from the zero date
        {FieldType::Date, "45000", QDate(2023, 3, 15), true},
        {FieldType::Date, "45000.75", QDate(2023, 3, 15), true},   // the time of day is dropped
        {FieldType::Bool, "1", true, true},
        {FieldType::Bool, "0", false, true},
        {FieldType::Bool, "'да'", QVariant(), false},
        {FieldType::Text, "'Тверь'", QStringLiteral("Тверь"), true},
        {FieldType::Text, "''", QString(""), true},
        {FieldType::Binary, "x'00ff'", QByteArray("\x00\xff", 2), true},
    };
    // All cases share one database, but each gets a fresh column, so every column holds exactly
    // one row.
    TestDatabase db;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        StoredColumn column = columnOf(c.type, 20);
        EXPECT_EQ(readInto(db.connection, column, c.sql), c.accepted);
        // A refused read must still add its row; otherwise later rows would shift against the
        // query's rows.
        ASSERT_EQ(column.nulls.size(), 1u);
        EXPECT_EQ(column.get(0), c.value);
        // Validity is checked on its own so that a missing value cannot pass as an empty text or a
        // zero.
        EXPECT_EQ(column.get(0).isValid(), c.value.isValid());
    }
}

TEST(ColumnStore, SetThenGetGivesTheValueBack)
{
    struct Case { FieldType type; QVariant value; };
    const Case cases[] = {
        {FieldType::Integer, -42},
        {FieldType::Money, money(-10001)},
        {FieldType::Date, QDate(2027, 12, 31)},
        {FieldType::Bool, true},
        {FieldType::Text, QStringLiteral("Кирпич")},
        {FieldType::Binary, QByteArray("\x01\x02", 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        StoredColumn column = columnOf(c.type, 20);
        // pushNull appends a row with no value; set then fills it, and setting an invalid QVariant
        // empties it again.
        column.pushNull();
        EXPECT_FALSE(column.get(0).isValid());
        column.set(0, c.value);
        EXPECT_EQ(column.get(0), c.value);
        column.set(0, QVariant());
        EXPECT_FALSE(column.get(0).isValid());
    }
}

// Short texts that repeat share one copy; wide columns and mostly distinct texts do not try.
TEST(ColumnStore, RepeatedShortTextsShareOneCopy)
{
    TestDatabase db;
    // The two columns differ only in width: 20 is narrow enough to share texts, 200 is not.
    StoredColumn shortTexts = columnOf(FieldType::Text, 20), wide = columnOf(FieldType::Text, 200);
    for (StoredColumn *column : {&shortTexts, &wide})
        for (int i = 0; i < 3; ++i) readInto(db.connection, *column, "'Кирпич'");
    // Equal data pointers prove that rows 0 and 2 hold one shared buffer, not two equal copies.
    EXPECT_EQ(shortTexts.texts[0].constData(), shortTexts.texts[2].constData());
    EXPECT_NE(wide.texts[0].constData(), wide.texts[2].constData());

    // The query yields 6000 texts that all differ, "Улица 1" through "Улица 6000".
    Statement st(db.connection, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                                "SELECT 'Улица ' || i FROM n");
    StoredColumn distinct = columnOf(FieldType::Text, 20);
    while (st.step()) distinct.read(st.cell(0));
    // After enough distinct texts, the column turns sharing off and empties its lookup table, but
    // still keeps every text.
    EXPECT_FALSE(distinct.intern);
    EXPECT_TRUE(distinct.interned.empty());
    ASSERT_EQ(distinct.texts.size(), 6000u);
    EXPECT_EQ(distinct.texts[5999], "Улица 6000");
}

TEST(ColumnStore, FirstRowWithSkipsDeletedAndNoValueRows)
{
    StoredColumn numbers = columnOf(FieldType::Integer);
    for (const QVariant &v : {QVariant(5), QVariant(7), QVariant(5), QVariant(), QVariant(9)}) {
        numbers.pushNull();
        // nulls has one entry per row, so its size minus one is the row just pushed.
        numbers.set(numbers.nulls.size() - 1, v);
    }
    // One flag per row; a nonzero flag marks the row as deleted, so lookups pass over it.
    std::vector<uint8_t> deleted(5, 0);
    EXPECT_EQ(numbers.firstRowWith(5, deleted), 0);
    EXPECT_EQ(numbers.firstRowWith(8, deleted), -1);
    // The row whose value was cleared must not match 0, even if it stores a zero underneath.
    EXPECT_EQ(numbers.firstRowWith(0, deleted), -1);   // the row without a value
    deleted[0] = 1;
    EXPECT_EQ(numbers.firstRowWith(5, deleted), 2);

    StoredColumn texts = columnOf(FieldType::Text, 20);
    for (const char *t : {"Тверь", "Клин", "Тверь"}) {
        texts.pushNull();
        texts.set(texts.nulls.size() - 1, QString::fromUtf8(t));
    }
    std::vector<uint8_t> firstGone{1, 0, 0};
    EXPECT_EQ(texts.firstRowWith(QStringLiteral("Тверь"), firstGone), 2);
    // Text lookup compares exactly, so a different letter case finds nothing.
    EXPECT_EQ(texts.firstRowWith(QStringLiteral("тверь"), firstGone), -1);

    StoredColumn bytes = columnOf(FieldType::Binary);
    bytes.pushNull();
    bytes.set(0, QByteArray("Тверь"));
    // A Binary column is expected to return -1 even for a byte string equal to the stored one.
    EXPECT_EQ(bytes.firstRowWith(QByteArray("Тверь"), {0}), -1);

    StoredColumn dates = columnOf(FieldType::Date);
    dates.pushNull();
    dates.set(0, QDate(2027, 6, 1));
    // Dates are matched by their day value, so an equal QDate finds row 0.
    EXPECT_EQ(dates.firstRowWith(QDate(2027, 6, 1), {0}), 0);
}

// The key index is built by the first lookup and then follows every write, row by row.
TEST(ColumnStore, KeyIndexFollowsWrites)
{
    StoredColumn numbers = columnOf(FieldType::Integer);
    std::vector<uint8_t> deleted;
    // Appends a row and its deleted flag together, so the two vectors stay the same length.
    auto append = [&](const QVariant &v) {
        numbers.pushNull();
        deleted.push_back(0);
        numbers.set(numbers.nulls.size() - 1, v);
    };
    for (int v : {5, 7, 5, 9}) append(v);
    ASSERT_EQ(numbers.firstRowWith(5, deleted), 0);   // the index is built here
    // Each step runs its write, then checks each listed (key, expected row) pair; -1 means not
    // found.
    struct Step { const char *what; std::function<void()> write; std::vector<std::pair<int, int>> found; };
    // Trace from rows 5,7,5,9: setting row 0 to 8 makes key 5 resolve to row 2. Later, row 5 gets
    // 7 while row 1 still has it, so row 1 wins until it is deleted. Setting row 0 to 9 finds row
    // 0 ahead of row 3, so the lowest live row always wins.
    const Step steps[] = {
        {"a row changed", [&] { numbers.set(0, 8); }, {{5, 2}, {8, 0}, {7, 1}}},
        {"changed back", [&] { numbers.set(0, 5); }, {{5, 0}, {8, -1}}},
        {"a value cleared", [&] { numbers.set(0, QVariant()); }, {{5, 2}, {0, -1}}},
        {"a row appended", [&] { append(4); }, {{4, 4}, {9, 3}}},
        {"an appended row given the key of an earlier one", [&] { append(7); }, {{7, 1}}},
        {"the earlier one deleted", [&] { deleted[1] = 1; }, {{7, 5}}},
        {"the same value written again", [&] { numbers.set(5, 7); }, {{7, 5}}},
        {"a row given the key of a later one", [&] { numbers.set(0, 9); }, {{9, 0}}},
    };
    for (const Step &step : steps) {
        step.write();
        for (const auto &[key, row] : step.found)
            EXPECT_EQ(numbers.firstRowWith(key, deleted), row) << step.what << ": key " << key;
    }
}

TEST(ColumnStore, IsoDatesAsJulianDays)
{
    // A case whose date is invalid must make julianFromIso return -1.
    struct Case { const char *text; QDate date; };   // an invalid date: refused
    const Case cases[] = {
        {"2027-06-01", QDate(2027, 6, 1)},      {"1899-12-30", QDate(1899, 12, 30)},
        {"2000-02-29", QDate(2000, 2, 29)},     {"1900-02-29", QDate()},
        {"2027-13-01", QDate()},                {"2027-04-31", QDate()},
        {"2027-6-1", QDate()},                  {"2027-06-0x", QDate()},
        {"0000-01-01", QDate()},                {"2027-06-01T08:00", QDate(2027, 6, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The parser takes raw bytes and an explicit length, so the text need not end in a NUL.
        const int64_t jd = julianFromIso(reinterpret_cast<const unsigned char *>(c.text), int(strlen(c.text)));
        EXPECT_EQ(jd, c.date.isValid() ? c.date.toJulianDay() : -1);
    }
}

// Rows that share a text keep it when one of them changes; texts are told apart by
// every byte (letter case, an embedded NUL); no value, an empty text and a zero stay apart.
TEST(ColumnStore, SharedTextsStayApartFromTheirRows)
{
    TestDatabase db;
    // The clef is one character that UTF-16 stores as two code units, so a cut-off surrogate would
    // change the size checked below.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E ноты");   // a surrogate pair
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    struct Read { const char *sql; QVariant value; };
    const Read rows[] = {
        {"'Кирпич'", QStringLiteral("Кирпич")}, {"'Кирпич'", QStringLiteral("Кирпич")}, {"'кирпич'", QStringLiteral("кирпич")},
        {"''", QString("")}, {"NULL", QVariant()}, {"'0'", QStringLiteral("0")},
        {"CAST(x'610062' AS TEXT)", nul}, {"'a'", QStringLiteral("a")}, {"'𝄞 ноты'", clef},
    };
    StoredColumn column = columnOf(FieldType::Text, 20);
    for (const Read &r : rows) ASSERT_TRUE(readInto(db.connection, column, r.sql)) << r.sql;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].sql);
        EXPECT_EQ(column.get(i).isValid(), rows[i].value.isValid());
        EXPECT_EQ(column.get(i).toString(), rows[i].value.toString());
        // A size check catches a text cut short at the NUL or inside the surrogate pair, which a
        // printed comparison might hide.
        EXPECT_EQ(column.get(i).toString().size(), rows[i].value.toString().size());
    }
    // Row 0 changes while row 1 still shares "Кирпич"; row 1 must keep its text, and row 2 can
    // join it.
    column.set(0, QStringLiteral("Панель"));
    column.set(2, QStringLiteral("Кирпич"));
    // Row 3 goes from empty text to no value, and row 4 the other way, so the two states must swap
    // cleanly.
    column.set(3, QVariant());
    column.set(4, QString(""));
    const QVariantList after = {QStringLiteral("Панель"), QStringLiteral("Кирпич"), QStringLiteral("Кирпич"), QVariant(), QString("")};
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(column.get(size_t(i)), after[i]) << i;
        EXPECT_EQ(column.get(size_t(i)).isValid(), after[i].isValid()) << i;
    }
}

// Texts past the width that is shared, and many distinct ones, each read back as it was.
TEST(ColumnStore, EveryTextReadsBackAfterTheColumnStopsSharing)
{
    TestDatabase db;
    // 300 characters plus a suffix is far past any width the column would share, and the width 0
    // column below holds it.
    const QString longText = QString(300, QChar(0x44F)) + QStringLiteral(" конец");
    StoredColumn wide = columnOf(FieldType::Text, 0);
    ASSERT_TRUE(readInto(db.connection, wide, "'" + longText + "'"));
    EXPECT_EQ(wide.get(0).toString(), longText);

    Statement st(db.connection, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                                "SELECT CASE WHEN i % 3 = 0 THEN 'Дом' ELSE 'Улица ' || i END FROM n");
    StoredColumn texts = columnOf(FieldType::Text, 20);
    while (st.step()) texts.read(st.cell(0));
    ASSERT_EQ(texts.nulls.size(), 6000u);
    for (int i = 1; i <= 6000; ++i)
        ASSERT_EQ(texts.get(size_t(i - 1)).toString(), i % 3 == 0 ? QStringLiteral("Дом") : QStringLiteral("Улица %1").arg(i)) << i;
}

// Numbers are kept in four bytes while they fit; the first that does not keeps every earlier one.
TEST(ColumnStore, NumbersOfEveryWidthReadBack)
{
    TestDatabase db;
    StoredColumn numbers = columnOf(FieldType::Integer);
    // The values sit on and just past the 32-bit limits; the last is past 2^53, so a round trip
    // through a double would change it.
    const char *read[] = {"1", "0", "NULL", "-2147483648", "2147483647", "2147483648", "-9007199254740993"};
    for (const char *sql : read) ASSERT_TRUE(readInto(db.connection, numbers, sql)) << sql;
    const QVariant expected[] = {1, 0, QVariant(), qlonglong(INT32_MIN), qlonglong(INT32_MAX), 2147483648LL, -9007199254740993LL};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(numbers.get(i).isValid(), expected[i].isValid()) << i;
        // A row with no value is expected to hold 0 in nums, the same as expected[2].toLongLong().
        EXPECT_EQ(numbers.nums[i], expected[i].toLongLong()) << i;
    }

    StoredColumn money = columnOf(FieldType::Money);
    for (const char *sql : {"125000", "-10001"}) ASSERT_TRUE(readInto(db.connection, money, sql));
    // Here the too-wide value comes through set rather than read, and row 0's 125000 must survive
    // the widening.
    money.set(1, QVariant::fromValue(Money::fromUnits(15000000000)));   // past four bytes, written
    EXPECT_EQ(money.get(0), QVariant::fromValue(Money::fromUnits(125000)));
    EXPECT_EQ(money.get(1), QVariant::fromValue(Money::fromUnits(15000000000)));
    money.set(0, QVariant::fromValue(Money::fromUnits(-3)));
    EXPECT_EQ(money.get(0), QVariant::fromValue(Money::fromUnits(-3)));
}
