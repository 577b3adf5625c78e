#pragma once
#include <QString>
#include <functional>

// Helpers shared by the benchmark programs.
namespace Bench {

// A demo database with the given sizes under folder/Data, made once and reused.
QString demoDatabase(const QString &folder, int offers, int demands, int clients);

// CPU time of this process so far, in milliseconds: steadier than the clock on a shared machine.
double cpuMs();

// The median of the action's clock times over several runs, in milliseconds.
double medianMs(int runs, const std::function<void()> &action);

// Peak and current resident memory of this process, in MiB.
double peakMemoryMiB();
double currentMemoryMiB();

// One figure per line, the same form in every benchmark so two runs compare line by line:
//   name: value unit
//   name: value unit (floor: value unit, ratio: R)
void figure(const char *name, double value, const char *unit);
void figure(const char *name, double value, const char *unit, double floor);

} // namespace Bench
