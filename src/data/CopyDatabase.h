#pragma once
#include <QString>
#include <functional>

class Connection;

// Copies every table of the program (and the column descriptions) from one
// database into another, the file and a server in either direction: the rows of
// each table in the order they were added, every value exact (money to the
// ten-thousandth, dates to the day, yes/no, empty values, texts and pictures).
// The target must have the program's tables; its rows are replaced in one
// transaction, so on failure it keeps what it had (a transaction the caller has
// begun on the target is joined instead: the caller commits). Columns only one side has are
// left out. On a server, the counters continue after the copied numbers.
// progress (optional) is told the rows copied so far and the rows to copy.
// Throws AppError with a Russian text.
using CopyProgress = std::function<void(long long done, long long total)>;
void copyDatabase(Connection &from, Connection &to, const CopyProgress &progress = {});
