// What only a database server shared by several desks shows: parameters in the
// server's form, numbers taken at once by several desks, change notices, reading
// only what changed, an overwrite of another desk's change refused, a lost connection.
#include "support/TestDatabase.h"
#include "data/Dataset.h"
#include "data/Keys.h"
#include "data/Postgres.h"
#include "data/Query.h"
#include "platform/AppError.h"
#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

TEST(ServerText, ParametersTakeTheServersForm)
{
    struct Case { const char *sql, *expected; QStringList names; };
    const Case cases[] = {
        {"SELECT * FROM BazaSpros WHERE LevelMin<=:Level and LevelMax>=:LEVEL",
         "SELECT * FROM BazaSpros WHERE LevelMin<=$1 and LevelMax>=$1", {"Level"}},
        {"UPDATE t SET a=?, b=:B WHERE rowid=?", "UPDATE t SET a=$1, b=$2 WHERE rowid=$3", {"", "B", ""}},
        {"SELECT ':Not', \":Name\", x::text FROM t -- :comment\nWHERE y=:Y",
         "SELECT ':Not', \":Name\", x::text FROM t -- :comment\nWHERE y=$1", {"Y"}},
    };
    for (const Case &c : cases) {
        const PgText t = translateParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(t.sql, QByteArray(c.expected));
        EXPECT_EQ(t.names, c.names) << c.sql;
    }
}

namespace {

class Server : public BothBackends {
protected:
    void SetUp() override
    {
        BothBackends::SetUp();
        if (!IsSkipped() && !HasFailure()) db = std::make_unique<TestDatabase>(Backend::Server);
    }
    // Another desk: a second connection to the same database.
    std::unique_ptr<Connection> desk()
    {
        auto c = std::make_unique<Connection>();
        c->open(Connection::connectionTextFor(db->path));
        return c;
    }
    std::unique_ptr<TestDatabase> db;
};

// Only the server instance of the suite runs.
std::string serverOnly(const testing::TestParamInfo<Backend> &) { return "Server"; }
INSTANTIATE_TEST_SUITE_P(Desks, Server, testing::Values(Backend::Server), serverOnly);

int count(Connection &c, const QString &sql)
{
    Query q(c, sql);
    q.open();
    return q.fieldByName(q.fieldNames().first()).asInteger();
}

// Waits until the connection has taken in what the server sent.
void settle(Connection &c)
{
    for (int i = 0; i < 20; ++i) {
        QThread::msleep(10);
        c.server()->collectNotifications();
    }
}

} // namespace

// Four desks adding offers at once get distinct numbers without a failure: each takes
// Max+1 under the table's lock, which the unique key backs.
TEST_P(Server, DesksAddingAtOnceGetDistinctNumbers)
{
    const int desks = 4, each = 250;
    std::vector<std::thread> threads;
    std::vector<QString> failures(desks);
    for (int d = 0; d < desks; ++d)
        threads.emplace_back([&, d] {
            try {
                Connection c;
                c.open(Connection::connectionTextFor(db->path));
                Table offers(c, QStringLiteral("BazaSale"));
                offers.open();
                for (int i = 0; i < each; ++i)
                    Keys::insertUnderFreeNumber(offers, "BazaSale", "IDBazaSale",
                                                Keys::nextKey(c, "BazaSale", "IDBazaSale"), [&](int n) {
                        offers.fieldByName("IDBazaSale").setInteger(n);
                        offers.fieldByName("info").setString(QStringLiteral("место %1").arg(d));
                    });
            } catch (const AppError &e) {
                failures[size_t(d)] = e.text();
            }
        });
    for (auto &t : threads) t.join();
    for (const QString &f : failures) EXPECT_TRUE(f.isEmpty()) << f.toStdString();
    EXPECT_EQ(count(db->connection, "SELECT count(DISTINCT IDBazaSale) AS n FROM BazaSale"), desks * each);
    EXPECT_EQ(count(db->connection, "SELECT Max(IDBazaSale) AS n FROM BazaSale"), desks * each);
}

// A desk is told once per table and commit what other desks changed; nothing of a
// rolled-back change, and nothing of its own.
TEST_P(Server, DesksAreToldWhatOthersCommitted)
{
    QList<QSet<QString>> told;
    db->connection.setChangeListener([&](const QSet<QString> &tables) { told << tables; });
    auto other = desk();
    {
        Transaction t(*other);
        other->execute("INSERT INTO SprTown (IDTown, NameTown) VALUES (1, 'Тверь')");
        other->execute("UPDATE SprTown SET NameTown='Клин' WHERE IDTown=1");
        other->execute("INSERT INTO SprRaion (IDRaion, NameRaion, IDTown) VALUES (1, 'Центр', 1)");
        settle(db->connection);
        EXPECT_TRUE(told.isEmpty()) << "told before the commit";
        t.commit();
    }
    settle(db->connection);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], (QSet<QString>{"sprtown", "sprraion"}));

    told.clear();
    {
        Transaction t(*other);
        other->execute("DELETE FROM SprTown");
    }   // rolled back
    db->exec("UPDATE SprTown SET NameTown='Дубна'");   // our own
    settle(db->connection);
    EXPECT_TRUE(told.isEmpty());
}

