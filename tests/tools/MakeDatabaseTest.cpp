/*
 * Tests the tool that makes the program's database: an encrypted SQLite file with every schema
 * table, the column descriptions, the starter word lists and optional seeded demo data, and the
 * copy of all this onto a PostgreSQL server database. File tests read the result back through raw
 * sqlite3 calls on the Connection handle. They compare the columns with Schema::tables(), check
 * references and value ranges with counting queries, and open the file in the sqlcipher shell.
 * Server tests take a throwaway ServerDatabase, compare its row counts with a source file, and run
 * the command-line tool as a separate process.
 */
#include "data/Connection.h"
#include "data/Schema.h"
#include "data/Statement.h"
#include "platform/AppError.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "tools/DeliveredDatabase.h"
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Every row of a query, each as its columns joined by '|' (NULL as "∅").
QStringList rows(Connection &c, const QString &sql)
{
    // Goes through sqlite3 directly so every column comes back as text whatever its type; a failed
    // prepare throws with SQLite's message.
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(c.handle(), text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(c.handle()));
    QStringList out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cols;
        // NULL is marked ∅ so that it never compares equal to an empty text.
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            cols << (sqlite3_column_type(stmt, i) == SQLITE_NULL
                         ? QStringLiteral("∅")
                         : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
        out << cols.join('|');
    }
    sqlite3_finalize(stmt);
    return out;
}

qlonglong scalar(Connection &c, const QString &sql)
{
    const QStringList r = rows(c, sql);
    // -1 when the query gives no row, so a missing row never passes for a count of zero.
    return r.isEmpty() ? -1 : r.first().toLongLong();
}

void openExisting(Connection &c, const QString &path)
{
    c.open(Connection::connectionTextFor(path));
}

DemoSizes small(uint32_t seed = 1)
{
    // DemoDataHangsTogether relies on forCount(50) giving 50 sales, 50 demands and 10 clients; the
    // seed is the only thing varied.
    DemoSizes s = DemoSizes::forCount(50);
    s.seed = seed;
    return s;
}

// The tables the demo data fills; dump and CopiesTheRowsOfAFile walk them in this order.
const QStringList DemoTables = {"SprTown", "SprRaion", "SprStreet", "SprKlient", "SprSotrud",
                                "SprUE", "Firm", "BazaSale", "BazaSpros", "BazaSprosVarMest"};

QStringList dump(const QString &path)
{
    Connection c;
    openExisting(c, path);
    QStringList all;
    for (const QString &t : DemoTables)
        all << t << rows(c, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t));
    return all;
}

} // namespace

TEST(MakeDatabase, CreatesEveryTableAndColumn)
{
    TempDir dir;
    // makeDatabase must create the missing Data folder itself.
    const QString path = dir.file("Data/domlar.mde");   // the folder does not exist yet
    Delivered::makeDatabase(path);
    Connection c;
    openExisting(c, path);
    for (const TableDef &t : Schema::tables()) {
        QStringList expected;
        for (const ColumnDef &col : t.columns)
            expected << col.name;
        QStringList actual;
        for (const QString &r : rows(c, QStringLiteral("PRAGMA table_info(%1)").arg(t.name)))
            actual << r.section('|', 1, 1);
        EXPECT_EQ(actual, expected) << t.name.toStdString();
    }
    // The description catalogue is checked by its own column names as well.
    QStringList catalogue;
    for (const QString &r : rows(c, "PRAGMA table_info(ColumnDescription)"))
        catalogue << r.section('|', 1, 1);
    EXPECT_EQ(catalogue, QStringList({"TableName", "ColumnName", "Description"}));
}

TEST(MakeDatabase, HasTheAgencyRowAndReadableDescriptions)
{
    TempDir dir;
    const QString path = dir.file("domlar.mde");
    Delivered::makeDatabase(path);
    Connection c;
    openExisting(c, path);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM Firm"), 1);
    EXPECT_TRUE(rows(c, "SELECT Name FROM Firm").first().contains("Домлар"));

    // For both tables every column needs exactly one non-empty description, and a set as large as
    // the column count proves that no two columns share a text.
    for (const QString table : {"Firm", "SprKlient"}) {
        QSet<QString> texts;
        for (const ColumnDef &col : Schema::table(table)->columns) {
            const QStringList d = rows(c, QStringLiteral(
                "SELECT Description FROM ColumnDescription WHERE TableName = '%1' AND ColumnName = '%2'")
                .arg(table, col.name));
            ASSERT_EQ(d.size(), 1) << col.name.toStdString();
            EXPECT_FALSE(d.first().isEmpty());
            texts.insert(d.first());
        }
        EXPECT_EQ(texts.size(), qsizetype(Schema::table(table)->columns.size())) << "repeated description";
    }
}

