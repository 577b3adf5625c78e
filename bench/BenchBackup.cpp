// "Сохранить" and "Восстановить" on a large database, beside their floors in the
// same run: `zip -1` of the same file (aim: within 1.3 times), and `unzip` of the
// same archive (aim: within 2 times). Given an empty database on a server, the same
// on the server: the file's rows copied in (domlar-makedb --server --from), "Сохранить"
// (the server's rows into a fresh file and its archive) and "Восстановить" onto it.
//   bench_backup [folder [postgresql://ADDRESS]]   (the demo database is made there once and reused)
#include "BenchSupport.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "tools/DeliveredDatabase.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const int Runs = 3;

// The best of a few runs, in milliseconds; `prepare` runs untimed before each.
double bestMs(const std::function<void()> &action, const std::function<void()> &prepare = [] {})
{
    double best = 1e300;
    for (int i = 0; i < Runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        action();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

void run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath("domlar-bench-100k");
    const QString database = Bench::demoDatabase(folder, 100000, 100000, 20000);
    const QString dataFolder = QFileInfo(database).absolutePath();
    const QString zip = QStandardPaths::findExecutable("zip"), unzip = QStandardPaths::findExecutable("unzip");
    if (zip.isEmpty() || unzip.isEmpty()) {
        std::fprintf(stderr, "zip and unzip are needed for the floors\n");
        return 1;
    }
    QTemporaryDir scratch;
    const QString floorZip = scratch.filePath("floor.zip"), ourZip = scratch.filePath("ours.zip");
    const QString restoreFolder = scratch.filePath("Data");
    QDir().mkpath(restoreFolder);
    Bench::figure("database", QFileInfo(database).size() / 1048576.0, "MiB");

    bestMs([&] { run(zip, {"-1", "-q", "-j", floorZip, database}); }, [&] { QFile::remove(floorZip); });   // warms the cache
    const double zipMs = bestMs([&] { run(zip, {"-1", "-q", "-j", floorZip, database}); }, [&] { QFile::remove(floorZip); });
    const double saveMs = bestMs([&] { Backup::saveArchive(dataFolder, ourZip); });
    Bench::figure("archive size, against zip -1", QFileInfo(ourZip).size() / 1048576.0, "MiB", QFileInfo(floorZip).size() / 1048576.0);

    const QString unzipFolder = scratch.filePath("unzipped");
    const double unzipMs = bestMs([&] { run(unzip, {"-o", "-q", ourZip, "-d", unzipFolder}); });
    double swapMs = 0;
    const double restoreMs = bestMs([&] {
        Backup::Restore restore(ourZip, restoreFolder);
        QElapsedTimer swap;
        swap.start();
        restore.swapIn();
        swapMs = double(swap.nsecsElapsed()) / 1e6;
    });

    Bench::figure("Сохранить, archive and verify, against zip -1", saveMs, "ms", zipMs);
    Bench::figure("Восстановить, extract, check and swap, against unzip", restoreMs, "ms", unzipMs);
    Bench::figure("Восстановить, of which the swap", swapMs, "ms");
    if (argc < 3) return 0;

    const QString address = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer timer;
    timer.start();
    Delivered::makeServerDatabase(address, database);
    Bench::figure("server: tables made and the file's rows copied in", double(timer.nsecsElapsed()) / 1e6, "ms");
    Connection server;
    server.open(Connection::connectionTextFor(address));
    const QString serverZip = scratch.filePath("server.zip");
    const double serverSaveMs = bestMs([&] { Backup::saveServerArchive(server, serverZip); }, [&] { QFile::remove(serverZip); });
    const double serverRestoreMs = bestMs([&] {
        Backup::Restore restore(ourZip, restoreFolder, Backup::Restore::Onto::Server);
        restore.copyOnto(server);
    });
    Bench::figure("server: Сохранить, against the file's", serverSaveMs, "ms", saveMs);
    Bench::figure("server: Восстановить, against the file's", serverRestoreMs, "ms", restoreMs);
    return 0;
}