// After another desk's change only the changed rows are read: an edited row, a new
// one and a deleted one reach the dataset, the other rows stay where they were stored.
TEST_P(Server, RefreshReadsOnlyWhatChanged)
{
    for (int id = 1; id <= 50; ++id)
        db->exec(QStringLiteral("INSERT INTO SprStreet (IDStreet, NameStreet) VALUES (%1, 'Улица %1')").arg(id));
    Table streets(db->connection, "SprStreet");
    streets.setSort({"NameStreet"});
    streets.open();
    ASSERT_TRUE(streets.locate("IDStreet", 30));
    auto storedRowOf = [&](int id) {
        for (int r = 0; r < streets.recordCount(); ++r)
            if (streets.value(r, streets.fieldIndex("IDStreet")).toInt() == id) return streets.storedRowAt(r);
        return -1;
    };
    const int untouched = storedRowOf(20);

    auto other = desk();
    other->execute("UPDATE SprStreet SET NameStreet='Абрикосовая' WHERE IDStreet=30");
    other->execute("INSERT INTO SprStreet (IDStreet, NameStreet) VALUES (51, 'Новая')");
    other->execute("DELETE FROM SprStreet WHERE IDStreet=10");
    streets.refreshChanges();

    EXPECT_EQ(streets.recordCount(), 50);
    EXPECT_EQ(streets.fieldByName("IDStreet").asInteger(), 30);   // the current record stays current
    EXPECT_EQ(streets.recNo(), 0);                                // at its new place in the order
    EXPECT_EQ(streets.fieldByName("NameStreet").asString(), QStringLiteral("Абрикосовая"));
    EXPECT_EQ(streets.lookupValue("IDStreet", 51, "NameStreet").toString(), QStringLiteral("Новая"));
    EXPECT_FALSE(streets.lookupValue("IDStreet", 10, "NameStreet").isValid());
    EXPECT_EQ(storedRowOf(20), untouched);                        // not read again

    // Without an order a changed row keeps its place among the rows as stored.
    Table unordered(db->connection, "SprStreet");
    unordered.open();
    other->execute("UPDATE SprStreet SET NameStreet='Липовая' WHERE IDStreet=2");
    unordered.refreshChanges();
    EXPECT_EQ(unordered.value(1, unordered.fieldIndex("NameStreet")).toString(), QStringLiteral("Липовая"));
    unordered.close();
    Table reopened(db->connection, "SprStreet");
    reopened.open();   // read in the order stored, not as the server's disk holds the rows
    EXPECT_EQ(reopened.value(1, reopened.fieldIndex("IDStreet")).toInt(), 2);

    streets.refreshChanges();   // nothing changed since but the one row
    EXPECT_EQ(streets.recordCount(), 50);
    EXPECT_EQ(storedRowOf(20), untouched);
}

// Storing over a row another desk changed since it was read is refused and the
// dataset reads the row again; the other desk's value stays.
TEST_P(Server, AnotherDesksChangeIsNotOverwritten)
{
    db->exec("INSERT INTO SprKlient (IDKlient, NameKlient) VALUES (1, 'Иванов')");
    Table mine(db->connection, "SprKlient");
    mine.open();
    auto other = desk();
    Table theirs(*other, "SprKlient");
    theirs.open();
    theirs.edit();
    theirs.fieldByName("NameKlient").setString(QStringLiteral("Петров"));
    theirs.post();

    mine.edit();
    mine.fieldByName("NameKlient").setString(QStringLiteral("Сидоров"));
    try {
        mine.post();
        FAIL() << "stored over another desk's change";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Запись изменена на другом рабочем месте; данные перечитаны")));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(mine.fieldByName("NameKlient").asString(), QStringLiteral("Петров"));
    mine.edit();
    mine.fieldByName("NameKlient").setString(QStringLiteral("Сидоров"));
    mine.post();   // now it was read as it is
    EXPECT_EQ(count(*other, "SELECT count(*) AS n FROM SprKlient WHERE NameKlient='СИДОРОВ'"), 1);
}

// A desk whose session the server ended connects again by itself, and is told that
// anything may have changed meanwhile.
TEST_P(Server, ADroppedConnectionComesBack)
{
    bool toldAll = false;
    db->connection.setChangeListener([&](const QSet<QString> &tables) { toldAll = toldAll || tables.isEmpty(); });
    const int pid = PQbackendPID(db->connection.server()->conn());
    auto other = desk();
    other->execute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    QThread::msleep(100);
    EXPECT_EQ(count(db->connection, "SELECT count(*) AS n FROM BazaSale"), 0);
    EXPECT_NE(PQbackendPID(db->connection.server()->conn()), pid);
    EXPECT_TRUE(toldAll);
    db->exec("INSERT INTO BazaSale (IDBazaSale) VALUES (1)");
    EXPECT_EQ(count(*other, "SELECT count(*) AS n FROM BazaSale"), 1);
}
