/*
 * Drives the backup, restore and compaction commands of the main form through its actions.
 * Scripted dialogs answer from a queue in order and record every call they get, so the tests can
 * check both the dialogs shown and what happened to the database and files. BackupForms opens the
 * main form on a test database and clears the recorded calls. saveTo queues a file name and a Yes,
 * then triggers NBackup. Later tests replay starts after an interrupted restore, and ServerForms
 * runs the same commands against a database that Data.ini names on a server.
 */
#include "app/BackupCommands.h"
#include "app/Zastav.h"
#include "data/Backup.h"
#include "support/ProgramForms.h"
#include <QAction>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// A file that cannot be opened hashes to an empty array, so a vanished database never equals a
// hash taken earlier.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Lists entry names by libzip index. A file that libzip cannot open gives an empty list, which
// fails any comparison with expected entries. zip_discard closes the archive without writing
// anything back.
QStringList zipNames(const QString &path)
{
    QStringList names;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!za) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    zip_discard(za);
    return names;
}

// Runs a command as the menu would, through the action that is the main form's child under that
// object name.
void trigger(const char *action)
{
    FZastav->findChild<QAction *>(action)->trigger();
}

struct BackupForms : ProgramForms {
    // data is declared before database, so database is built from an already set data.
    QString data = dir.file("Data");
    QString database = data + "/domlar.mde";
    BackupForms()
    {
        FZastav->FormShow();
        // Clearing after FormShow makes the call counts and indexes the tests check start at the
        // command each test triggers.
        dialogs.clearCalls();
    }
    int offers() { return stored("SELECT count(*) FROM BazaSale").toInt(); }
    QString saveTo(const QString &chosen)
    {
        dialogs.answerFile(chosen);
        // The Yes answers the message that follows the save dialog. The archive is written at the
        // chosen name plus ".zip", which is the path returned.
        dialogs.answerMessage(Dialogs::Yes);
        trigger("NBackup");
        return chosen + ".zip";
    }
};

} // namespace

TEST(BackupCommands, SaveProposesNameAndWritesArchive)
{
    BackupForms f;
    // Day, month and two-digit year on every machine, whatever the system's date form.
    const QString date = QDate::currentDate().toString("ddMMyy");
    const QString zip = f.saveTo(f.data + "/Domlar" + date);
    // Exactly two calls are expected: the save dialog, whose folder field proposes Domlar plus the
    // date, then the success note.
    ASSERT_EQ(f.dialogs.calls().size(), 2);
    const auto save = f.dialogs.calls().at(0);
    EXPECT_EQ(save.what, "save");
    EXPECT_EQ(save.title, "Сохранение базы данных склада");
    EXPECT_EQ(save.text, "архив данных zip|*.zip");
    EXPECT_EQ(save.folder, f.data + "/Domlar" + date);
    EXPECT_EQ(f.dialogs.calls().at(1).title, "Информация");
    EXPECT_EQ(f.dialogs.calls().at(1).text, "Данные успешно сохранены !");
    EXPECT_EQ(zipNames(zip), QStringList{"domlar.mde"});
    // Saving leaves the program's connection open.
    EXPECT_TRUE(DMDomlar->ADOConnection.connected());
}

// A chosen name ending in ".zip" gets a second one; the chosen file stays as it was.
TEST(BackupCommands, ChosenArchiveIsLeftAsItWas)
{
    BackupForms f;
    const QString chosen = f.dir.write("old.zip", "an older archive");
    // The ".zip" suffix is added even to a name that already has it, so old.zip becomes
    // old.zip.zip and the existing file is not overwritten.
    EXPECT_EQ(f.saveTo(chosen), f.dir.file("old.zip.zip"));
    EXPECT_EQ(zipNames(f.dir.file("old.zip.zip")), QStringList{"domlar.mde"});
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "an older archive");
}

TEST(BackupCommands, SaveWithoutDatabaseFileReportsError)
{
    BackupForms f;
    // Moving the database file away makes the save fail; the Ok queued below answers the error
    // message.
    ASSERT_TRUE(QFile::rename(f.database, f.dir.file("elsewhere.mde")));
    f.dialogs.answerFile(f.dir.file("x"));
    f.dialogs.answerMessage(Dialogs::Ok);
    trigger("NBackup");
    ASSERT_EQ(f.dialogs.calls().size(), 2);
    EXPECT_EQ(f.dialogs.calls().at(1).title, "Ошибка");
    // A failed save leaves no archive behind.
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("x.zip")));
}

