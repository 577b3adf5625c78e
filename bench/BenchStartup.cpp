// Start-up: from starting the program's process to its main window shown, with the
// data module opened on a large register, beside the floor measured in the same run:
// a bare scan of the tables the data module reads, through the SQLite API (of the
// clock, and of CPU: the program's CPU time since its process began).
//   bench_startup [folder] [runs]   (the demo database is made there once and reused)
#include "BenchSupport.h"
#include "OpeningFloor.h"
#include "app/Zastav.h"
#include "main/Application.h"
#include "main/Program.h"
#include "platform/QtDialogs.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {

// What the program does from its start to its main window shown (without the
// single-copy guard and the event loop), then the window's first painting.
int startOnly(int &argc, char **argv, const QString &folder)
{
    DomlarApplication app(argc, argv);
    QtDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    createForms(folder);
    FZastav->FormShow();
    QApplication::processEvents();
    std::printf("shown %f %f\n", Bench::cpuMs(), Bench::peakMemoryMiB());
    std::fflush(stdout);
    destroyForms();
    Dialogs::setInstance(nullptr);
    return 0;
}

struct Started { double ms, cpuMs, peakMiB; };

Started startInChild(const QString &folder)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), {"--start", folder});
    while (!p.canReadLine() && p.state() != QProcess::NotRunning) p.waitForReadyRead(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const QList<QByteArray> f = p.readLine().trimmed().split(' ');
    p.waitForFinished(-1);
    if (f.size() != 3 || f[0] != "shown") {
        std::fprintf(stderr, "the program did not start\n");
        std::exit(1);
    }
    return {ms, f[1].toDouble(), f[2].toDouble()};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--start") return startOnly(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath("domlar-bench-100k");
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
    const QString path = Bench::demoDatabase(folder, 100000, 100000, 20000);

    Bench::openingFloor(path);   // warms the file cache
    Bench::Timing floor{1e300, 1e300};
    Started best{1e300, 1e300, 1e300};
    for (int i = 0; i < runs; ++i) {
        const Bench::Timing f = Bench::openingFloor(path);
        floor = {std::min(floor.ms, f.ms), std::min(floor.cpuMs, f.cpuMs)};
        const Started s = startInChild(folder);
        best = {std::min(best.ms, s.ms), std::min(best.cpuMs, s.cpuMs), std::min(best.peakMiB, s.peakMiB)};
    }
    Bench::figure("start-up to the main window shown, against the opening floor", best.ms, "ms", floor.ms);
    Bench::figure("start-up to the main window shown, CPU", best.cpuMs, "ms", floor.cpuMs);
    Bench::figure("start-up, peak memory", best.peakMiB, "MiB", double(QFileInfo(path).size()) / 1048576.0);
    return 0;
}
