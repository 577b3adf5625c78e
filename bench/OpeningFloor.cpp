/*
 * Measures a floor for opening the data module: one connection, then, for each dataset name in the
 * module's opening order, a bare SELECT over its table that steps every row and reads every value
 * by its type. Clock time and CPU time are both taken around the whole pass, connection included,
 * and returned in milliseconds.
 */
#include "OpeningFloor.h"
#include "BenchSupport.h"
#include "data/Connection.h"
#include "data/DataModule.h"
#include <QElapsedTimer>
#include <sqlite3.h>

namespace Bench {

Timing openingFloor(const QString &databasePath)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMs();
    Connection c;
    c.open(Connection::connectionTextFor(databasePath));
    // Each check is added into a volatile counter, so the column reads cannot be optimised away.
    static volatile long long touched = 0;   // the values are read, as a dataset reads them
    // The table is the dataset name without its first four characters: "ADOTDopDocSale" reads
    // DopDocSale.
    for (const QString &name : TDMDomlar::openingOrder()) {
        // The exchange variants are the demands that name an offer, found through the index on that link.
        const QString sql = name == "ADOTBazaSprosForObmen"
                                ? "SELECT * FROM BazaSpros WHERE IDBazaSaleForObmen BETWEEN -2147483648 AND 2147483647"
                                : "SELECT * FROM " + name.mid(4);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(c.handle(), sql.toUtf8().constData(), -1, &st, nullptr);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: touched = touched + (sqlite3_column_int64(st, i) != 0); break;
                case SQLITE_TEXT: touched = touched + (sqlite3_column_bytes(st, i) > 0 && sqlite3_column_text(st, i)); break;
                case SQLITE_BLOB: touched = touched + (sqlite3_column_blob(st, i) != nullptr); break;
                default: break;
                }
            }
        sqlite3_finalize(st);
    }
    return {double(timer.nsecsElapsed()) / 1e6, cpuMs() - cpuStart};
}

} // namespace Bench