// After a confirmed restore the program ends, whatever the answer to the restart note.
TEST(BackupCommands, ConfirmedRestoreEndsTheProgram)
{
    // The whole scenario runs once per answer to the restart note, each round with fresh forms.
    for (int answer : {Dialogs::Yes, Dialogs::No}) {
        BackupForms f;
        const QString zip = f.saveTo(f.dir.file("saved"));
        // The row is added after the save, so a count of 0 after the restore shows that the
        // archive's data replaced it.
        f.exec("INSERT INTO BazaSale (IDBazaSale) VALUES (1)");
        f.dialogs.clearCalls();
        f.dialogs.answerFile(zip);
        // The Ok confirms the replace question; `answer` then answers the restart note.
        f.dialogs.answerMessage(Dialogs::Ok);
        f.dialogs.answerMessage(answer);
        trigger("NRestore");

        ASSERT_EQ(f.dialogs.calls().size(), 3);   // no exit question
        // The open dialog has an empty title and starts in Data/Domlar.
        EXPECT_EQ(f.dialogs.calls().at(0).title, "");
        EXPECT_EQ(f.dialogs.calls().at(0).folder, f.data + "/Domlar");
        EXPECT_EQ(f.dialogs.calls().at(1).title, "Предупреждение");
        EXPECT_EQ(f.dialogs.calls().at(1).text,
                  "ВНИМАНИЕ! После восстановления текущие данные заменяются данными из архива. Восстановить?");
        EXPECT_EQ(f.dialogs.calls().at(2).text, "Необходимо перезагрузить программу");
        // A hidden form and a closed connection mean the program has ended.
        EXPECT_FALSE(FZastav->isVisible());
        EXPECT_FALSE(DMDomlar->ADOConnection.connected());

        // The program's connection is closed, so a separate connection reads the restored file
        // directly.
        Connection restored;
        restored.open(Connection::connectionTextFor(f.database));
        Query q(restored, "SELECT count(*) FROM BazaSale");
        q.open();
        EXPECT_EQ(q.field(0).value().toInt(), 0);
        // Exactly one copy of the replaced database is kept beside it.
        EXPECT_EQ(QDir(f.data).entryList({"domlar-before-restore-*.mde"}).size(), 1);
    }
}

// Declining the question, or an archive that is refused, keeps the database open and untouched.
TEST(BackupCommands, DeclinedOrRefusedRestoreKeepsDatabase)
{
    BackupForms f;
    // A plain-text file named .zip is refused when it is opened as an archive.
    const QString hostile = f.dir.write("hostile.zip", "not an archive at all");
    f.exec("INSERT INTO BazaSale (IDBazaSale) VALUES (1)");
    const QByteArray before = fileHash(f.database);

    f.dialogs.answerFile(hostile);
    // The first attempt declines the question with Cancel. The second confirms it and then
    // acknowledges the error.
    f.dialogs.answerMessage(Dialogs::Cancel);
    trigger("NRestore");
    f.dialogs.answerFile(hostile);
    f.dialogs.answerMessage(Dialogs::Ok);
    f.dialogs.answerMessage(Dialogs::Ok);
    trigger("NRestore");

    // The declined attempt records two calls (file, question) and the refused one records three
    // (file, question, error), so the error is the fifth call.
    ASSERT_EQ(f.dialogs.calls().size(), 5);
    EXPECT_EQ(f.dialogs.calls().at(4).title, "Ошибка");
    EXPECT_TRUE(f.dialogs.calls().at(4).text.startsWith("Архив не восстановлен"));
    EXPECT_TRUE(f.dialogs.calls().at(4).text.contains("файл не является ZIP-архивом")) << f.dialogs.calls().at(4).text.toStdString();
    EXPECT_TRUE(FZastav->isVisible());
    EXPECT_TRUE(DMDomlar->ADOConnection.connected());
    EXPECT_EQ(f.offers(), 1);
    // A byte-identical file shows that the refused archive changed nothing.
    EXPECT_EQ(fileHash(f.database), before);
}