TEST(MakeDatabase, FillsEveryAttributeList)
{
    TempDir dir;
    const QString path = dir.file("domlar.mde");
    Delivered::makeDatabase(path);
    Connection c;
    openExisting(c, path);
    // The number of lists is pinned, so adding or removing one shows up here.
    ASSERT_EQ(Schema::attributeLists().size(), 13u);
    for (const auto &list : Schema::attributeLists()) {
        const QStringList words = rows(c, QStringLiteral("SELECT %1 FROM %2").arg(list.column, list.table));
        // Rows come back in table order, so the words must be stored in the order starterWords
        // gives; each list has at least two words of at most 30 characters.
        EXPECT_EQ(words, Delivered::starterWords(list.table)) << list.table.toStdString();
        EXPECT_GE(words.size(), 2) << list.table.toStdString();
        for (const QString &w : words)
            EXPECT_LE(w.size(), 30);
    }
}

TEST(MakeDatabase, NeverOverwritesAFile)
{
    TempDir dir;
    const QByteArray bytes = "not a database, but somebody's file";
    // The call must throw and leave the existing bytes untouched, even when demo sizes are passed.
    const QString path = dir.write("domlar.mde", bytes);
    EXPECT_THROW(Delivered::makeDatabase(path, small()), AppError);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST(MakeDatabase, CannotBeReadWithoutThePassword)
{
    TempDir dir;
    const QString path = dir.file("domlar.mde");
    Delivered::makeDatabase(path);

    sqlite3 *db = nullptr;
    // Opened with no key, the file's pages cannot be read, so the first query reports
    // SQLITE_NOTADB instead of a table count.
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_NOTADB);
    sqlite3_close_v2(db);

    Connection c;
    // A wrong password in the connection text must throw instead of opening.
    EXPECT_THROW(c.open("Data Source=" + path + ";Jet OLEDB:Database Password=wrong"), AppError);
}

TEST(MakeDatabase, SameSeedGivesTheSameData)
{
    TempDir dir;
    // Seed 7 twice must give identical dumps and seed 8 a different one, which shows that every
    // random choice comes from the seed.
    Delivered::makeDatabase(dir.file("a.mde"), small(7));
    Delivered::makeDatabase(dir.file("b.mde"), small(7));
    Delivered::makeDatabase(dir.file("c.mde"), small(8));
    const QStringList a = dump(dir.file("a.mde"));
    EXPECT_EQ(a, dump(dir.file("b.mde")));
    EXPECT_NE(a, dump(dir.file("c.mde")));
}

