/*
 * Checks how TDMDomlar finds, opens and prepares the program's database when it is created.
 * ProgramFolder builds a temporary program folder with a Data folder, collects the status texts
 * the module reports and scripts the user's answers when no database is found. Tests cover the
 * default domlar.mde, a Data.ini path in any letter case or in cp1251, asking for and remembering
 * a file, giving up, damaged, busy and read-only files, and indexes added at open. Others check
 * that the datasets open, are found by name and follow their masters.
 */
#include "support/ColumnValues.h"
#include "support/TestDatabase.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/AppError.h"
#include <QQueue>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// A program folder with its Data folder, and a data module over it.
struct ProgramFolder {
    TempDir dir;
    QStringList status;
    // Each question takes the next answer. An empty QString stands for a cancelled dialog, and
    // nullopt, or an empty queue, for giving up.
    QQueue<std::optional<QString>> answers;   // what the user answers when no database is found
    QStringList askedIn;                      // the data folders the question was asked in
    std::unique_ptr<TDMDomlar> dm;

    explicit ProgramFolder(bool withData = true)
    {
        // Passing false leaves the Data folder out, for the test where it is missing.
        if (withData) QDir(dir.path()).mkdir("Data");
    }
    // A database that `other` holds an exclusive lock on, as another program would.
    void lockedByAnotherProgram(Connection &other)
    {
        // Makes the default database, then holds an exclusive transaction on it from `other` until
        // that connection commits.
        createTestDatabase(data("domlar.mde"));
        other.open(Connection::connectionTextFor(data("domlar.mde")));
        other.execute("BEGIN EXCLUSIVE");
    }
    // With no name this returns the Data folder itself, and otherwise a file inside it.
    QString data(const QString &name = {}) const { return dir.file("Data") + (name.isEmpty() ? "" : "/" + name); }
    TDMDomlar &create()
    {
        // dm is assigned before DataModuleCreate runs, so a test can still inspect the module
        // after creation throws.
        dm = std::make_unique<TDMDomlar>(dir.path(), [this](const QString &s) { status << s; });
        dm->setDatabaseQuestion([this](const QString &folder) {
            askedIn << folder;
            // An empty answer queue means the user gives up.
            return answers.isEmpty() ? std::nullopt : answers.dequeue();
        });
        // Creating the module may throw AppError or DatabaseBusyError, which callers expect in
        // some tests.
        dm->DataModuleCreate();
        return *dm;
    }
};

} // namespace

TEST(DataModule, DefaultDatabaseIsUsedWhateverDataIniSays)
{
    ProgramFolder p;
    createTestDatabase(p.data("domlar.mde"));
    // The Data.ini path points elsewhere, yet the existing domlar.mde in the Data folder is the
    // one opened.
    p.dir.write("Data/Data.ini", "[Path]\r\nBaza=/nowhere/else.mde\r\n");
    TDMDomlar &dm = p.create();
    EXPECT_TRUE(dm.ADOConnection.connected());
    // Exactly one status message, naming the absolute path of the database opened.
    EXPECT_EQ(p.status, QStringList({"Путь к базе данных: " + QFileInfo(p.data("domlar.mde")).absoluteFilePath()}));
    EXPECT_TRUE(p.askedIn.isEmpty());
    EXPECT_EQ(dm.dataFolder(), QFileInfo(p.data()).absoluteFilePath());
    // After creation the working folder is the data folder, so relative file names resolve there.
    EXPECT_EQ(QDir::currentPath(), dm.dataFolder());   // relative names land in the data folder
    // The global DMDomlar pointer is set to the module just created.
    EXPECT_EQ(DMDomlar, &dm);
    EXPECT_EQ(dm.ADOConnection.connectionText(), Connection::connectionTextFor(dm.databasePath()));
}