// The utility starts only after a confirmed exit, in the data folder; the program folder becomes current.
TEST(BackupCommands, CompactionAfterConfirmedExitOnly)
{
    BackupForms f;
    const QString marker = f.dir.file("started");
    const QString utility = f.dir.write("Data/morvex.exe", QStringLiteral("#!/bin/sh\npwd > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(marker).toUtf8());
    // Owner execute permission lets the script be started.
    QFile::setPermissions(utility, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // No declines the exit question.
    f.dialogs.answerMessage(Dialogs::No);
    trigger("NCompact");
    EXPECT_TRUE(FZastav->isVisible());
    // After the refusal the data folder stays current and nothing is started.
    EXPECT_EQ(QDir::currentPath(), QDir(f.data).canonicalPath());
    EXPECT_FALSE(QFileInfo::exists(marker));

    f.dialogs.answerMessage(Dialogs::Yes);
    trigger("NCompact");
    EXPECT_FALSE(FZastav->isVisible());
    EXPECT_EQ(QDir::currentPath(), QDir(f.dir.path()).canonicalPath());
    // The utility runs as its own process, so the marker is polled every 20 ms for up to 30 s.
    for (QDeadlineTimer wait(30000); !QFileInfo::exists(marker) && !wait.hasExpired();) QThread::msleep(20);
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // The utility ran with the data folder as its working directory.
    EXPECT_EQ(started.readAll().trimmed(), QDir(f.data).canonicalPath().toUtf8());
}

// Without the utility the program says so and keeps running: no exit question, nothing closed.
TEST(BackupCommands, CompactionWithoutUtilityKeepsRunning)
{
    BackupForms f;
    // The first round has no file at all; the second has a file without execute permission. Both
    // must give the same single error.
    for (bool present : {false, true}) {
        if (present) f.dir.write("Data/morvex.exe", "not a program");   // not executable
        f.dialogs.clearCalls();
        f.dialogs.answerMessage(Dialogs::Ok);
        trigger("NCompact");
        ASSERT_EQ(f.dialogs.calls().size(), 1);
        EXPECT_EQ(f.dialogs.calls().at(0).title, "Ошибка");
        EXPECT_TRUE(f.dialogs.calls().at(0).text.startsWith("Сжатие данных не выполнено: не удается запустить программу сжатия"))
            << f.dialogs.calls().at(0).text.toStdString();
        EXPECT_TRUE(f.dialogs.calls().at(0).text.endsWith("Программа продолжает работу."));
        EXPECT_TRUE(FZastav->isVisible());
        EXPECT_TRUE(DMDomlar->ADOConnection.connected());
    }
}

// A Data.ini of the archive that points outside the data folder is left out, and the user is told.
TEST(BackupCommands, RestoreTellsWhatWasLeftOut)
{
    BackupForms f;
    const QString zip = f.saveTo(f.dir.file("saved"));
    // The desk's own Data.ini, with an empty Baza, must come through the restore unchanged.
    f.dir.write("Data/Data.ini", "[Path]\r\nBaza=\r\n");
    {
        zip_t *za = zip_open(QFile::encodeName(zip).constData(), 0, nullptr);
        ASSERT_TRUE(za);
        static const char config[] = "[Path]\r\nBaza=/somewhere/else.mde\r\n";
        // sizeof - 1 leaves out the terminating zero. The entry names an absolute path outside the
        // data folder, and zip_close writes it into the archive.
        zip_file_add(za, "Data.ini", zip_source_buffer(za, config, sizeof(config) - 1, 0), 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    f.dialogs.clearCalls();
    f.dialogs.answerFile(zip);
    f.dialogs.answerMessage(Dialogs::Ok);
    f.dialogs.answerMessage(Dialogs::Ok);
    // Answers, in order: the replace question, the left-out warning, then the restart note. This
    // gives four calls, with the warning at index 2.
    f.dialogs.answerMessage(Dialogs::Yes);
    trigger("NRestore");
    ASSERT_EQ(f.dialogs.calls().size(), 4);
    EXPECT_EQ(f.dialogs.calls().at(2).title, "Предупреждение");
    EXPECT_TRUE(f.dialogs.calls().at(2).text.contains("«/somewhere/else.mde» вне папки данных")) << f.dialogs.calls().at(2).text.toStdString();
    EXPECT_EQ(f.dialogs.calls().at(3).text, "Необходимо перезагрузить программу");
    QFile config(f.data + "/Data.ini");
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // The archive's Data.ini was not written over the desk's own.
    EXPECT_EQ(config.readAll(), "[Path]\r\nBaza=\r\n");
}

// A start after a restore killed between its two moves of the database finishes the swap,
// says so, and works on the restored data; one killed earlier is undone.
TEST(BackupCommands, StartFinishesOrUndoesAnInterruptedRestore)
{
    // The database starts with one offer. destroyForms closes the program so its files can be
    // arranged and a start replayed with createForms.
    ProgramForms f({"INSERT INTO BazaSale (IDBazaSale) VALUES (7)"});
    const QString data = f.dir.file("Data");
    destroyForms();
    QFile::copy(data + "/domlar.mde", f.dir.file("restored.mde"));
    {
        Connection c;
        c.open(Connection::connectionTextFor(f.dir.file("restored.mde")));
        // The copy holds offers 7 and 8, so a row count of 2 shows the restored database is in use
        // and 1 shows the original.
        c.execute("INSERT INTO BazaSale (IDBazaSale) VALUES (8)");
    }

    // Killed before the database was replaced: the layouts go back, the database stays.
    f.dir.write("Data/BazaGrid.ini", "restored layout");
    // An incoming database and an aside layout, with the database not yet renamed, is the state of
    // a restore killed before the replacement.
    f.dir.write("Data/domlar-restore-aside-BazaGrid.ini", "the user's layout");
    QFile::copy(f.dir.file("restored.mde"), data + "/" + Backup::IncomingDatabaseName);
    f.dialogs.answerMessage(Dialogs::Ok);
    createForms(f.dir.path());
    ASSERT_GE(f.dialogs.calls().size(), 1);
    EXPECT_EQ(f.dialogs.calls().at(0).title, "Информация");
    EXPECT_TRUE(f.dialogs.calls().at(0).text.contains("отменено")) << f.dialogs.calls().at(0).text.toStdString();
    // One row: the original database stayed.
    EXPECT_EQ(DMDomlar->table("ADOTBazaSale").recordCount(), 1);
    QFile layout(data + "/BazaGrid.ini");
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    // The layout set aside was put back.
    EXPECT_EQ(layout.readAll(), "the user's layout");
    destroyForms();

    // Killed between the two moves of the database: the restored one goes in place.
    ASSERT_TRUE(QFile::rename(data + "/domlar.mde", data + "/domlar-before-restore-2006-01-09_14-30-05.mde"));
    QFile::copy(f.dir.file("restored.mde"), data + "/" + Backup::IncomingDatabaseName);
    f.dialogs.clearCalls();
    f.dialogs.answerMessage(Dialogs::Ok);
    createForms(f.dir.path());
    ASSERT_GE(f.dialogs.calls().size(), 1);
    EXPECT_EQ(f.dialogs.calls().at(0).title, "Информация");
    EXPECT_TRUE(f.dialogs.calls().at(0).text.contains("завершено")) << f.dialogs.calls().at(0).text.toStdString();
    EXPECT_TRUE(DMDomlar->ADOConnection.connected());
    EXPECT_EQ(DMDomlar->databasePath(), data + "/domlar.mde");
    EXPECT_EQ(DMDomlar->table("ADOTBazaSale").recordCount(), 2);
    // Finishing the swap uses up the incoming file.
    EXPECT_FALSE(QFileInfo::exists(data + "/" + Backup::IncomingDatabaseName));
    // Every queued answer was taken, so no expected dialog was skipped.
    EXPECT_TRUE(f.dialogs.allAnswered());
}

// The whole story: a backup is saved, the database is damaged, the backup restored,
// and the program started again works on the restored data.
TEST(BackupCommands, SaveDamageRestoreStartAgain)
{
    ProgramForms f({"INSERT INTO BazaSale (IDBazaSale) VALUES (7)"});
    const QString database = f.dir.file("Data/domlar.mde");
    FZastav->FormShow();
    f.dialogs.answerFile(f.dir.file("backup"));
    f.dialogs.answerMessage(Dialogs::Yes);
    trigger("NBackup");

    QFile damage(database);
    ASSERT_TRUE(damage.open(QIODevice::ReadWrite));
    ASSERT_TRUE(damage.seek(4096));
    // Eight 4096-byte pages from offset 4096 are overwritten with one repeated byte.
    damage.write(QByteArray(8 * 4096, '\x5A'));
    damage.close();

    f.dialogs.answerFile(f.dir.file("backup.zip"));
    f.dialogs.answerMessage(Dialogs::Ok);
    // Ok confirms the replace question and Yes answers the restart note.
    f.dialogs.answerMessage(Dialogs::Yes);
    trigger("NRestore");
    EXPECT_FALSE(FZastav->isVisible());
    destroyForms();

    createForms(f.dir.path());   // the program started again
    EXPECT_TRUE(DMDomlar->ADOConnection.connected());
    // The single row is the offer saved before the damage.
    EXPECT_EQ(DMDomlar->table("ADOTBazaSale").recordCount(), 1);
    EXPECT_TRUE(f.dialogs.allAnswered());
}

namespace {

// The program started on a database server: Data.ini names it, the data folder has no file.
struct ServerForms {
    ServerDatabase server;
    TempDir elsewhere;
    // The lambda reads server.address, so server is declared, and built, before forms.
    ProgramForms forms{ProgramForms::NoDatabase{[this](ScopedScriptedDialogs &) {
        forms.dir.write("Data/Data.ini", ("[Path]\r\nBaza=" + server.address + "\r\n").toUtf8());
    }}};
    ServerForms()
    {
        FZastav->FormShow();
        forms.dialogs.clearCalls();
    }
    QStringList offers()
    {
        // The offers as the program's table shows them, by their IDBazaSale texts.
        return columnTexts(DMDomlar->table("ADOTBazaSale"), "IDBazaSale");
    }
    // An archive as a single desk saves it: its file with these offers, and extra entries.
    QString fileBackup(const QStringList &offers, const std::vector<std::pair<const char *, QByteArray>> &extra = {})
    {
        const QString data = elsewhere.file("Data");
        // Builds a desk database in another folder and saves it with Backup::saveArchive as a desk
        // would. The extra entries are then appended to that archive.
        const QString file = createTestDatabase(data + "/domlar.mde");
        Connection c;
        c.open(Connection::connectionTextFor(file));
        for (const QString &id : offers) c.execute("INSERT INTO BazaSale (IDBazaSale) VALUES (" + id + ")");
        const QString zip = elsewhere.file("desk.zip");
        Backup::saveArchive(data, zip);
        zip_t *za = zip_open(QFile::encodeName(zip).constData(), 0, nullptr);
        for (const auto &[name, bytes] : extra)
            zip_file_add(za, name, zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0), 0);
        zip_close(za);
        return zip;
    }
};

// The suite is instantiated only with Backend::Server below.
class BackupOnServer : public BothBackends {};

} // namespace

// "Сохранить" on a server writes the server's rows as the one-entry archive of a single desk,
// and that archive restores onto a single desk.
TEST_P(BackupOnServer, SavedServerDataRestoreOnASingleDesk)
{
    TempDir kept;
    const QString zip = kept.file("server.zip");
    {
        ServerForms s;
        s.forms.exec("INSERT INTO BazaSale (IDBazaSale, NameType, Price) VALUES (41, 'Дом с ёлкой', 12345678)", "ADOTBazaSale");
        s.forms.exec("INSERT INTO BazaSale (IDBazaSale) VALUES (42)", "ADOTBazaSale");
        s.forms.dialogs.answerFile(kept.file("server"));
        s.forms.dialogs.answerMessage(Dialogs::Yes);
        trigger("NBackup");
        // The same two dialogs as on a desk, and the connection is still the server's.
        EXPECT_EQ(s.forms.dialogs.calls().size(), 2);
        EXPECT_EQ(s.forms.dialogs.calls().at(1).text, "Данные успешно сохранены !");
        EXPECT_TRUE(DMDomlar->ADOConnection.isServer());
    }
    // Read after ServerForms has gone: the archive holds only domlar.mde.
    EXPECT_EQ(zipNames(zip), QStringList{"domlar.mde"});

    BackupForms desk;
    desk.dialogs.answerFile(zip);
    desk.dialogs.answerMessage(Dialogs::Ok);
    desk.dialogs.answerMessage(Dialogs::Yes);
    trigger("NRestore");
    EXPECT_FALSE(FZastav->isVisible());
    Connection restored;
    restored.open(Connection::connectionTextFor(desk.database));
    // ORDER BY rowid keeps insertion order, so offer 41 is first. Its text with ё and its money
    // amount must come through the round trip.
    Query q(restored, "SELECT IDBazaSale, NameType, Price FROM BazaSale ORDER BY rowid");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(0).value().toInt(), 41);
    EXPECT_EQ(q.field(1).value().toString(), "Дом с ёлкой");
    EXPECT_EQ(q.field(2).value().value<Money>().units(), 12345678);
}

// "Восстановить" on a server checks the archive as on a desk, then replaces the server's rows,
// and the program goes on with them; the desk's own files of the archive are left out.
TEST_P(BackupOnServer, RestoreReplacesTheServersRowsAndGoesOn)
{
    ServerForms s;
    s.forms.exec("INSERT INTO BazaSale (IDBazaSale) VALUES (1)", "ADOTBazaSale");
    const QString hostile = s.elsewhere.write("hostile.zip", "not an archive at all");
    s.forms.dialogs.answerFile(hostile);
    s.forms.dialogs.answerMessage(Dialogs::Ok);
    // The refused attempt gives three calls: file, question, error.
    s.forms.dialogs.answerMessage(Dialogs::Ok);
    trigger("NRestore");
    ASSERT_EQ(s.forms.dialogs.calls().size(), 3);
    EXPECT_TRUE(s.forms.dialogs.calls().at(2).text.startsWith("Архив не восстановлен"));
    // The server's rows are untouched after the refusal.
    EXPECT_EQ(s.offers(), QStringList{"1"});

    // A desk archive with offers 7 and 8 and a Data.ini entry belonging to that desk.
    const QString zip = s.fileBackup({"7", "8"}, {{"Data.ini", "[Path]\r\nBaza=domlar.mde\r\n"}});
    s.forms.dialogs.clearCalls();
    s.forms.dialogs.answerFile(zip);
    s.forms.dialogs.answerMessage(Dialogs::Ok);
    s.forms.dialogs.answerMessage(Dialogs::Ok);
    // Answers the replace question, the left-out warning and the final note, in that order.
    s.forms.dialogs.answerMessage(Dialogs::Ok);
    trigger("NRestore");

    ASSERT_EQ(s.forms.dialogs.calls().size(), 4);
    EXPECT_EQ(s.forms.dialogs.calls().at(2).title, "Предупреждение");
    EXPECT_TRUE(s.forms.dialogs.calls().at(2).text.startsWith("Файл Data.ini из архива не восстановлен"));
    EXPECT_EQ(s.forms.dialogs.calls().at(3).title, "Информация");
    EXPECT_EQ(s.forms.dialogs.calls().at(3).text, "Данные восстановлены из архива «" + zip + "».");
    // Unlike a desk, a server restore keeps the program running.
    EXPECT_TRUE(FZastav->isVisible());
    EXPECT_EQ(s.offers(), QStringList({"7", "8"}));
    // Checked on the server itself, not only through the grid's table.
    EXPECT_EQ(s.forms.stored("SELECT count(*) FROM BazaSale").toInt(), 2);
    // The data folder still holds only its Data.ini: neither a database file nor the archive's
    // Data.ini was written there.
    EXPECT_EQ(QDir(s.forms.dir.file("Data")).entryList(QDir::Files), QStringList{"Data.ini"});
}

// "Сжатие данных" on a server only says that the server does it itself.
TEST_P(BackupOnServer, CompactionIsNotNeeded)
{
    ServerForms s;
    s.forms.dialogs.answerMessage(Dialogs::Ok);
    trigger("NCompact");
    ASSERT_EQ(s.forms.dialogs.calls().size(), 1);
    EXPECT_EQ(s.forms.dialogs.calls().at(0).title, "Информация");
    EXPECT_EQ(s.forms.dialogs.calls().at(0).text,
              "База данных находится на сервере: сжатие данных не требуется, сервер выполняет его сам.");
    EXPECT_TRUE(FZastav->isVisible());
    EXPECT_TRUE(DMDomlar->ADOConnection.connected());
}

// backendName names each instance after its backend.
INSTANTIATE_TEST_SUITE_P(Server, BackupOnServer, testing::Values(Backend::Server), backendName);
