#pragma once
#include "data/Connection.h"
#include "support/TempDir.h"
#include <QString>
#include <gtest/gtest.h>

// An encrypted database with every table of the program, in a temporary folder.
QString createTestDatabase(const QString &path);

// Where the data lie: the encrypted file, or the private PostgreSQL server the
// test run starts (scripts/pg-test-server.sh).
enum class Backend { File, Server };
std::string backendName(const testing::TestParamInfo<Backend> &info);

// The test server's address, or empty when the run has no server.
QString testServerAddress();
// A new database on the test server with every table of the program (or with
// none: Empty); dropped by ServerDatabase.
struct ServerDatabase {
    enum Contents { Tables, Empty };
    QString name, address;
    explicit ServerDatabase(Contents contents = Tables);
    ~ServerDatabase();
};

struct TestDatabase {
    explicit TestDatabase(Backend backend = Backend::File);
    TempDir dir;
    std::unique_ptr<ServerDatabase> server;
    QString path;   // the file, or the server database's address
    Connection connection;
    void exec(const QString &sql) { connection.execute(sql); }
};

// A test run on both backends; skipped (or failed where the run requires the
// server, DOMLAR_TEST_PG_REQUIRED=1) when no test server runs.
class BothBackends : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
};

#define DOMLAR_ON_BOTH_BACKENDS(suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, testing::Values(Backend::File, Backend::Server), backendName)
