/*
 * Tests the setup that points a desk at a PostgreSQL server. It asks for a password through a
 * callback until a connection succeeds or the callback gives up, then stores the password in the
 * libpq password file, writes the server address into Data.ini and moves the local database file
 * aside. The fixture gives the role desk a known password, makes a fresh server database for the
 * account, and fills a Data folder with a local domlar.mde and a Data.ini. PGPASSFILE points libpq
 * at a file in the temporary folder, so the user's real password file is never touched.
 */
#include "main/ServerConnectionSetup.h"
#include "platform/IniFile.h"
#include "support/TestDatabase.h"
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

// A desk connects to the test server as the role "desk", which logs in with a
// password there (scripts/pg-test-server.sh); the server's other roles are trusted.
class ServerConnectionSetupTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a server the test is skipped, unless the environment asks for server tests, in
        // which case it fails.
        if (testServerAddress().isEmpty()) {
            if (qEnvironmentVariable("DOMLAR_TEST_PG_REQUIRED") == QLatin1String("1"))
                FAIL() << "No PostgreSQL test server runs (scripts/pg-test-server.sh), but this run requires it.";
            GTEST_SKIP() << "No PostgreSQL test server: install postgresql-15 to run the server tests.";
        }
        Connection admin;
        admin.open(Connection::connectionTextFor(testServerAddress()));
        // Creating the role throws when an earlier run left it behind; the password is then reset,
        // so every run starts from the same password.
        try {
            admin.execute(QStringLiteral("CREATE ROLE desk LOGIN SUPERUSER PASSWORD 'верный пароль'"));
        } catch (const AppError &) {
            admin.execute(QStringLiteral("ALTER ROLE desk PASSWORD 'верный пароль'"));
        }
        server = std::make_unique<ServerDatabase>();
        // The host is the host query item of the test server's address.
        account.host = QUrlQuery(QUrl(testServerAddress())).queryItemValue(QStringLiteral("host"));
        account.user = QStringLiteral("desk");
        account.database = server->name;
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        dir.write(QStringLiteral("Data/domlar.mde"), "the desk's own file");
        dir.write(QStringLiteral("Data/Data.ini"), "[Sizes]\r\nWidth=640\r\n");
        // Connections without a password, as the program makes them, read this file.
        passwordFile = dir.file(QStringLiteral("pgpass"));
        // libpq reads saved passwords from the file named here, so the address the setup writes,
        // which has no password, can still log in. TearDown unsets the variable again.
        qputenv("PGPASSFILE", passwordFile.toUtf8());
    }
    void TearDown() override { qunsetenv("PGPASSFILE"); }

    // A fresh setup is built on each call from the current account, so changes to account in the
    // failure loop take effect.
    ServerConnectionSetup setup() const { return {account, dir.file(QStringLiteral("Data")), passwordFile}; }
    QString iniValue(const QString &section, const QString &key) const
    {
        IniFile ini(dir.file(QStringLiteral("Data/Data.ini")));
        ini.load();
        return ini.readString(section, key);
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    TempDir dir;
    std::unique_ptr<ServerDatabase> server;
    ServerConnectionSetup::Account account;
    QString passwordFile;
};