TEST(MakeDatabase, DemoDataHangsTogether)
{
    TempDir dir;
    const QString path = dir.file("demo.mde");
    const DemoCounts counts = Delivered::makeDatabase(path, small());
    Connection c;
    openExisting(c, path);
    // Every count makeDatabase reports must match what the table holds.
    for (const auto &[table, n] : counts)
        EXPECT_EQ(scalar(c, "SELECT count(*) FROM " + table), n) << table.toStdString();
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM BazaSale"), 50);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM BazaSpros"), 50);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM SprKlient"), 10);
    EXPECT_GT(scalar(c, "SELECT count(*) FROM SprUE"), 100);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM SprUE WHERE Tec = 1"), 1);

    // Each query counts the rows that break a rule; all must be zero.
    const QStringList broken = {
        "SELECT count(*) FROM SprStreet s LEFT JOIN SprRaion r ON r.IDRaion = s.IDRaion "
        "WHERE r.IDRaion IS NULL OR r.IDTown <> s.IDTown",
        "SELECT count(*) FROM SprRaion r LEFT JOIN SprTown t ON t.IDTown = r.IDTown WHERE t.IDTown IS NULL",
        "SELECT count(*) FROM BazaSale b LEFT JOIN SprStreet s ON s.IDStreet = b.IDStreet "
        "WHERE s.IDStreet IS NULL OR s.IDRaion <> b.IDRaion OR s.IDTown <> b.IDTown",
        "SELECT count(*) FROM BazaSale WHERE IDKlient NOT IN (SELECT IDKlient FROM SprKlient)",
        "SELECT count(*) FROM BazaSale WHERE IDSotrud NOT IN (SELECT IDSotrud FROM SprSotrud)",
        "SELECT count(*) FROM BazaSale WHERE Level > LevelOf OR S_Jil >= S_Obsh OR S_Kuh >= S_Jil "
        "OR H_Potolok NOT BETWEEN 25000 AND 32000 OR Price <= 0 OR PriceUSD <= 0",
        "SELECT count(*) FROM BazaSale WHERE NameType NOT IN (SELECT NameType FROM SprType) "
        "OR NameWater NOT IN (SELECT NameWater FROM SprWater) "
        "OR NameBalkon NOT IN (SELECT NameBalkon FROM SprBalkon)",
        "SELECT count(*) FROM BazaSpros WHERE IDKlient NOT IN (SELECT IDKlient FROM SprKlient)",
        "SELECT count(*) FROM BazaSpros WHERE IDBazaSaleForObmen NOT IN (SELECT IDBazaSale FROM BazaSale)",
        "SELECT count(*) FROM BazaSpros WHERE LevelMin > LevelMax OR KolRoomMin > KolRoomMax "
        "OR S_ObshMin > S_ObshMax",
        "SELECT count(*) FROM BazaSprosVarMest WHERE IDBazaSpros NOT IN (SELECT IDBazaSpros FROM BazaSpros)",
        "SELECT count(*) FROM BazaSprosVarMest v LEFT JOIN SprRaion r ON r.IDRaion = v.IDRaion "
        "WHERE v.IDRaion IS NOT NULL AND (r.IDRaion IS NULL OR r.IDTown <> v.IDTown)",
        "SELECT count(*) FROM BazaSale WHERE DateReg NOT BETWEEN '2000-01-01' AND '2026-12-01' "
        "OR DogEnd1 NOT BETWEEN '2000-01-01' AND '2026-12-01'",
        "SELECT count(*) FROM SprUE WHERE UEDate > '2026-12-01' OR Dollar NOT BETWEEN 900000 AND 1000000 "
        "OR EURO NOT BETWEEN 1000000 AND 1100000",
        "SELECT count(*) FROM SprKlient WHERE length(INNKlient) NOT IN (10, 12)",
        // street names are bare: the reports' address line adds "ул." itself
        "SELECT count(*) FROM SprStreet WHERE NameStreet LIKE '%.%'",
    };
    // Every rule query must count zero; the failing SQL is printed so the broken rule is named.
    for (const QString &sql : broken)
        EXPECT_EQ(scalar(c, sql), 0) << sql.toStdString();
    // The rate history ends exactly on the last date the rules above allow.
    EXPECT_EQ(rows(c, "SELECT max(UEDate) FROM SprUE"), QStringList("2026-12-01"));
}

TEST(MakeDatabase, SomeDemandsAreExchanges)
{
    TempDir dir;
    const QString path = dir.file("demo.mde");
    // With 400 demands, the number of exchanges is expected to fall strictly between 5 and 40 and
    // the place wishes to exceed 200.
    DemoSizes sizes = DemoSizes::forCount(400);
    Delivered::makeDatabase(path, sizes);
    Connection c;
    openExisting(c, path);
    const qlonglong exchanges = scalar(c, "SELECT count(*) FROM BazaSpros WHERE IDBazaSaleForObmen IS NOT NULL");
    EXPECT_GT(exchanges, 5);
    EXPECT_LT(exchanges, 40);
    EXPECT_GT(scalar(c, "SELECT count(*) FROM BazaSprosVarMest"), 200);
}