TEST(DataModule, DatasetsAreOpenAndReachableByName)
{
    ProgramFolder p;
    TestDatabase seed;
    // Clients 1 and 2 feed the sale's lookup fields. Demands 1 and 3 are linked for exchange to
    // sale 8, demand 2 to none.
    seed.exec("INSERT INTO SprKlient (IDKlient, NameKlient, TelKlient) VALUES (1, 'Яковлев', '11'), (2, 'Антонов', '22')");
    seed.exec("INSERT INTO BazaSale (IDBazaSale, IDKlient) VALUES (7, 2), (8, 1)");
    seed.exec("INSERT INTO BazaSpros (IDBazaSpros, IDBazaSaleForObmen) VALUES (1, 8), (2, NULL), (3, 8)");
    // The seed is closed before its file is copied, so the copy is complete.
    seed.connection.close();
    QFile::copy(seed.path, p.data("domlar.mde"));
    TDMDomlar &dm = p.create();

    // Every dataset in opening order exists and is open after creation.
    for (const QString &name : TDMDomlar::openingOrder()) {
        ASSERT_NE(dm.dataset(name), nullptr) << name.toStdString();
        EXPECT_TRUE(dm.dataset(name)->active()) << name.toStdString();
    }
    EXPECT_EQ(TDMDomlar::openingOrder().size(), 26);
    EXPECT_EQ(dm.dataSource("DSSprType")->dataset(), dm.dataset("ADOTSprType"));
    EXPECT_EQ(dm.dataSource("DSADOTBazaSprosForObmen")->dataset(), dm.dataset("ADOTBazaSprosForObmen"));
    // The client table shows Антонов first although Яковлев has the lower key, so it is not in key
    // order.
    EXPECT_EQ(dm.dataset("ADOTSprKlient")->fieldByName("NameKlient").asString(), QStringLiteral("Антонов"));
    EXPECT_THROW(dm.table("ADOTNothing"), AppError);

    Table &sale = dm.table("ADOTBazaSale");
    Table &exchange = dm.table("ADOTBazaSprosForObmen");
    // The first sale is 7, whose IDKlient 2 brings Антонов and "22" into its lookup fields.
    EXPECT_EQ(sale.fieldByName("NewNameKlient").asString(), QStringLiteral("Антонов"));
    EXPECT_EQ(sale.fieldByName("NewKlientTel").asString(), "22");
    // No demand offers sale 7 for exchange, so the detail table is empty.
    EXPECT_TRUE(exchange.isEmpty());
    // Moving to sale 8 shows demands 1 and 3.
    sale.next();
    EXPECT_EQ(exchange.recordCount(), 2);
    exchange.append();
    // A new exchange row gets the master's key 8 filled in.
    EXPECT_EQ(exchange.fieldByName("IDBazaSaleForObmen").asInteger(), 8);
    // Cancelling stores nothing, so the demands table still counts three rows.
    exchange.cancel();
    EXPECT_EQ(dm.table("ADOTBazaSpros").recordCount(), 3);
}

// The documents' pictures stay in the file when the data module opens and when
// the register moves between requests: what a document shows is what the file holds.
// A large register reads its demands on a second thread while the rest opens.
TEST(DataModule, LargeRegisterOpensWithTheDemandsReadAhead)
{
    ProgramFolder p;
    TestDatabase seed;
    // The greatest row id tells the size: one row numbered so makes the register large.
    seed.exec("INSERT INTO BazaSpros (rowid, IDBazaSpros, NameType) VALUES (20000, 5, 'Дом'), (20001, 6, 'Комната')");
    seed.exec("INSERT INTO BazaSprosVarMest (IDBazaSprosVarMest, IDBazaSpros, info) VALUES (1, 6, 'у реки'), (2, 5, 'в центре')");
    seed.connection.close();
    QFile::copy(seed.path, p.data("domlar.mde"));
    TDMDomlar &dm = p.create();

    Table &demands = dm.table("ADOTBazaSpros");
    // Demands read ahead are in key order, 5 then 6.
    EXPECT_EQ(columnTexts(demands, "NameType"), QStringList({"Дом", "Комната"}));
    Table &places = dm.table("ADOTBazaSprosVarMest");
    // The current demand is 5, so only its place shows.
    EXPECT_EQ(columnTexts(places, "info"), QStringList({"в центре"}));   // the detail follows its master
    demands.next();
    EXPECT_EQ(columnTexts(places, "info"), QStringList({"у реки"}));
}

