/*
 * Helpers shared by the benchmarks. They make a demo database once and reuse it, and read the
 * process's CPU time and its peak or current memory from /proc/self/status. They also take the
 * median time of an action over several runs, and print one figure per line, optionally beside a
 * floor with their ratio.
 */
#include "BenchSupport.h"
#include "tools/DeliveredDatabase.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace Bench {

QString demoDatabase(const QString &folder, int offers, int demands, int clients)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Data/domlar.mde"));
    // An existing file is reused whatever sizes are asked for, so new counts take effect only once
    // the file is removed.
    if (QFileInfo(path).isFile())
        return path;
    DemoSizes sizes = DemoSizes::forCount(offers);
    sizes.demands = demands;
    sizes.clients = clients;
    std::printf("making the demo database %s ...\n", qPrintable(path));
    Delivered::makeDatabase(path, sizes);
    return path;
}

static double statusValueMiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double medianMs(int runs, const std::function<void()> &action)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        action();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // nth_element orders only the middle element. With 7 runs it places the fourth smallest time
    // at index 3; with an even count it gives the upper of the two middle values.
    std::nth_element(ms.begin(), ms.begin() + runs / 2, ms.end());
    return ms[size_t(runs / 2)];
}

double peakMemoryMiB() { return statusValueMiB("VmHWM:"); }
double currentMemoryMiB() { return statusValueMiB("VmRSS:"); }

// Counts without decimals.
static int decimalsFor(double value) { return value >= 100 || value == std::floor(value) ? 0 : value >= 10 ? 1 : 2; }

void figure(const char *name, double value, const char *unit)
{
    // Values of 100 or more and whole values print with no decimals, values from 10 with one and
    // smaller ones with two: 12.345 prints as 12.3 and 3.14159 as 3.14.
    std::printf("%s: %.*f %s\n", name, decimalsFor(value), value, unit);
    std::fflush(stdout);
}

void figure(const char *name, double value, const char *unit, double floor)
{
    // The ratio is value over floor: 150 ms over a 50 ms floor prints 3.00. A floor of zero or
    // less prints 0.00.
    std::printf("%s: %.*f %s (floor: %.*f %s, ratio: %.2f)\n", name, decimalsFor(value), value, unit,
                decimalsFor(floor), floor, unit, floor > 0 ? value / floor : 0.0);
    std::fflush(stdout);
}

} // namespace Bench