namespace {

// What a user types into the sqlcipher shell to open the file, as the README gives it.
QByteArray shellSettings(int pageSize)
{
    // Only the page size varies, so a wrong one can be tried against the same key and settings.
    return "PRAGMA key='quebntoszhweckdylvu';\n"
           "PRAGMA cipher_page_size=" + QByteArray::number(pageSize) + ";\n"
           "PRAGMA kdf_iter=64000;\n"
           "PRAGMA cipher_use_hmac=ON;\n"
           "PRAGMA cipher_hmac_algorithm=HMAC_SHA1;\n"
           "PRAGMA cipher_kdf_algorithm=PBKDF2_HMAC_SHA1;\n";
}

// Runs a script in the sqlcipher shell; its output and errors together.
QString shell(const QString &path, const QByteArray &script)
{
    QProcess p;
    // Output and errors are merged, so "not a database" is caught whichever channel the shell
    // writes it to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), path});
    p.write(script);
    p.closeWriteChannel();
    // -1 waits without a time limit; the script ends when the closed input is read.
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAll());
}

} // namespace

// The file opens in the sqlcipher shell given the pinned settings: 4096-byte pages,
// and the integer keys indexed; a text column only in binary order, the same in every tool.
TEST(MakeDatabase, OpensInTheShellWithThePinnedSettings)
{
    // Without the shell the test fails instead of skipping.
    ASSERT_FALSE(QStandardPaths::findExecutable("sqlcipher").isEmpty()) << "needs the Debian package sqlcipher";
    TempDir dir;
    const QString path = dir.file("domlar.mde");
    Delivered::makeDatabase(path);

    // One script checks three things: the page size, the Firm name read through the key, and the
    // full set of indexes named ...Key in name order.
    EXPECT_EQ(shell(path, shellSettings(4096) + "PRAGMA page_size;\nSELECT Nam FROM Firm;\n"
                                                "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE '%Key' "
                                                "ORDER BY name;\n"),
              QStringLiteral("4096\nАН \"Домлар\"\nBazaSaleKey\nBazaSprosKey\nBazaSprosVarMestKey\n"
                             "SprKlientKey\nSprRaionKey\nSprSotrudKey\nSprStreetKey\nSprTownKey\n"));
    // The same key with 1024-byte pages is refused, so the page size is part of what opens the
    // file.
    EXPECT_TRUE(shell(path, shellSettings(1024) + "SELECT count(*) FROM Firm;\n").contains("not a database"));

    Connection c;
    openExisting(c, path);
    for (const QString &index : rows(c, "SELECT name FROM sqlite_master WHERE type = 'index'"))
        for (const QString &column : rows(c, QStringLiteral("PRAGMA index_xinfo(%1)").arg(index)))
            if (column.section('|', 5) == "1") {   // a key column: seqno|cid|name|desc|coll|key
                // A key column passes when its name starts with ID or when its collation is
                // BINARY; a text key with any other collation fails.
                EXPECT_TRUE(column.section('|', 2).startsWith("ID") || column.section('|', 4, 4) == "BINARY") << column.toStdString();
            }
}

namespace {

class MakeServerDatabase : public BothBackends {};

// Reads the first column of the first row as an integer, or -1 when there is no row, through the
// program's own Statement so that it works on the server.
qlonglong onServer(const QString &address, const QString &sql)
{
    Connection c;
    c.open(Connection::connectionTextFor(address));
    Statement s(c, sql);
    return s.step() ? s.cell(0).integer : -1;
}

} // namespace

// An empty server database gets what a new file has: the tables, the agency row, the starter words.
TEST_P(MakeServerDatabase, EmptyDatabaseGetsWhatANewFileHas)
{
    // Created Empty, so the server has no tables for makeServerDatabase to refuse.
    ServerDatabase server(ServerDatabase::Empty);
    TempDir dir;
    const QString file = dir.file("domlar.mde");
    Delivered::makeDatabase(file);
    Connection c;
    openExisting(c, file);

    // Without a file no counts are reported, and each server table must hold as many rows as the
    // new file.
    EXPECT_TRUE(Delivered::makeServerDatabase(server.address).empty());
    for (const QString table : {"Firm", "SprType", "SprBalkon", "ColumnDescription", "BazaSale"})
        EXPECT_EQ(onServer(server.address, QStringLiteral("SELECT count(*) FROM %1").arg(table)),
                  scalar(c, QStringLiteral("SELECT count(*) FROM %1").arg(table))) << table.toStdString();
}

