#pragma once
#include <QString>

namespace Bench {

struct Timing { double ms, cpuMs; };

// The floor of opening the data module: one step through every row of every table
// it reads, touching every value, through the bare SQLite API; in milliseconds of
// the clock and of CPU time.
Timing openingFloor(const QString &databasePath);

} // namespace Bench
