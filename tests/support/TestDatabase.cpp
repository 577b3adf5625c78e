/*
 * Makes the databases the tests run on: an encrypted file holding the full schema, or a new
 * database on the PostgreSQL test server whose address is read from a file. TestDatabase chooses
 * by Backend, holds any server database through its unique_ptr so it is dropped when the test
 * ends, and opens its connection last, on the chosen path.
 */
#include "support/TestDatabase.h"
#include "platform/AppError.h"
#include "tools/DeliveredDatabase.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>
#include <atomic>

QString createTestDatabase(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Connection c;
    c.open(Connection::connectionTextFor(path), Connection::Mode::CreateNew);
    Transaction t(c);
    Delivered::createSchema(c);
    t.commit();
    return path;
}

std::string backendName(const testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::File ? "File" : "Server";
}

QString testServerAddress()
{
    // The environment variable overrides the built-in name; an empty name or an unreadable file
    // means no server.
    QFile file(qEnvironmentVariable("DOMLAR_TEST_PG_FILE", QStringLiteral(DOMLAR_TEST_PG_FILE)));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

namespace {

// The address of another database on the same test server.
QString addressOf(const QString &database)
{
    QString address = testServerAddress();
    return address.replace(QStringLiteral(":///postgres?"), QStringLiteral(":///%1?").arg(database));
}

void onServer(const QString &sql)
{
    Connection admin;
    admin.open(Connection::connectionTextFor(testServerAddress()));
    admin.execute(sql);
}

} // namespace

ServerDatabase::ServerDatabase(Contents contents)
{
    static std::atomic<int> made{0};
    // The process id and a counter shared by every instance keep names apart, both between
    // parallel test processes and within one.
    name = QStringLiteral("domlar_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    onServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    address = addressOf(name);
    if (contents == Empty) return;
    Connection c;
    c.open(Connection::connectionTextFor(address));
    Transaction t(c);
    Delivered::createSchema(c);
    t.commit();
}

ServerDatabase::~ServerDatabase()
{
    // A destructor must not throw, so a failed drop is ignored.
    try { onServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)); } catch (const AppError &) {}
}

TestDatabase::TestDatabase(Backend backend)
{
    if (backend == Backend::Server) {
        server = std::make_unique<ServerDatabase>();
        path = server->address;
    } else {
        path = createTestDatabase(dir.file("domlar.mde"));
    }
    connection.open(Connection::connectionTextFor(path));
}

void BothBackends::SetUp()
{
    // Only a Server test with no server goes further.
    if (GetParam() != Backend::Server || !testServerAddress().isEmpty()) return;
    if (qEnvironmentVariable("DOMLAR_TEST_PG_REQUIRED") == QLatin1String("1"))
        FAIL() << "No PostgreSQL test server runs (scripts/pg-test-server.sh), but this run requires it.";
    GTEST_SKIP() << "No PostgreSQL test server: install postgresql-15 to run the server tests.";
}