// A wrong password is asked again with the reason; the right one is stored for the
// user alone and replaces the server's old line, and the program's own connection
// text, which has no password, then reaches the server.
TEST_F(ServerConnectionSetupTest, StoresThePasswordNamesTheServerAndSetsTheFileAside)
{
    // The existing file has a line for another host, an old line for this server and a wildcard
    // line. Only the old line should be replaced, with the new line placed first.
    dir.write(QStringLiteral("pgpass"), "otherhost:5432:domlar:domlar:other\n" + account.host.toUtf8() + ":5432:"
                                            + account.database.toUtf8() + ":desk:old password\n*:*:*:*:wildcard\n");
    // Group and other can read the file beforehand, so the check of mode 0600 shows the setup
    // tightened it.
    QFile::setPermissions(passwordFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // An earlier set-aside file already holds the first name, so the desk's file has to go to the
    // next one, .local2.
    dir.write(QStringLiteral("Data/domlar.mde.local"), "set aside before");

    QStringList failures;
    QStringList answers{QStringLiteral("неверный"), QStringLiteral("верный пароль")};
    QString setAside;
    ASSERT_TRUE(setup().run(
        [&](const QString &failure) {
            failures << failure;
            // The callback is first called with an empty failure, then with the connection error
            // for the wrong password.
            return std::optional<QString>(answers.takeFirst());
        },
        &setAside));

    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].isEmpty());
    EXPECT_TRUE(failures[1].startsWith(QStringLiteral("Не удается подключиться к серверу базы данных"))) << failures[1].toStdString();
    struct stat mode{};
    ASSERT_EQ(stat(QFile::encodeName(passwordFile).constData(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0600u);
    EXPECT_EQ(QString::fromUtf8(contents(passwordFile)),
              account.host + ":5432:" + account.database + ":desk:верный пароль\n"
                  + "otherhost:5432:domlar:domlar:other\n*:*:*:*:wildcard\n");

    const QString address = iniValue(QStringLiteral("Path"), QStringLiteral("Baza"));
    EXPECT_EQ(address, setup().address());
    // The address names the user but carries no password, asks for SSL and sets an application
    // name.
    EXPECT_TRUE(address.startsWith(QStringLiteral("postgresql://desk@"))) << address.toStdString();
    EXPECT_TRUE(address.contains(QStringLiteral("?sslmode=require&application_name="))) << address.toStdString();
    EXPECT_FALSE(contents(dir.file(QStringLiteral("Data/Data.ini"))).contains("пароль"));
    // The other sections of Data.ini are left as they were.
    EXPECT_EQ(iniValue(QStringLiteral("Sizes"), QStringLiteral("Width")), QStringLiteral("640"));

    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Data/domlar.mde"))));
    EXPECT_EQ(setAside, dir.file(QStringLiteral("Data/domlar.mde.local2")));
    EXPECT_EQ(contents(setAside), "the desk's own file");
    EXPECT_EQ(contents(dir.file(QStringLiteral("Data/domlar.mde.local"))), "set aside before");

    Connection desk;
    // Connecting with the stored address alone succeeds only because the password file now holds
    // the right line.
    EXPECT_NO_THROW(desk.open(Connection::connectionTextFor(address)));
    EXPECT_TRUE(desk.hasTable(QStringLiteral("BazaSpros")));
}

// Every failure is told in Russian, and until the user gives up nothing is written.
TEST_F(ServerConnectionSetupTest, AFailureWritesNothing)
{
    struct Case {
        const char *what;
        QString host, database, password, told;
    };
    const QString host = account.host;
    // The cases are a wrong password, a socket folder with no server, an empty password, and the
    // postgres database, which reaches the server but has none of the program's tables.
    const Case cases[] = {
        {"wrong password", host, server->name, QStringLiteral("неверный"),
         QStringLiteral("Не удается подключиться к серверу базы данных")},
        {"no such server", QStringLiteral("/nonexistent/domlar"), server->name, QStringLiteral("верный пароль"),
         QStringLiteral("Не удается подключиться к серверу базы данных")},
        {"no password", host, server->name, QString(), QStringLiteral("Пароль не введен.")},
        {"no tables of the program", host, QStringLiteral("postgres"), QStringLiteral("верный пароль"),
         QStringLiteral("нет таблиц программы")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        account.host = c.host;
        account.database = c.database;
        int asked = 0;
        QString told;
        EXPECT_FALSE(setup().run([&](const QString &failure) -> std::optional<QString> {
            told = failure;
            // The first call gets the case's password and the second gives up, so run returns
            // false; told keeps the reason given last.
            if (asked++) return std::nullopt;
            return c.password;
        }));
        EXPECT_TRUE(told.contains(c.told)) << told.toStdString();
        // After a failure there is still no password file, Data.ini is unchanged and the local
        // database has not been moved.
        EXPECT_FALSE(QFile::exists(passwordFile));
        EXPECT_EQ(contents(dir.file(QStringLiteral("Data/Data.ini"))), "[Sizes]\r\nWidth=640\r\n");
        EXPECT_EQ(contents(dir.file(QStringLiteral("Data/domlar.mde"))), "the desk's own file");
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Data/domlar.mde.local"))));
    }
}
