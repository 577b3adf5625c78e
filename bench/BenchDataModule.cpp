// Opening the data module on a large register, beside the floors measured in the
// same run: a bare scan of the same tables through the SQLite API for the time
// (of the clock, and of CPU, which is steadier on a shared machine), the database
// file's size for the peak memory.
//   bench_datamodule [folder] [runs]   (the demo database is made there once and reused)
// Each opening runs in a process of its own, so its peak memory is its own.
#include "BenchSupport.h"
#include "OpeningFloor.h"
#include "data/DataModule.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {

struct Opened {
    double ms = 1e300, cpuMs = 1e300, peakMiB = 1e300, residentMiB = 1e300;
    int offers = 0, demands = 0, clients = 0;
};

int openOnly(const QString &folder)
{
    TDMDomlar dm(folder, [](const QString &) {});
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = Bench::cpuMs();
    dm.DataModuleCreate();
    std::printf("%f %f %f %f %d %d %d\n", double(timer.nsecsElapsed()) / 1e6, Bench::cpuMs() - cpuStart,
                Bench::peakMemoryMiB(), Bench::currentMemoryMiB(), dm.table("ADOTBazaSale").recordCount(),
                dm.table("ADOTBazaSpros").recordCount(), dm.table("ADOTSprKlient").recordCount());
    return 0;
}

Opened openInChild(const QString &folder)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--open", folder});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (p.exitCode() != 0 || f.size() != 7) {
        std::fprintf(stderr, "opening failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return {f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toInt(), f[5].toInt(), f[6].toInt()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--open") return openOnly(QString::fromLocal8Bit(argv[2]));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath("domlar-bench-100k");
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
    const QString path = Bench::demoDatabase(folder, 100000, 100000, 20000);

    Bench::openingFloor(path);   // warms the file cache so that every run reads from memory
    // Floor and opening take turns, the best of each counts: the machine is shared.
    Bench::Timing floor{1e300, 1e300};
    Opened best;
    for (int i = 0; i < runs; ++i) {
        const Bench::Timing f = Bench::openingFloor(path);
        floor = {std::min(floor.ms, f.ms), std::min(floor.cpuMs, f.cpuMs)};
        const Opened o = openInChild(folder);
        best = {std::min(best.ms, o.ms), std::min(best.cpuMs, o.cpuMs), std::min(best.peakMiB, o.peakMiB),
                std::min(best.residentMiB, o.residentMiB), o.offers, o.demands, o.clients};
    }
    Bench::figure("offers", best.offers, "rows");
    Bench::figure("demands", best.demands, "rows");
    Bench::figure("clients", best.clients, "rows");
    Bench::figure("DataModuleCreate", best.ms, "ms", floor.ms);
    Bench::figure("DataModuleCreate, CPU", best.cpuMs, "ms", floor.cpuMs);
    const double fileMiB = double(QFileInfo(path).size()) / 1048576.0;
    Bench::figure("DataModuleCreate, peak memory", best.peakMiB, "MiB", fileMiB);
    Bench::figure("DataModuleCreate, resident memory after", best.residentMiB, "MiB", fileMiB);
    return 0;
}
