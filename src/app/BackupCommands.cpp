#include "app/BackupCommands.h"
#include "app/Zastav.h"
#include "data/Backup.h"
#include "data/DataModule.h"
#include "platform/ErrorReport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

namespace {

const char *const ArchiveFilter = "архив данных zip|*.zip";

QString dataFolder()
{
    return DMDomlar->dataFolder();
}

bool onServer()
{
    return DMDomlar->ADOConnection.isServer();
}

// Copying the server's rows takes a while: the status bar counts them.
CopyProgress progressIn(const QString &what)
{
    return [what](long long done, long long total) {
        FZastav->setStatusText(QStringLiteral("%1: %2 из %3 записей").arg(what).arg(done).arg(total));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// After the count, the status bar shows the database again.
void showDatabasePath()
{
    FZastav->setStatusText(QStringLiteral("Путь к базе данных: ") + DMDomlar->databasePath());
}

// The rows on the server were replaced: every dataset reads them again.
void rereadDatasets()
{
    for (const QString &name : TDMDomlar::openingOrder()) DMDomlar->table(name).requery();
    showDatabasePath();
}

// The archive is checked as for a file; then its rows replace the server's in one
// transaction, and the program goes on (every desk reads the new rows).
void RestoreOntoServer(const QString &archive)
{
    Backup::Restore restore(archive, dataFolder(), Backup::Restore::Onto::Server);
    try {
        restore.copyOnto(DMDomlar->ADOConnection, progressIn(QStringLiteral("Восстановление данных на сервере")));
    } catch (const AppError &) {
        showDatabasePath();
        throw;
    }
    rereadDatasets();
    if (!restore.notes().isEmpty()) dialogs().warning(restore.notes().join('\n'));
    dialogs().information(QStringLiteral("Данные восстановлены из архива «%1».").arg(QDir::toNativeSeparators(archive)));
}

} // namespace

void SaveDatabase()
{
    // The program's own date form, as every other date it shows: the same name on every machine.
    const QString chosen = dialogs().saveFile(QStringLiteral("Сохранение базы данных склада"),
                                              QDir(dataFolder()).filePath(Backup::proposedName(QDate::currentDate())),
                                              QString::fromUtf8(ArchiveFilter));
    if (chosen.isEmpty()) return;
    if (onServer()) {
        const auto status = qScopeGuard(showDatabasePath);
        Backup::saveServerArchive(DMDomlar->ADOConnection, Backup::archiveFileName(chosen),
                                  progressIn(QStringLiteral("Сохранение данных сервера")));
    } else {
        Backup::saveArchive(dataFolder(), Backup::archiveFileName(chosen));
    }
    dialogs().message(Dialogs::Kind::Information, QStringLiteral("Данные успешно сохранены !"), Dialogs::Buttons::Yes);
}

void RestoreDatabase()
{
    const QString chosen = dialogs().openFile(QString(), QDir(dataFolder()).filePath(QStringLiteral("Domlar")),
                                              QString::fromUtf8(ArchiveFilter));
    if (chosen.isEmpty()) return;
    if (dialogs().message(Dialogs::Kind::Warning,
                          QStringLiteral("ВНИМАНИЕ! После восстановления текущие данные заменяются данными из архива. "
                                         "Восстановить?"),
                          Dialogs::Buttons::OkCancel) != Dialogs::Ok)
        return;

    if (onServer()) {
        RestoreOntoServer(chosen);
        return;
    }
    // Everything is extracted and checked while the current database stays open.
    Backup::Restore restore(chosen, dataFolder());
    DMDomlar->closeDatabase();
    try {
        restore.swapIn();
    } catch (const AppError &) {
        reportErrors([] { DMDomlar->DataModuleCreate(); });   // the old file is back in place: go on with it
        throw;
    }
    if (!restore.notes().isEmpty()) dialogs().warning(restore.notes().join('\n'));
    dialogs().message(Dialogs::Kind::Information, QStringLiteral("Необходимо перезагрузить программу"),
                      Dialogs::Buttons::YesNo);
    FZastav->EndProgram();
}

void CompactDatabase()
{
    if (onServer()) {
        dialogs().information(QStringLiteral("База данных находится на сервере: сжатие данных не требуется, "
                                             "сервер выполняет его сам."));
        return;
    }
    // The utility waits for this copy to end; it is started only when the exit is confirmed,
    // and the program ends only when it has started.
    const QString program = DMDomlar->programFolder();
    const QString folder = QDir(program).filePath(QStringLiteral("Data"));
    const QString utility = QDir(folder).filePath(QStringLiteral("morvex.exe"));
    const QString notStarted = QStringLiteral("Сжатие данных не выполнено: не удается запустить программу сжатия «%1»: %2\n"
                                              "Программа продолжает работу.").arg(QDir::toNativeSeparators(utility));
    const QFileInfo info(utility);
    if (!info.exists())
        throw AppError(notStarted.arg(QStringLiteral("файл не найден.")));
    if (!info.isFile() || !info.isExecutable())
        throw AppError(notStarted.arg(QStringLiteral("файл не является программой или его запуск запрещен.")));
    if (!dialogs().confirm(QStringLiteral("Вы хотите выйти из программы ?"))) return;
    QProcess process;
    process.setProgram(utility);
    process.setWorkingDirectory(folder);
    if (!process.startDetached())
        throw AppError(notStarted.arg(QStringLiteral("система отказала в запуске.")));
    FZastav->EndProgram();
    QDir::setCurrent(program);
}

void wireBackupCommands()
{
    FZastav->setCommand(TFZastav::Command::Backup, SaveDatabase);
    FZastav->setCommand(TFZastav::Command::Restore, RestoreDatabase);
    FZastav->setCommand(TFZastav::Command::Compact, CompactDatabase);
}