TEST(DataModule, DocumentPicturesStayInTheDatabase)
{
    ProgramFolder p;
    TestDatabase seed;
    seed.exec("INSERT INTO BazaSale (IDBazaSale) VALUES (1), (2)");
    seed.exec("INSERT INTO BazaSpros (IDBazaSpros) VALUES (5)");
    seed.exec("INSERT INTO DopDocSale (IDBazaSale, NameDopDoc, DataDopDoc) VALUES (1, 'a', X'01'), (2, 'b', X'02')");
    seed.exec("INSERT INTO DopDocSpros (IDBazaSpros, NameDopDoc, DataDopDoc) VALUES (5, 'c', X'05')");
    seed.connection.close();
    QFile::copy(seed.path, p.data("domlar.mde"));
    TDMDomlar &dm = p.create();
    // Both blob columns change after the module opened. The reads below showing the new bytes
    // prove the pictures are read from the file, not kept from opening.
    dm.ADOConnection.execute("UPDATE DopDocSale SET DataDopDoc=X'0A' || DataDopDoc");
    dm.ADOConnection.execute("UPDATE DopDocSpros SET DataDopDoc=X'0A' || DataDopDoc");

    EXPECT_EQ(dm.table("ADOTDopDocSpros").fieldByName("DataDopDoc").asBytes(), QByteArray("\x0A\x05"));
    Table &docs = dm.table("ADOTDopDocSale");
    EXPECT_EQ(docs.fieldByName("DataDopDoc").asBytes(), QByteArray("\x0A\x01"));
    // Moving to sale 2 refreshes the documents to that sale's picture from the file.
    dm.table("ADOTBazaSale").next();
    EXPECT_EQ(docs.fieldByName("NameDopDoc").asString(), "b");
    EXPECT_EQ(docs.fieldByName("DataDopDoc").asBytes(), QByteArray("\x0A\x02"));
}

