#pragma once
#include "data/CopyDatabase.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Connection;
struct zip;

// Backup and restore of the database file of the data folder as ZIP archives.
// Nothing here asks the user: the main window asks, these act and throw
// AppError with a Russian text for the user (libzip's and the system's errors included).
namespace Backup {

// The date part of a proposed archive name: the date in the given short date
// form without its separators, then without the 5th and 6th characters
// (with dd.MM.yyyy: day, month and the two-digit year).
QString dateText(const QDate &date, const QString &shortDateFormat);

// The name the save dialog proposes: "Domlar" + the date text of the program's
// own date form dd.MM.yyyy ("Domlar131226"), whatever the system's locale.
QString proposedName(const QDate &date);

// The archive written for a name chosen in the save dialog: ".zip" is always added.
QString archiveFileName(const QString &chosenName);

// The database file of the data folder ("domlar.mde" in any letter case); empty when there is none.
QString databaseFile(const QString &dataFolder);

// "ok", or what SQLite's integrity check of the connected database found.
QString integrityCheck(Connection &connection);

// Packs the database file of the data folder into a new archive at archivePath,
// holding a read transaction so that no program commits half-way through.
// The archive is written beside under a temporary name ("<name>.XXXXXX.part"), read back
// and checked, and only then renamed to archivePath; on failure no file is left under that
// name. The ".part" files of killed backups in that folder are removed first.
void saveArchive(const QString &dataFolder, const QString &archivePath);

// The same archive for a program on a database server: the server's data are written
// as a fresh database file "domlar.mde" (as one state, whatever other desks commit
// meanwhile), so that the backup restores onto a server or a single desk alike.
// Reads through a connection of its own to the server of `server`.
void saveServerArchive(Connection &server, const QString &archivePath, const CopyProgress &progress = {});

// Names a restore uses in the data folder while it runs.
inline const char *IncomingDatabaseName = "domlar-restore-incoming.mde";   // the checked database, before the swap
inline const char *AsidePrefix = "domlar-restore-aside-";                 // + name: a file replaced during the swap
inline const char *KeptPrefix = "domlar-before-restore-";                 // + date time + ".mde": the replaced database

// Run at start-up, before the database is looked for: removes the temporary files of
// killed restores and backups in the data folder and finishes a restore whose swap was
// interrupted (no domlar.mde, the checked incoming database there: it is put in place)
// or undoes it (domlar.mde still there: the replaced files go back). Returns what the
// user is told about it; empty when there was nothing to finish. Throws AppError when a
// file cannot be moved.
QString recoverInterruptedRestore(const QString &dataFolder);

// A restore in two steps. The constructor reads the archive and extracts its entries to
// temporary files in the data folder. It takes only what the program's backups hold: the
// database, and BazaGrid.ini and Data.ini if they are there; an archive with any other
// entry, a name with a folder part, damaged data or a database that does not open, fails
// its integrity check or lacks the program's tables and columns is refused. A Data.ini
// that points outside the data folder is left out (see notes). Nothing of the data folder
// changes until swapIn. Temporary files that were not swapped in are removed with the object.
//
// Onto a server, only the database is taken, and its rows replace the server's with
// copyOnto; the desk's own files in the archive (BazaGrid.ini, Data.ini) are left out
// (see notes), and nothing in the data folder is replaced.
class Restore {
public:
    enum class Onto { DataFolder, Server };
    Restore(const QString &archivePath, const QString &dataFolder, Onto onto = Onto::DataFolder);
    ~Restore();
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

    // The names the entries will have in the data folder.
    QStringList targetNames() const;
    // What the user is told about the archive's files that are left out; empty when none.
    QStringList notes() const { return m_notes; }

    // The points of the swap, for a test that stops it there.
    enum class Step { OtherFileIn, DatabaseKept, DatabaseIn };

    // Moves the checked files into place (call it once the database is closed): each file
    // replaced is moved aside first, the database last. The replaced database is kept as
    // "domlar-before-restore-<date time>.mde" with no journal beside it; its name is
    // returned. The files in place take the permissions of the files they replace. On
    // failure everything moved is put back and AppError thrown; a file that cannot be put
    // back is named in the text, and the incoming files then stay, so that
    // recoverInterruptedRestore at the next start finishes or undoes the swap, as it does
    // for a swap killed half-way.
    QString swapIn(const QDateTime &now = QDateTime::currentDateTime(),
                   const std::function<void(Step)> &afterStep = {});

    // Onto a server: replaces every row of the server of `server` with the archive's in
    // one transaction, through a connection of its own (so every desk, this one too,
    // is told of the change). On failure the server keeps its rows.
    void copyOnto(Connection &server, const CopyProgress &progress = {});

private:
    struct Entry {
        QString target;   // file name in the data folder
        QString file;     // the extracted, checked bytes (a temporary file of the data folder)
    };
    void extractAll(::zip *archive);
    void extract(::zip *archive, long long index, const QString &target);
    void checkConfig();
    void leaveOutDeskFiles();

    QString m_dataFolder;
    std::vector<Entry> m_entries;
    QStringList m_notes;
    bool m_swapped = false;   // the incoming files are no longer this object's to remove
};

} // namespace Backup