// With a file, its rows are copied in and counted; new numbers continue after them.
TEST_P(MakeServerDatabase, CopiesTheRowsOfAFile)
{
    ServerDatabase server(ServerDatabase::Empty);
    TempDir dir;
    const QString file = dir.file("domlar.mde");
    Delivered::makeDatabase(file, small());
    Connection c;
    openExisting(c, file);

    // A table missing from the returned counts is taken as 0, which passes only when the file's
    // table is empty too.
    const DemoCounts counts = Delivered::makeServerDatabase(server.address, file);
    for (const QString &table : DemoTables) {
        const qlonglong rows = scalar(c, QStringLiteral("SELECT count(*) FROM %1").arg(table));
        EXPECT_EQ(onServer(server.address, QStringLiteral("SELECT count(*) FROM %1").arg(table)), rows) << table.toStdString();
        const auto told = std::find_if(counts.begin(), counts.end(), [&](const auto &n) { return n.first == table; });
        EXPECT_EQ(told == counts.end() ? 0 : told->second, rows) << table.toStdString();
    }
    // The price sum checks values as well as counts; ::bigint makes the server return an integer
    // that the cell reads as one.
    EXPECT_EQ(onServer(server.address, "SELECT sum(Price)::bigint FROM BazaSale"), scalar(c, "SELECT sum(Price) FROM BazaSale"));
}

// A database with the program's tables, a file that is not there, or a row the server
// refuses: nothing is made, and the server database stays as it was.
TEST_P(MakeServerDatabase, RefusesAndLeavesTheDatabaseAsItWas)
{
    // A database that has the tables: the call must throw with the Russian text saying they
    // already exist.
    ServerDatabase made;
    try {
        Delivered::makeServerDatabase(made.address);
        ADD_FAILURE() << "a database with the tables was changed";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.text().contains("уже есть таблицы программы")) << e.text().toStdString();
    }

    ServerDatabase empty(ServerDatabase::Empty);
    TempDir dir;
    // A file that does not exist must throw too.
    EXPECT_THROW(Delivered::makeServerDatabase(empty.address, dir.file("none.mde")), AppError);
    const QString file = dir.file("domlar.mde");
    Delivered::makeDatabase(file, small());
    {
        Connection c;
        openExisting(c, file);
        // One sale with a date the server cannot take makes the copy fail partway through.
        c.execute("UPDATE BazaSale SET DateReg = 'не дата' WHERE rowid = 7");
    }
    EXPECT_THROW(Delivered::makeServerDatabase(empty.address, file), AppError);
    // No table remains in public after the failed copy, so creating the tables and copying the
    // rows are undone together.
    EXPECT_EQ(onServer(empty.address, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), 0);
}

// The tool run as a user runs it: the server's tables and a file's rows, or a Russian
// reason and a failure code for options that do not go together.
TEST_P(MakeServerDatabase, CommandLine)
{
    ServerDatabase server(ServerDatabase::Empty);
    TempDir dir;
    const QString file = dir.file("domlar.mde");
    Delivered::makeDatabase(file, small());
    // Each case gives the arguments, the exit code and a piece of text expected in stdout and
    // stderr together.
    struct Case { QStringList arguments; int code; QString says; };
    const Case cases[] = {
        {{"--from", file}, 1, "Параметр --from используется только вместе с --server."},
        {{"--server", server.address, "--demo", "5"}, 1, "Параметр --demo не используется с --server"},
        {{"--server", server.address, file}, 1, "С параметром --server путь к файлу не указывается"},
        {{"--server", "Data/domlar.mde"}, 1, "не является адресом сервера базы данных"},
        {{"--server", server.address, "--from", file}, 0, "  BazaSale          : 50"},
        {{"--server", server.address}, 1, "уже есть таблицы программы"},
    };
    // The cases share one server database in order: the successful --from copy fills it, so the
    // last case finds the tables and is refused.
    for (const Case &c : cases) {
        QProcess tool;
        tool.start(QStringLiteral(MAKEDB_EXECUTABLE), c.arguments);
        // A run has 60 seconds; a hang fails the test instead of blocking it.
        ASSERT_TRUE(tool.waitForFinished(60000));
        const QString said = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), c.code) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
    }
}

// Instantiated only with Server, so BothBackends::SetUp skips or fails the whole suite when no
// server runs.
INSTANTIATE_TEST_SUITE_P(Server, MakeServerDatabase, testing::Values(Backend::Server), backendName);