TEST(DataModule, DataIniPathWithAnyLetterCase)
{
    struct Case { const char *name; QByteArray ini; };
    const Case cases[] = {
        {"as written", "[Path]\r\nBaza=%1\r\n"},
        {"as asked", "[path]\nbaza=%1\n"},
        {"shouted, with garbage", "garbage line\r\n\x01\x02\r\n[PATH]\r\nBAZA = %1 \r\n[Other]\r\nBaza=/x\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder p;
        // The path has Cyrillic and a space and lies outside the Data folder, with no domlar.mde
        // there, so only Data.ini can lead to it.
        const QString elsewhere = createTestDatabase(p.dir.file(QStringLiteral("Другая папка/база.mde")));
        // Every case inserts the same path through %1.
        p.dir.write("Data/Data.ini", QString::fromUtf8(c.ini).arg(elsewhere).toUtf8());
        p.create();
        EXPECT_TRUE(p.dm->ADOConnection.connected());
        EXPECT_EQ(p.status.last(), "Путь к базе данных: " + elsewhere);
    }
}

TEST(DataModule, Cp1251DataIni)
{
    ProgramFolder p;
    const QString elsewhere = createTestDatabase(p.dir.file(QStringLiteral("Базы/domlar.mde")));
    // "Базы" in cp1251 is C1 E0 E7 FB.
    QByteArray ini = "[Path]\r\nBaza=" + elsewhere.toUtf8().replace("Базы", "\xC1\xE0\xE7\xFB") + "\r\n";
    p.dir.write("Data/Data.ini", ini);
    p.create();
    EXPECT_TRUE(p.dm->ADOConnection.connected());
}

// No database: a cancelled file dialog asks again; giving up leaves the program without a database.
TEST(DataModule, NotFoundAskThenGiveUp)
{
    ProgramFolder p;
    p.dir.write("Data/Data.ini", "[Path]\r\nBaza=/no/such/file.mde\r\n");
    // A cancelled dialog, then giving up, so the question is asked exactly twice.
    p.answers << QString() << std::nullopt;
    TDMDomlar &dm = p.create();
    // Both questions are asked in the data folder, not in the folder Data.ini names.
    EXPECT_EQ(p.askedIn, QStringList({dm.dataFolder(), dm.dataFolder()}));
    EXPECT_TRUE(p.answers.isEmpty());
    EXPECT_FALSE(dm.ADOConnection.connected());
    EXPECT_FALSE(dm.table("ADOTBazaSale").active());
    // With no database the tables stay closed, and moving in one throws.
    EXPECT_THROW(dm.table("ADOTBazaSale").first(), AppError);
    EXPECT_EQ(p.status.last(), QStringLiteral("БАЗА ДАННЫХ НЕ НАЙДЕНА !"));
    // Giving up creates no database file in the data folder.
    EXPECT_EQ(QDir(p.data()).entryList(QDir::Files), QStringList({"Data.ini"}));   // no database made
}

TEST(DataModule, ChosenFileIsRememberedInDataIni)
{
    ProgramFolder p;
    const QString chosen = createTestDatabase(p.dir.file(QStringLiteral("архив/моя база.mde")));
    p.answers << chosen;
    p.create();
    EXPECT_TRUE(p.dm->ADOConnection.connected());
    // The not-found notice comes first, then the path of the chosen file.
    EXPECT_EQ(p.status, QStringList({"БАЗА ДАННЫХ НЕ НАЙДЕНА !", "Путь к базе данных: " + chosen}));

    // The module is destroyed and the records cleared, so the second start is checked alone.
    p.dm.reset();
    p.status.clear();
    p.askedIn.clear();
    p.create();   // the next start uses it without asking
    EXPECT_TRUE(p.dm->ADOConnection.connected());
    EXPECT_TRUE(p.askedIn.isEmpty());
}

TEST(DataModule, UnopenableDatabaseIsReportedNotAskedFor)
{
    ProgramFolder p;
    // Filler bytes that are not a database, under the default name.
    p.dir.write("Data/domlar.mde", QByteArray(4096, '\x13'));
    try {
        p.create();
        FAIL() << "no error";
    } catch (const AppError &e) {
        // A damaged file is reported with an error saying so, not taken for a missing one.
        EXPECT_TRUE(e.text().contains(QStringLiteral("поврежден"))) << e.text().toStdString();
    }
    EXPECT_TRUE(p.askedIn.isEmpty());
    EXPECT_TRUE(p.status.isEmpty());
    // p.dm still exists after the throw, and its tables stay closed.
    EXPECT_FALSE(p.dm->table("ADOTSprBalkon").active());
}

TEST(DataModule, NoDataFolder)
{
    ProgramFolder p(false);
    EXPECT_THROW(p.create(), AppError);
    // Creation fails without connecting, and the missing Data folder is not made.
    EXPECT_FALSE(p.dm->ADOConnection.connected());
    EXPECT_FALSE(QDir(p.data()).exists());
}

namespace {

QStringList indexNames(Connection &c)
{
    // Lists SQLite index names sorted, so the expected list below can be compared directly.
    Query q(c, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name");
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName("name").asString();
    return names;
}

} // namespace

// Another program keeps the database locked at start-up: the user is asked, and trying again opens it.
TEST(DataModule, BusyDatabaseOffersToTryAgain)
{
    ProgramFolder p;
    Connection other;
    p.lockedByAnotherProgram(other);

    TDMDomlar dm(p.dir.path(), [&](const QString &s) { p.status << s; });
    // With no busy timeout, the lock is reported at once rather than waited out.
    dm.ADOConnection.setBusyTimeout(0);
    QStringList questions;
    dm.askTryAgain = [&](const QString &question) {
        questions << question;
        // On the second question the other program commits and frees the lock, so the next attempt
        // opens the file after two questions.
        if (questions.size() == 2) other.execute("COMMIT");
        return true;
    };
    dm.DataModuleCreate();

    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("занята другой программой"))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].endsWith(QStringLiteral("Попробовать снова?")));
    EXPECT_TRUE(dm.ADOConnection.connected());
    EXPECT_TRUE(dm.table("ADOTBazaSale").active());
    // The wait is announced first, and the path of the opened file last.
    EXPECT_EQ(p.status.first(), QStringLiteral("База данных занята другой программой, ожидание..."));
    EXPECT_EQ(p.status.last(), "Путь к базе данных: " + dm.databasePath());
}

