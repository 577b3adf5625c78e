/*
 * Checks that copyDatabase moves a file's contents to either backend and back without losing or
 * changing any value. fillEveryKind seeds a file with edge values of every stored kind. contents
 * renders every row as one text, so two databases can be compared in a single equality. stored
 * reads back single values to check how the target holds them. The tests cover a round trip with
 * progress reports, the target's own column types, and a refused row that must leave the target
 * untouched.
 */
#include "data/CopyDatabase.h"
#include "data/Money.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Statement.h"
#include "platform/AppError.h"
#include "support/TestDatabase.h"
#include <gtest/gtest.h>

namespace {

// Stored as DateReg and expected back unchanged as a date, not as a number or text.
const QDate ZeroDate(1899, 12, 30);
// The explicit length of 16 keeps the bytes after the embedded zero bytes, which a plain C string
// would cut off.
const QByteArray Picture("\x89PNG\r\n\x1a\n\0\0\xff\xfe end", 16);

// Every value of every copied table, in stored order, as text that tells the kinds apart.
// A server's column descriptions have no rowid: they come in the order stored.
std::string contents(Connection &c)
{
    // The tables come in schema order with the description table last, so both sides of a
    // comparison list rows in the same sequence.
    QStringList names;
    for (const TableDef &t : Schema::tables()) names << t.name;
    names << Schema::DescriptionTable;
    QStringList lines;
    for (const QString &table : names) {
        // A file is always read in rowid order; on a server only tables the schema defines are,
        // and the description table is read as stored.
        const bool ordered = !c.isServer() || Schema::table(table);
        Statement all(c, QStringLiteral("SELECT * FROM %1%2").arg(table, ordered ? " ORDER BY rowid" : ""));
        while (all.step()) {
            QStringList row{table};
            for (int i = 0; i < all.columnCount(); ++i) {
                const Cell v = all.cell(i);
                // Each value gets a kind prefix, so integer 1 ("i1") and text "1" ("t1") differ,
                // and NULL differs from an empty text ("t").
                switch (v.kind) {
                case Cell::Null: row << "NULL"; break;
                case Cell::Integer: row << "i" + QString::number(v.integer); break;
                // Seventeen significant digits print any double so that it reads back exactly, so
                // a changed low bit shows up.
                case Cell::Real: row << "r" + QString::number(v.real, 'g', 17); break;
                case Cell::Text: row << "t" + QString::fromUtf8(v.bytes, v.size); break;
                case Cell::Blob: row << "b" + QByteArray(v.bytes, v.size).toHex(); break;
                // A day is printed as its integer with its own prefix, so it never matches an
                // integer cell holding the same number.
                case Cell::Day: row << "d" + QString::number(v.integer); break;
                }
            }
            // Joining on '|' prefixed by the table name puts each row on one line, and a mismatch
            // names the table it is in.
            lines << row.join('|');
        }
    }
    return lines.join('\n').toStdString();
}

// Binds each map entry as a named parameter. QVariantMap iterates in key order, which does not
// matter for named binding.
void insert(Connection &c, const QString &sql, const QVariantMap &values)
{
    Command command(c, sql);
    for (auto it = values.begin(); it != values.end(); ++it) command.setParam(it.key(), it.value());
    command.execute();
}

// A file with every kind of value the program stores, edge values included.
void fillEveryKind(Connection &c)
{
    // Row 3 holds the extreme values: money at 1, the largest int64 and -1 units, true and false
    // flags, the smallest int, the latest day and a text with quotes, line breaks, a tab,
    // backslashes and a carriage return.
    const QString sale = "INSERT INTO BazaSale (IDBazaSale, DateReg, NameType, Price, PriceUSD, PriceEUR, Lift, "
                         "Musoroprovod, info, KolRoom, DogEnd1) VALUES (:Id, :DateReg, :NameType, :Price, :PriceUSD, "
                         ":PriceEUR, :Lift, :Musoroprovod, :info, :KolRoom, :DogEnd1)";
    insert(c, sale, {{"Id", 3}, {"DateReg", ZeroDate}, {"NameType", "Ёлка ёж"},
                     {"Price", QVariant::fromValue(Money::fromUnits(1))},
                     {"PriceUSD", QVariant::fromValue(Money::fromUnits(std::numeric_limits<int64_t>::max()))},
                     {"PriceEUR", QVariant::fromValue(Money::fromUnits(-1))}, {"Lift", true}, {"Musoroprovod", false},
                     {"info", "«ЖК» 'x' \"y\"\nвторая\tстрока \\ \\N\r"}, {"KolRoom", std::numeric_limits<int>::min()}, {"DogEnd1", QDate(9999, 12, 31)}});
    // Row 1 is added after row 3, so rowid order differs from key order. Its info is an empty text
    // while its other columns stay NULL, which keeps the two apart.
    insert(c, "INSERT INTO BazaSale (IDBazaSale, info) VALUES (1, '')", {});   // everything else empty
    insert(c, "INSERT INTO DopDocSale (IDBazaSale, NameDopDoc, DateDopDoc, DataDopDoc) VALUES (3, :Name, :Day, :Data)",
           {{"Name", "план.png"}, {"Day", QDate(2026, 2, 28)}, {"Data", Picture}});
    // An empty blob, which has to stay distinct from a NULL DataDopDoc after the copy.
    insert(c, "INSERT INTO DopDocSale (IDBazaSale, NameDopDoc, DataDopDoc) VALUES (3, 'пусто', :Data)",
           {{"Data", QByteArray("")}});
    // Firm keys 7 then 2, out of order. The next key the target hands out must follow the largest
    // one, 7, not the last one inserted.
    insert(c, "INSERT INTO Firm (IDFirm, Name) VALUES (7, :Name)", {{"Name", "АН «Домлар»"}});
    insert(c, "INSERT INTO Firm (IDFirm, Name) VALUES (2, 'Вторая')", {});
    // IDUE is left to the database, so the copied key has to carry numbering on the target as
    // well.
    insert(c, "INSERT INTO SprUE (UEDate, Dollar, EURO, Tec) VALUES (:Day, :Dollar, :Euro, 1)",
           {{"Day", QDate(2026, 12, 13)}, {"Dollar", QVariant::fromValue(Money::fromUnits(985012))},
            {"Euro", QVariant::fromValue(Money::fromUnits(1005000))}});
    insert(c, "INSERT INTO SprType (NameType) VALUES ('ёлочный')", {});
    // A description row with a NULL Description, which must come back as NULL and not as an empty
    // text.
    insert(c, "INSERT INTO ColumnDescription (TableName, ColumnName, Description) VALUES ('Свое', 'Поле', NULL)", {});
}

// Returns the first column of the first row, or an invalid QVariant when the query yields no rows.
QVariant stored(Connection &c, const QString &sql)
{
    Query q(c, sql);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// Each test below runs once per backend that GetParam supplies to TestDatabase.
class CopyDatabase : public BothBackends {};

} // namespace

// The file copied to the other database and back to a new file holds the same values, kind for kind.
TEST_P(CopyDatabase, FileThereAndBackIsExact)
{
    // The copy goes file to middle backend to a fresh file, so anything the middle store alters
    // shows up in the final comparison.
    TestDatabase original;
    fillEveryKind(original.connection);
    TestDatabase middle(GetParam());
    // The middle database's own row 99 must be gone after the copy, or the round trip would bring
    // it back.
    middle.exec("INSERT INTO BazaSale (IDBazaSale) VALUES (99)");   // replaced by the copy
    TestDatabase back;

    // Starting at -1 lets the first report pass the non-decreasing check even when it reports 0
    // done.
    long long lastDone = -1, lastTotal = -1;
    copyDatabase(original.connection, middle.connection, [&](long long done, long long total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    // The copy back is made without a progress callback, which copyDatabase must accept.
    copyDatabase(middle.connection, back.connection);

    // Comparing the rendered contents checks values, kinds and row order in all copied tables at
    // once.
    EXPECT_EQ(contents(back.connection), contents(original.connection));
    // The total of all copied rows. fillEveryKind alone adds nine: two sales, two documents, two
    // firms, one rate, one type and one description.
    const auto rows = stored(original.connection, "SELECT (SELECT count(*) FROM BazaSale) + (SELECT count(*) FROM DopDocSale)"
                                                  " + (SELECT count(*) FROM Firm) + (SELECT count(*) FROM SprUE)"
                                                  " + (SELECT count(*) FROM SprType) + (SELECT count(*) FROM ColumnDescription)");
    // The last report must show every row done and the same total, so progress ends at total out
    // of total.
    EXPECT_EQ(lastDone, rows.toLongLong());
    EXPECT_EQ(lastTotal, rows.toLongLong());
}

// What the middle database holds is the program's own values, not texts that merely come back the same.
TEST_P(CopyDatabase, ValuesAreStoredInTheTargetsTypes)
{
    TestDatabase original;
    fillEveryKind(original.connection);
    // Rewrites the rate as the real 100.5. The test expects 1005000 units back, so the copy turns
    // the fraction into whole units at 10000 per one.
    original.exec("UPDATE SprUE SET EURO = 100.5");   // an amount a tool stored as a fraction
    TestDatabase target(GetParam());
    copyDatabase(original.connection, target.connection);
    Connection &c = target.connection;

    // Only rows 3 and 1 arrive, because the target here is fresh.
    EXPECT_EQ(stored(c, "SELECT count(*) FROM BazaSale").toInt(), 2);
    EXPECT_EQ(stored(c, "SELECT Price FROM BazaSale WHERE IDBazaSale = 3").value<Money>().units(), 1);
    EXPECT_EQ(stored(c, "SELECT PriceUSD FROM BazaSale WHERE IDBazaSale = 3").value<Money>().units(),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(stored(c, "SELECT DateReg FROM BazaSale WHERE IDBazaSale = 3").toDate(), ZeroDate);
    EXPECT_EQ(stored(c, "SELECT EURO FROM SprUE").value<Money>().units(), 1005000);
    EXPECT_EQ(stored(c, "SELECT count(*) FROM BazaSale WHERE Lift AND NOT Musoroprovod").toInt(), 1);
    // An upper-case pattern finds 'Ёлка ёж', so the target compares this text without regard to
    // case, Cyrillic Ё included.
    EXPECT_EQ(stored(c, "SELECT count(*) FROM BazaSale WHERE NameType = 'ЁЛКА ЁЖ'").toInt(), 1);
    EXPECT_EQ(stored(c, "SELECT DataDopDoc FROM DopDocSale WHERE NameDopDoc = 'план.png'").toByteArray(), Picture);
    // Row 3 was inserted before row 1, so the target keeps insertion order rather than key order.
    EXPECT_EQ(stored(c, "SELECT IDBazaSale FROM BazaSale ORDER BY rowid").toInt(), 3);   // the order the rows were added in
    EXPECT_TRUE(stored(c, "SELECT Description FROM ColumnDescription WHERE TableName = 'Свое'").isNull());

    // New agency rows and rates take numbers after the copied ones.
    c.execute("INSERT INTO Firm (Name) VALUES ('Новая')");
    // The next automatic Firm key is 8, one past the largest copied key 7, even though 2 was
    // inserted last.
    EXPECT_EQ(stored(c, "SELECT IDFirm FROM Firm WHERE Name = 'Новая'").toInt(), 8);
    c.execute("INSERT INTO SprUE (UEDate) VALUES ('2026-12-14')");
    // The copied rate took IDUE 1, so the next rate gets 2.
    EXPECT_EQ(stored(c, "SELECT max(IDUE) FROM SprUE").toInt(), 2);
}

// A row the target refuses stops the copy, and the target keeps all it had.
TEST_P(CopyDatabase, RefusedRowLeavesTargetAsItWas)
{
    TestDatabase original;
    fillEveryKind(original.connection);
    // A second 'ёлочный' type, which the unique index below makes the target refuse partway
    // through the copy.
    original.exec("INSERT INTO SprType (NameType) VALUES ('ёлочный')");
    TestDatabase target(GetParam());
    target.exec("CREATE UNIQUE INDEX SprTypeWord ON SprType (NameType)");
    // A row of the target's own. It must survive the failed copy, so the copy may not keep its
    // clearing of the tables.
    target.exec("INSERT INTO BazaSale (IDBazaSale) VALUES (99)");
    const std::string before = contents(target.connection);

    EXPECT_THROW(copyDatabase(original.connection, target.connection), AppError);
    // The whole target, row 99 included, reads exactly as before the copy started.
    EXPECT_EQ(contents(target.connection), before);
}

DOMLAR_ON_BOTH_BACKENDS(CopyDatabase);
