// Figures for several desks on one PostgreSQL server, beside the same from the file:
//   bench_server <program folder> <server address>
// The program folder holds Data/domlar.mde (made by scripts/bench.sh); the server
// address names a server database the benchmark may fill ("postgresql:///db?host=…").
// Prints: opening the offers and demands from the file and from the server; reading
// another desk's change of one row; four desks adding 250 requests each at once.
#include "BenchSupport.h"
#include "data/CopyDatabase.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Keys.h"
#include "data/Postgres.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "platform/AppError.h"
#include "tools/DeliveredDatabase.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <cstdio>
#include <thread>

namespace {

int rows(Connection &c, const QString &table)
{
    Query q(c, QStringLiteral("SELECT count(*) AS n FROM %1").arg(table));
    q.open();
    return q.fieldByName("n").asInteger();
}

// The server gets the file's rows once (the backup's copy) and keeps them for the next run.
void fillFrom(Connection &file, Connection &server)
{
    if (server.hasTable("BazaSale") && rows(server, "BazaSale") == rows(file, "BazaSale")) return;
    std::fprintf(stderr, "# copying the file's rows to the server ...\n");
    Transaction t(server);
    if (!server.hasTable("BazaSale")) Delivered::createSchema(server);
    copyDatabase(file, server);   // joins the transaction, so the tables and rows commit together
    t.commit();
}

double openMs(Connection &c)
{
    QElapsedTimer timer;
    timer.start();
    Table offers(c, "BazaSale"), demands(c, "BazaSpros");
    offers.open();
    demands.open();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "bench_server <program folder> <server address>\n");
        return 2;
    }
    try {
        Connection file, server;
        file.open(Connection::connectionTextFor(QString::fromLocal8Bit(argv[1]) + "/Data/domlar.mde"));
        server.open(Connection::connectionTextFor(QString::fromLocal8Bit(argv[2])));
        fillFrom(file, server);

        double fileMs = 1e9, serverMs = 1e9;
        for (int run = 0; run < 3; ++run) {
            fileMs = std::min(fileMs, openMs(file));
            serverMs = std::min(serverMs, openMs(server));
        }
        Bench::figure("server opening offers and demands", serverMs, "ms", fileMs);

        // Another desk changes one offer; this desk reads what changed.
        Table offers(server, "BazaSale");
        offers.open();
        Connection other;
        other.open(server.connectionText());
        double refreshMs = 1e9;
        for (int run = 0; run < 5; ++run) {
            other.execute(QStringLiteral("UPDATE BazaSale SET info='изменено %1' WHERE IDBazaSale=%2").arg(run).arg(100 + run));
            QElapsedTimer timer;
            timer.start();
            offers.refreshChanges();
            refreshMs = std::min(refreshMs, double(timer.nsecsElapsed()) / 1e6);
        }
        Bench::figure("server refresh after another desk changed one row", refreshMs, "ms");

        // Four desks add 250 demands each at the same moment.
        const int before = Keys::nextKey(server, "BazaSpros", "IDBazaSpros");
        QElapsedTimer timer;
        timer.start();
        std::vector<std::thread> desks;
        for (int d = 0; d < 4; ++d)
            desks.emplace_back([&] {
                Connection c;
                c.open(server.connectionText());
                Table demands(c, "BazaSpros");
                demands.open();
                for (int i = 0; i < 250; ++i)
                    Keys::insertUnderFreeNumber(demands, "BazaSpros", "IDBazaSpros", Keys::nextKey(c, "BazaSpros", "IDBazaSpros"),
                                                [&](int n) { demands.fieldByName("IDBazaSpros").setInteger(n); });
            });
        for (auto &d : desks) d.join();
        Bench::figure("server 4 desks adding 250 demands each", double(timer.elapsed()), "ms");
        Query distinct(server, QStringLiteral("SELECT count(DISTINCT IDBazaSpros) AS n FROM BazaSpros WHERE IDBazaSpros>=%1").arg(before));
        distinct.open();
        Bench::figure("server distinct numbers of those 1000", distinct.fieldByName("n").asInteger(), "keys");
        other.execute(QStringLiteral("DELETE FROM BazaSpros WHERE IDBazaSpros>=%1").arg(before));
    } catch (const AppError &e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