TEST(DataModule, BusyDatabaseGivenUp)
{
    ProgramFolder p;
    Connection other;
    p.lockedByAnotherProgram(other);

    TDMDomlar dm(p.dir.path(), [&](const QString &s) { p.status << s; });
    // Only records the folder, to show that a busy file never leads to the not-found question.
    dm.setDatabaseQuestion([&](const QString &folder) -> std::optional<QString> { p.askedIn << folder; return {}; });
    dm.ADOConnection.setBusyTimeout(0);
    // Without askTryAgain there is no one to ask, and the busy error propagates.
    EXPECT_THROW(dm.DataModuleCreate(), DatabaseBusyError);   // nobody to ask: gives up
    dm.askTryAgain = [](const QString &) { return false; };
    // Declining to try again ends creation quietly, unconnected, with the busy state as the last
    // status.
    EXPECT_NO_THROW(dm.DataModuleCreate());
    EXPECT_FALSE(dm.ADOConnection.connected());
    EXPECT_TRUE(p.status.last().contains(QStringLiteral("занята другой программой")));
    EXPECT_TRUE(p.askedIn.isEmpty());   // not taken for a missing database
}

// A write-protected database file, or one in a write-protected folder, is announced and stays read-only.
TEST(DataModule, ReadOnlyDatabaseIsAnnounced)
{
    struct Case { const char *name; bool protectFolder; QString protectedName; };
    // The file case protects domlar.mde itself, the folder case the Data folder holding it.
    for (const Case &c : {Case{"file", false, "domlar.mde"}, Case{"folder", true, "Data"}}) {
        SCOPED_TRACE(c.name);
        ProgramFolder p;
        createTestDatabase(p.data("domlar.mde"));
        const QString target = c.protectFolder ? p.data() : p.data("domlar.mde");
        const auto permissions = QFile::permissions(target);
        // All write bits are removed from the file or the folder.
        QFile::setPermissions(target, permissions & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup
                                                      | QFile::WriteOther));
        // Restoring the permissions lets the temporary folder be removed afterwards and keeps the
        // second case independent of the first.
        const auto restore = qScopeGuard([&] { QFile::setPermissions(target, permissions); });

        TDMDomlar dm(p.dir.path(), [&](const QString &s) { p.status << s; });
        QStringList notices;
        dm.announceReadOnly = [&](const QString &notice) { notices << notice; };
        dm.DataModuleCreate();
        // The read-only state is announced exactly once.
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].startsWith(QStringLiteral("База данных открыта только для чтения: ")));
        // The notice quotes the protected path in native separators inside «», so it names the
        // file or the folder, whichever is protected.
        EXPECT_TRUE(notices[0].contains("«" + QDir::toNativeSeparators(target) + "»")) << notices[0].toStdString();
        // The connection keeps the same notice as the one announced.
        EXPECT_EQ(dm.ADOConnection.readOnlyNotice(), notices[0]);

        Table &town = dm.table("ADOTSprTown");
        town.append();
        town.fieldByName("IDTown").setInteger(1);
        // Storing a row must fail, and the error carries the read-only notice.
        try {
            town.post();
            ADD_FAILURE() << "stored";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.text().contains(notices[0])) << e.text().toStdString();
        }
    }
}

// A file made before the key columns were indexed gets the indexes when it opens.
TEST(DataModule, MissingIndexesAreAdded)
{
    ProgramFolder p;
    {
        // The seed lives in a block so it is gone once its file is copied.
        TestDatabase seed;
        const QStringList all = indexNames(seed.connection);
        // Confirms the seed had indexes before they are all dropped.
        ASSERT_TRUE(all.contains("BazaSaleKey"));
        for (const QString &name : all)
            seed.exec("DROP INDEX " + name);
        seed.connection.close();
        QFile::copy(seed.path, p.data("domlar.mde"));
    }
    TDMDomlar &dm = p.create();
    // The fourteen indexes the opened module adds back, sorted by name.
    EXPECT_EQ(indexNames(dm.ADOConnection),
              QStringList({"BazaSaleKey", "BazaSprosForObmen", "BazaSprosKey", "BazaSprosVarMestKey",
                           "BazaSprosVarMestLink", "DopDocSaleLink", "DopDocSaleList", "DopDocSprosLink",
                           "DopDocSprosList", "SprKlientKey",
                           "SprRaionKey", "SprSotrudKey", "SprStreetKey", "SprTownKey"}));
}
