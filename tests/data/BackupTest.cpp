#include "data/Backup.h"
#include "data/Query.h"
#include "platform/AppError.h"
#include "support/TestDatabase.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QProcess>
#include <QStandardPaths>
#include "support/OpenFiles.h"
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <zip.h>
#include <QElapsedTimer>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ZipEntry { QString name; QByteArray bytes; };

// Writes a real archive with libzip, each entry deflated.
QString writeZip(const QString &path, const std::vector<ZipEntry> &entries)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) throw std::runtime_error("zip_open");
    for (const ZipEntry &e : entries) {
        zip_source_t *s = zip_source_buffer(za, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
        const zip_int64_t i = zip_file_add(za, e.name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0) throw std::runtime_error(zip_strerror(za));
        zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(za) != 0) throw std::runtime_error("zip_close");
    return path;
}

struct Listed { QString name; QByteArray bytes; int method; };

std::vector<Listed> listZip(const QString &path)
{
    std::vector<Listed> out;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, nullptr);
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        out.push_back({QString::fromUtf8(st.name), bytes, int(st.comp_method)});
    }
    zip_discard(za);
    return out;
}

// Overwrites a 32-bit little-endian field of the first entry in both the local
// and the central header (offsets from each header's signature).
void patchField(QByteArray &zip, int localOffset, int centralOffset, quint32 value)
{
    auto put = [&](qsizetype at) {
        for (int b = 0; b < 4; ++b) zip[at + b] = char((value >> (8 * b)) & 0xFF);
    };
    put(localOffset);
    put(zip.indexOf(QByteArray("PK\x01\x02", 4)) + centralOffset);
}

quint32 field(const QByteArray &zip, int offset)
{
    quint32 v = 0;
    for (int b = 0; b < 4; ++b) v |= quint32(quint8(zip[offset + b])) << (8 * b);
    return v;
}

// A data folder with the program's database holding one offer.
struct DataFolder {
    TempDir dir;
    QString data = dir.file("Data");
    QString database;
    DataFolder()
    {
        QDir().mkpath(data);
        database = createTestDatabase(data + "/domlar.mde");
        addOffer(database, 1);
    }
    static void addOffer(const QString &path, int id)
    {
        Connection c;
        c.open(Connection::connectionTextFor(path));
        c.execute(QStringLiteral("INSERT INTO BazaSale (IDBazaSale) VALUES (%1)").arg(id));
    }
    static QStringList offers(const QString &path)
    {
        Connection c;
        c.open(Connection::connectionTextFor(path));
        Query q(c, QStringLiteral("SELECT IDBazaSale FROM BazaSale ORDER BY IDBazaSale"));
        q.open();
        QStringList ids;
        for (q.first(); !q.eof(); q.next()) ids << q.field(0).value().toString();
        return ids;
    }
    QStringList files() const { return QDir(data).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

} // namespace

TEST(Backup, DateText)
{
    struct Case { QDate date; const char *format, *text; };
    const Case cases[] = {
        {QDate(2006, 1, 9), "dd.MM.yyyy", "090106"},
        {QDate(2025, 12, 31), "dd.MM.yyyy", "311225"},
        {QDate(2006, 1, 9), "dd/MM/yyyy", "090106"},   // a slash would make a folder of the name
        {QDate(2006, 1, 9), "d.M.yy", "9106"},         // too short to lose characters
        {QDate(2006, 1, 9), "yyyy-MM-dd", "200609"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Backup::dateText(c.date, c.format), c.text) << c.format;
}

// The proposed name takes the program's own date form, whatever the system's locale.
TEST(Backup, ProposedName)
{
    const QLocale saved;
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
                                  QLocale(QLocale::Russian, QLocale::Russia)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(Backup::proposedName(QDate(2026, 12, 13)), "Domlar131226") << locale.name().toStdString();
    }
    QLocale::setDefault(saved);
}

TEST(Backup, ArchiveNameAlwaysGetsZip)
{
    EXPECT_EQ(Backup::archiveFileName("/d/Domlar090106"), "/d/Domlar090106.zip");
    EXPECT_EQ(Backup::archiveFileName("/d/old.zip"), "/d/old.zip.zip");
}

TEST(Backup, ArchiveHoldsTheDatabaseAloneWithoutFolder)
{
    DataFolder f;
    const QString zip = f.dir.file("Domlar090106.zip");
    Backup::saveArchive(f.data, zip);
    const auto entries = listZip(zip);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "domlar.mde");
    EXPECT_EQ(entries[0].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries[0].bytes, readAll(f.database));
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"Domlar090106.zip"});   // no temporary file left

    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (unzip.isEmpty()) GTEST_SKIP() << "unzip is not installed";
    QProcess p;
    p.start(unzip, {"-t", zip});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData();
}

// The entry keeps the file's own name, found without regard to letter case, whatever its permissions.
TEST(Backup, ReadOnlyDatabaseUnderOtherCase)
{
    DataFolder f;
    const QString upper = f.data + "/Domlar.mde";
    ASSERT_TRUE(QFile::rename(f.database, upper));
    QFile::setPermissions(upper, QFileDevice::ReadOwner);
    const QString zip = f.dir.file("b.zip");
    f.dir.write("b.zip", "an older archive");
    Backup::saveArchive(f.data, zip);
    const auto entries = listZip(zip);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Domlar.mde");
    EXPECT_EQ(entries[0].bytes, readAll(upper));
}

TEST(Backup, NoDatabaseInDataFolder)
{
    TempDir dir;
    QDir().mkpath(dir.file("Data"));
    const QString zip = dir.file("x.zip");
    try {
        Backup::saveArchive(dir.file("Data"), zip);
        FAIL() << "saved without a database";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.text().contains("нет файла базы данных domlar.mde")) << e.text().toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A failing write leaves nothing under the chosen name and reports the system's text.
TEST(Backup, FailedWriteLeavesNoFile)
{
    DataFolder f;
    QDir().mkpath(f.dir.file("taken.zip"));   // the name is a folder: the final rename fails
    struct Case { QString path, text; };
    const Case cases[] = {
        {f.dir.file("taken.zip"), "на этом месте находится папка"},
        {f.dir.file("missing/x.zip"), "не найдена"},
    };
    for (const Case &c : cases) {
        try {
            Backup::saveArchive(f.data, c.path);
            ADD_FAILURE() << "saved to " << c.path.toStdString();
        } catch (const AppError &e) {
            EXPECT_TRUE(e.text().contains(c.text)) << e.text().toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(f.dir.file("taken.zip")).isDir());
    EXPECT_TRUE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A saved archive replaces the database; the replaced one is kept beside.
TEST(Backup, RestoreReplacesAndKeepsThePrevious)
{
    DataFolder f;
    const QString zip = f.dir.file("a.zip");
    Backup::saveArchive(f.data, zip);
    DataFolder::addOffer(f.database, 2);
    const QByteArray current = readAll(f.database);

    Backup::Restore restore(zip, f.data);
    EXPECT_EQ(DataFolder::offers(f.database), QStringList({"1", "2"}));   // nothing replaced before the swap
    const QString kept = restore.swapIn(QDateTime(QDate(2006, 1, 9), QTime(14, 30, 5)));
    EXPECT_EQ(QFileInfo(kept).fileName(), "domlar-before-restore-2006-01-09_14-30-05.mde");
    EXPECT_EQ(readAll(kept), current);
    EXPECT_EQ(DataFolder::offers(f.database), QStringList({"1"}));
    EXPECT_EQ(f.files(), QStringList({"domlar-before-restore-2006-01-09_14-30-05.mde", "domlar.mde"}));
}

// The program's own files are taken: "Domlar.mde" and "BAZAGRID.INI" replace the files named in other
// letter case and keep their permissions; a journal of the replaced database is not left beside either copy.
TEST(Backup, RestoreTakesTheProgramsFiles)
{
    DataFolder f;
    const QByteArray database = readAll(f.database);
    f.dir.write("Data/BazaGrid.ini", "old layout");
    f.dir.write("Data/domlar.mde-journal", "a journal of the replaced file");
    QFile::setPermissions(f.database, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(f.data + "/BazaGrid.ini", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    const QFileDevice::Permissions databaseMode = QFileInfo(f.database).permissions();
    const QFileDevice::Permissions gridMode = QFileInfo(f.data + "/BazaGrid.ini").permissions();
    const QByteArray config = "[Path]\r\nBaza=" + (f.data + "/domlar.mde").toUtf8() + "\r\n";
    const QString zip = writeZip(f.dir.file("a.zip"), {{"Domlar.mde", database},
                                                       {"BAZAGRID.INI", "new layout"},
                                                       {"data.ini", config}});
    Backup::Restore restore(zip, f.data);
    EXPECT_EQ(restore.targetNames(), QStringList({"domlar.mde", "BazaGrid.ini", "Data.ini"}));
    EXPECT_TRUE(restore.notes().isEmpty());
    const QString kept = restore.swapIn();
    EXPECT_EQ(readAll(f.data + "/BazaGrid.ini"), "new layout");
    EXPECT_EQ(readAll(f.data + "/Data.ini"), config);
    EXPECT_EQ(readAll(f.data + "/domlar.mde"), database);
    EXPECT_EQ(QFileInfo(f.database).permissions(), databaseMode);
    EXPECT_EQ(QFileInfo(f.data + "/BazaGrid.ini").permissions(), gridMode);
    EXPECT_EQ(f.files(), QStringList({"BazaGrid.ini", "Data.ini", QFileInfo(kept).fileName(), "domlar.mde"}));
    EXPECT_EQ(DataFolder::offers(kept), QStringList({"1"}));
}

// A file that replaces nothing gets the permissions of any new file, not those of a temporary one.
TEST(Backup, RestoredNewFileHasTheUsualPermissions)
{
    DataFolder f;
    const QString zip = writeZip(f.dir.file("a.zip"), {{"domlar.mde", readAll(f.database)}, {"BazaGrid.ini", "layout"}});
    f.dir.write("Data/probe", "");
    const QFileDevice::Permissions usual = QFileInfo(f.data + "/probe").permissions();
    QFile::remove(f.data + "/probe");
    Backup::Restore restore(zip, f.data);
    restore.swapIn();
    EXPECT_EQ(QFileInfo(f.data + "/BazaGrid.ini").permissions(), usual);
}

// Data.ini from an archive is taken only when it names a file inside the data folder.
TEST(Backup, DataIniPointingOutsideIsLeftOut)
{
    struct Case { QByteArray path; bool taken; };
    const Case cases[] = {
        {"domlar2.mde", true},
        {"sub/../domlar2.mde", true},
        {"", true},
        {"../domlar.mde", false},
        {"/etc/passwd", false},
        {"C:\\Domlar\\Data\\domlar.mde", false},
    };
    for (const Case &c : cases) {
        DataFolder f;
        f.dir.write("Data/Data.ini", "[Path]\r\nBaza=current\r\n");
        const QByteArray config = "[Path]\r\nBaza=" + c.path + "\r\n";
        const QString zip = writeZip(f.dir.file("a.zip"), {{"domlar.mde", readAll(f.database)}, {"Data.ini", config}});
        Backup::Restore restore(zip, f.data);
        if (c.taken) {
            EXPECT_TRUE(restore.notes().isEmpty()) << c.path.constData();
        } else {
            ASSERT_EQ(restore.notes().size(), 1) << c.path.constData();
            EXPECT_TRUE(restore.notes()[0].contains("вне папки данных")) << restore.notes()[0].toStdString();
            EXPECT_TRUE(restore.notes()[0].contains(QString::fromUtf8(c.path))) << restore.notes()[0].toStdString();
        }
        restore.swapIn();
        EXPECT_EQ(readAll(f.data + "/Data.ini"), c.taken ? config : QByteArray("[Path]\r\nBaza=current\r\n")) << c.path.constData();
        EXPECT_FALSE(f.files().join(' ').contains("domlar-restore")) << c.path.constData();
    }
}

// With no database in the data folder, the restored one takes the name the program looks for.
TEST(Backup, RestoreIntoFolderWithoutDatabase)
{
    DataFolder f;
    const QByteArray database = readAll(f.database);
    ASSERT_TRUE(QFile::remove(f.database));
    Backup::Restore restore(writeZip(f.dir.file("a.zip"), {{"DOMLAR.MDE", database}}), f.data);
    EXPECT_EQ(restore.swapIn(), QString());   // nothing to keep
    EXPECT_EQ(f.files(), QStringList{"domlar.mde"});
    EXPECT_EQ(readAll(f.database), database);
}

// A copy of the data folder's database changed by `change`: its bytes.
QByteArray changedDatabase(const DataFolder &f, const QString &change)
{
    const QString copy = f.dir.file("changed.mde");
    QFile::remove(copy);
    QFile::copy(f.database, copy);
    {
        Connection c;
        c.open(Connection::connectionTextFor(copy));
        c.execute(change);
    }
    const QByteArray bytes = readAll(copy);
    QFile::remove(copy);
    return bytes;
}

// The header of a valid SQLite rollback journal for a one-page database.
QByteArray journalHeader()
{
    QByteArray j = QByteArray::fromHex("d9d505f920a163d7" "00000000" "12345678" "00000001" "00000200" "00001000");
    j.resize(512, '\0');
    return j;
}

// Hostile and damaged archives are refused, each for its own reason, before anything is replaced.
TEST(Backup, HostileArchivesAreRefused)
{
    struct Case {
        const char *what;
        std::function<QByteArray(const DataFolder &f, const QByteArray &database, const QString &zipPath)> make;
        const char *reason;
    };
    auto single = [](const QString &name) {
        return [name](const DataFolder &, const QByteArray &db, const QString &zip) { return readAll(writeZip(zip, {{name, db}})); };
    };
    auto withEntry = [](const QString &name, const QByteArray &bytes) {
        return [name, bytes](const DataFolder &, const QByteArray &db, const QString &zip) {
            return readAll(writeZip(zip, {{"domlar.mde", db}, {name, bytes}}));
        };
    };
    const char *folderPart = "содержит папку или путь";
    const char *notOurs = "которого не бывает в резервной копии программы";
    const Case cases[] = {
        {"parent folder", single("../domlar.mde"), folderPart},
        {"absolute path", single("/var/x/domlar.mde"), folderPart},
        {"sub folder", single("sub/domlar.mde"), folderPart},
        {"database and a file in the parent folder", withEntry("../x", "outside"), folderPart},
        {"database and a file in a sub folder", withEntry("sub/x", "inside a folder"), folderPart},
        {"database and a backslash path", withEntry("..\\x", "outside"), folderPart},
        {"database and its journal", withEntry("domlar.mde-journal", journalHeader()), notOurs},
        {"database and a program", withEntry("morvex.exe", "#!/bin/sh\necho planted\n"), notOurs},
        {"database and a note", withEntry("notes.txt", "заметки"), notOurs},
        {"no database", single("BazaGrid.ini"), "в архиве нет файла базы данных domlar.mde"},
        {"database twice", [](const DataFolder &, const QByteArray &db, const QString &zip) {
             return readAll(writeZip(zip, {{"domlar.mde", db}, {"DOMLAR.MDE", db}}));
         }, "записан в архиве дважды"},
        {"bad CRC", [](const DataFolder &, const QByteArray &db, const QString &zip) {
             QByteArray bytes = readAll(writeZip(zip, {{"domlar.mde", db}}));
             patchField(bytes, 14, 16, field(bytes, 14) ^ 0x5A5A5A5A);
             return bytes;
         }, "контрольная сумма файла «domlar.mde» не совпадает"},
        {"not a database", [](const DataFolder &, const QByteArray &, const QString &zip) {
             return readAll(writeZip(zip, {{"domlar.mde", QByteArray(8192, 'x')}}));
         }, "не является базой данных программы"},
        // Read to its end, the entry would fail on its CRC: refused as no database, it
        // was judged by its first page, before the rest was written.
        {"megabytes that are no database, with a bad CRC", [](const DataFolder &, const QByteArray &, const QString &zip) {
             QByteArray noise(3 * 1024 * 1024, Qt::Uninitialized);
             QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
             QByteArray bytes = readAll(writeZip(zip, {{"domlar.mde", noise}}));
             patchField(bytes, 14, 16, field(bytes, 14) ^ 0x5A5A5A5A);
             return bytes;
         }, "не является базой данных программы"},
        {"database without a table of the program", [](const DataFolder &f, const QByteArray &, const QString &zip) {
             return readAll(writeZip(zip, {{"domlar.mde", changedDatabase(f, "DROP TABLE SprBalkon")}}));
         }, "нет таблицы «SprBalkon»"},
        {"database without a column of the program", [](const DataFolder &f, const QByteArray &, const QString &zip) {
             return readAll(writeZip(zip, {{"domlar.mde", changedDatabase(f, "DROP TABLE BazaSale; CREATE TABLE BazaSale (IDBazaSale INTEGER)")}}));
         }, "в таблице «BazaSale» базы данных «domlar.mde» нет колонки «DateReg»"},
        {"not a ZIP archive", [](const DataFolder &, const QByteArray &, const QString &) {
             return QByteArray("not an archive at all");
         }, "файл не является ZIP-архивом"},
        {"truncated", [](const DataFolder &, const QByteArray &db, const QString &zip) {
             return readAll(writeZip(zip, {{"domlar.mde", db}})).left(db.size() / 2);
         }, "файл не является ZIP-архивом"},
        {"a database unpacking to far more than it packs", [](const DataFolder &, const QByteArray &, const QString &zip) {
             return readAll(writeZip(zip, {{"domlar.mde", QByteArray(64 * 1024 * 1024, '\0')}}));
         }, "распаковывается в 67108864 байт, во много раз больше"},
        {"a settings file of megabytes", withEntry("BazaGrid.ini", QByteArray(2 * 1024 * 1024, 'x')),
         "файл «BazaGrid.ini» в архиве слишком велик"},
        {"declared size too small", [](const DataFolder &, const QByteArray &db, const QString &zip) {
             QByteArray bytes = readAll(writeZip(zip, {{"domlar.mde", db}}));
             patchField(bytes, 22, 24, quint32(db.size() / 2));
             return bytes;
         }, "файл «domlar.mde» длиннее объявленного размера"},
    };
    for (const Case &c : cases) {
        DataFolder f;
        Connection open;
        open.open(Connection::connectionTextFor(f.database));
        const QByteArray before = fileHash(f.database);
        const QStringList filesBefore = f.files();
        const QString zip = f.dir.file("hostile.zip");
        const QByteArray bytes = c.make(f, readAll(f.database), zip);
        QFile out(zip);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();

        try {
            Backup::Restore restore(zip, f.data);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.text().startsWith("Архив не восстановлен: ")) << c.what << ": " << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.reason))) << c.what << ": " << e.text().toStdString();
            EXPECT_TRUE(e.text().endsWith("Текущие данные не изменены.")) << c.what << ": " << e.text().toStdString();
        }
        EXPECT_EQ(fileHash(f.database), before) << c.what;
        EXPECT_EQ(f.files(), filesBefore) << c.what;   // no temporary file left behind
        EXPECT_FALSE(QFileInfo::exists(f.dir.file("var/x/domlar.mde"))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(f.dir.file("x"))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(f.data + "/sub")) << c.what;
        EXPECT_NO_THROW(open.execute("SELECT count(*) FROM BazaSale")) << c.what;
    }
}

namespace {

// Every file of a folder with its bytes.
std::map<QString, QByteArray> snapshot(const QString &folder)
{
    std::map<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files[name] = readAll(QDir(folder).filePath(name));
    return files;
}

// A data folder with layouts and a configuration, and an archive of another database with its own.
struct SwapFolder : DataFolder {
    QString zip;
    SwapFolder()
    {
        dir.write("Data/BazaGrid.ini", "old layout");
        dir.write("Data/Data.ini", "[Path]\r\nBaza=\r\n");
        const QString other = dir.file("other.mde");
        QFile::copy(database, other);
        addOffer(other, 5);
        zip = writeZip(dir.file("a.zip"), {{"domlar.mde", readAll(other)},
                                           {"BazaGrid.ini", "new layout"},
                                           {"Data.ini", "[Path]\r\nBaza=domlar.mde\r\n"}});
    }
};

} // namespace

// A move that fails half-way (a folder stands at the name the second file is moved aside to)
// puts back every file already moved: the data folder is as it was, byte for byte.
TEST(Backup, SwapFailingHalfWayPutsEverythingBack)
{
    SwapFolder f;
    const auto before = snapshot(f.data);
    QDir().mkpath(f.data + "/domlar-restore-aside-Data.ini");
    {
        Backup::Restore restore(f.zip, f.data);
        try {
            restore.swapIn();
            ADD_FAILURE() << "swapped in";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.text().startsWith("Архив не восстановлен: Не удается переименовать")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("на этом месте находится папка")) << e.text().toStdString();
            EXPECT_TRUE(e.text().endsWith("Текущие данные не изменены.")) << e.text().toStdString();
        }
        for (const auto &[name, bytes] : before) EXPECT_EQ(readAll(f.data + "/" + name), bytes) << name.toStdString();
    }
    EXPECT_EQ(snapshot(f.data), before);
}

// The same when the database's own move fails after the old database was moved aside.
TEST(Backup, SwapFailingAtTheDatabasePutsEverythingBack)
{
    SwapFolder f;
    const auto before = snapshot(f.data);
    {
        Backup::Restore restore(f.zip, f.data);
        EXPECT_THROW(restore.swapIn(QDateTime::currentDateTime(), [&](Backup::Restore::Step step) {
            if (step == Backup::Restore::Step::DatabaseKept)
                QFile::remove(f.data + "/" + Backup::IncomingDatabaseName);
        }), AppError);
    }
    EXPECT_EQ(snapshot(f.data), before);
    EXPECT_EQ(DataFolder::offers(f.database), QStringList({"1"}));
}

// A move back that fails is reported with the names the files were left under.
TEST(Backup, FailedRollbackIsReported)
{
    SwapFolder f;
    const QByteArray database = readAll(f.database);
    std::optional<Backup::Restore> restore(std::in_place, f.zip, f.data);
    try {
        restore->swapIn(QDateTime(QDate(2006, 1, 9), QTime(14, 30, 5)), [&](Backup::Restore::Step step) {
            if (step == Backup::Restore::Step::DatabaseKept) f.dir.write("Data/domlar.mde/blocker", "a folder in the way");
        });
        ADD_FAILURE() << "swapped in";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.text().contains("Замененные файлы не удалось вернуть на место")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("domlar-before-restore-2006-01-09_14-30-05.mde")) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains("Текущие данные не изменены")) << e.text().toStdString();
    }
    EXPECT_EQ(readAll(f.data + "/domlar-before-restore-2006-01-09_14-30-05.mde"), database);
    EXPECT_EQ(readAll(f.data + "/BazaGrid.ini"), "old layout");   // the moves that could go back went back
    EXPECT_EQ(readAll(f.data + "/Data.ini"), "[Path]\r\nBaza=\r\n");

    // The incoming database stays for the next start, which finishes the swap once the way is free.
    restore.reset();
    ASSERT_TRUE(QFileInfo::exists(f.data + "/" + Backup::IncomingDatabaseName));
    ASSERT_TRUE(QDir(f.database).removeRecursively());
    const QString text = Backup::recoverInterruptedRestore(f.data);
    EXPECT_TRUE(text.contains("завершено")) << text.toStdString();
    EXPECT_EQ(DataFolder::offers(f.database), QStringList({"1", "5"}));
    EXPECT_EQ(f.files(), QStringList({"BazaGrid.ini", "Data.ini", "domlar-before-restore-2006-01-09_14-30-05.mde", "domlar.mde"}));
}

// A restore killed between moving the old database aside and putting the new one in place
// leaves no domlar.mde; the next start finishes the swap.
TEST(BackupDeathTest, KilledBetweenTheDatabaseMovesIsFinishedAtStart)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    SwapFolder f;
    const QByteArray old = readAll(f.database);
    EXPECT_EXIT({
        Backup::Restore restore(f.zip, f.data);
        restore.swapIn(QDateTime(QDate(2006, 1, 9), QTime(14, 30, 5)), [](Backup::Restore::Step step) {
            if (step == Backup::Restore::Step::DatabaseKept) ::raise(SIGKILL);
        });
        std::_Exit(0);
    }, ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_FALSE(QFileInfo::exists(f.database));

    const QString text = Backup::recoverInterruptedRestore(f.data);
    EXPECT_TRUE(text.contains("прервано при замене файла базы данных и теперь завершено")) << text.toStdString();
    EXPECT_TRUE(text.contains("domlar-before-restore-2006-01-09_14-30-05.mde")) << text.toStdString();
    EXPECT_EQ(DataFolder::offers(f.database), QStringList({"1", "5"}));
    EXPECT_EQ(readAll(f.data + "/domlar-before-restore-2006-01-09_14-30-05.mde"), old);
    EXPECT_EQ(readAll(f.data + "/BazaGrid.ini"), "new layout");
    EXPECT_EQ(f.files(), QStringList({"BazaGrid.ini", "Data.ini", "domlar-before-restore-2006-01-09_14-30-05.mde", "domlar.mde"}));
    EXPECT_EQ(Backup::recoverInterruptedRestore(f.data), QString());   // nothing more to do
}

// Killed before the database was replaced: the next start puts the replaced files back.
TEST(BackupDeathTest, KilledBeforeTheDatabaseMoveIsUndoneAtStart)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    SwapFolder f;
    const auto before = snapshot(f.data);
    EXPECT_EXIT({
        Backup::Restore restore(f.zip, f.data);
        restore.swapIn(QDateTime::currentDateTime(), [](Backup::Restore::Step step) {
            if (step == Backup::Restore::Step::OtherFileIn) ::raise(SIGKILL);
        });
        std::_Exit(0);
    }, ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_NE(snapshot(f.data), before);

    const QString text = Backup::recoverInterruptedRestore(f.data);
    EXPECT_TRUE(text.contains("прервано до замены файла базы данных и отменено")) << text.toStdString();
    EXPECT_EQ(snapshot(f.data), before);
}

// The temporary files of killed backups and restores go at the next start, restore or backup;
// other files stay.
TEST(Backup, StaleTemporariesAreRemoved)
{
    DataFolder f;
    const QStringList mine = {"Data/domlar-restore-AbC123.tmp", "Data/Domlar010126.zip.Xy12Zq.part",
                              "Data/Domlar010126.zip.Xy12Zq.part.Qq34Ww"};
    for (const QString &name : mine) f.dir.write(name, QByteArray(1000, 'x'));
    f.dir.write("Data/domlar-restore-notes.txt", "the user's");
    f.dir.write("Data/report.part", "the user's");
    EXPECT_EQ(Backup::recoverInterruptedRestore(f.data), QString());
    EXPECT_EQ(f.files(), QStringList({"domlar-restore-notes.txt", "domlar.mde", "report.part"}));

    const QString zip = writeZip(f.dir.file("a.zip"), {{"domlar.mde", readAll(f.database)}});
    f.dir.write(mine[0], "killed restore");
    {
        Backup::Restore restore(zip, f.data);
        EXPECT_FALSE(QFileInfo::exists(f.dir.file(mine[0])));
    }
    QDir().mkpath(f.dir.file("archives"));
    f.dir.write("archives/Domlar010126.zip.Xy12Zq.part", "killed backup");
    Backup::saveArchive(f.data, f.dir.file("archives/Domlar020126.zip"));
    EXPECT_EQ(QDir(f.dir.file("archives")).entryList(QDir::Files), QStringList{"Domlar020126.zip"});
}

namespace {

// Runs `work` in a child process and kills it after `delayUs` microseconds, unless it ended first.
void killedAfter(qint64 delayUs, const std::function<void()> &work)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            work();
        } catch (...) {
        }
        std::_Exit(0);
    }
    ::usleep(useconds_t(delayUs));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// How long one run of `work` takes here, in microseconds.
qint64 durationUs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return std::max<qint64>(t.nsecsElapsed() / 1000, 1000);
}

// Adds offers numbered from..to-1 in one transaction (one opening: the key derivation is slow on purpose).
void addOffers(const QString &database, int from, int to)
{
    Connection c;
    c.open(Connection::connectionTextFor(database));
    c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                             "INSERT INTO BazaSale (IDBazaSale) SELECT i FROM n").arg(from).arg(to - 1));
}

QStringList matching(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// A backup killed at any point leaves no archive under its name, or a whole one, and the
// database as it was; the next backup removes the killed ones' temporary files.
TEST(BackupKillTest, KilledBackupLeavesNoArchiveOrAWholeOne)
{
    DataFolder f;
    addOffers(f.database, 2, 3000);
    const QByteArray database = readAll(f.database);
    const QString archive = f.dir.file("copy.zip");
    const qint64 us = durationUs([&] { Backup::saveArchive(f.data, archive); });
    QFile::remove(archive);
    std::mt19937 random(2026);
    int whole = 0;
    for (int i = 0; i < 50; ++i) {
        const qint64 delay = qint64(random() % quint64(us * 6 / 5));
        SCOPED_TRACE(delay);
        killedAfter(delay, [&] { Backup::saveArchive(f.data, archive); });
        if (QFileInfo::exists(archive)) {
            const std::vector<Listed> entries = listZip(archive);
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].bytes, database);
            QFile::remove(archive);
            ++whole;
        }
        ASSERT_EQ(readAll(f.database), database);
    }
    Backup::saveArchive(f.data, archive);
    EXPECT_EQ(matching(f.dir.path(), "*.part*"), QStringList());
    EXPECT_EQ(f.files(), QStringList("domlar.mde"));
    std::printf("killed backups: %d of 50 had finished\n", whole);
}

// A restore killed at any point leaves the old database or the new one, whole, and after
// the next start nothing of the restore is left behind.
TEST(BackupKillTest, KilledRestoreLeavesOneWholeDatabase)
{
    SwapFolder f;
    addOffers(f.database, 10, 3000);
    const QStringList oldOffers = DataFolder::offers(f.database), newOffers = {"1", "5"};
    const qint64 us = durationUs([&] { Backup::Restore(f.zip, f.data); });
    std::mt19937 random(2027);
    int restored = 0;
    for (int i = 0; i < 50; ++i) {
        const qint64 delay = qint64(random() % quint64(us * 3 / 2));
        SCOPED_TRACE(delay);
        killedAfter(delay, [&] {
            Backup::Restore restore(f.zip, f.data);
            restore.swapIn(QDateTime::currentDateTime().addSecs(i));   // each kept copy a name of its own
        });
        Backup::recoverInterruptedRestore(f.data);
        const QStringList offers = DataFolder::offers(f.database);
        ASSERT_TRUE(offers == oldOffers || offers == newOffers) << offers.size();
        restored += offers == newOffers;
        ASSERT_EQ(matching(f.data, "domlar-restore-*"), QStringList());
        for (const QString &kept : matching(f.data, "domlar-before-restore-*"))
            ASSERT_TRUE(QFile::remove(f.data + "/" + kept));
        if (offers == newOffers) {   // the old database back for the next round
            Connection c;
            c.open(Connection::connectionTextFor(f.database));
            c.execute("DELETE FROM BazaSale WHERE IDBazaSale = 5");
            addOffers(f.database, 10, 3000);
        }
    }
    std::printf("killed restores: %d of 50 had put the new database in place\n", restored);
}

namespace {
class RestoreOntoServer : public BothBackends {};
} // namespace

// Onto a server the checked database never lies under the name by which a start of the
// program would put it in place of the server; its rows replace the server's.
TEST_P(RestoreOntoServer, ReplacesRowsAndLeavesNothingInTheDataFolder)
{
    TestDatabase archived;
    archived.exec("INSERT INTO BazaSale (IDBazaSale) VALUES (5)");
    TempDir dir;
    const QString zip = dir.file("backup.zip");
    Backup::saveArchive(archived.dir.path(), zip);
    TestDatabase server(GetParam());
    server.exec("INSERT INTO BazaSale (IDBazaSale) VALUES (1)");
    const QString data = dir.file("Data");
    QDir().mkpath(data);
    {
        Backup::Restore restore(zip, data, Backup::Restore::Onto::Server);
        EXPECT_FALSE(QFileInfo::exists(data + "/" + Backup::IncomingDatabaseName));
        restore.copyOnto(server.connection);
    }
    EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList());
    Query q(server.connection, "SELECT IDBazaSale FROM BazaSale");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(0).value().toInt(), 5);
}

INSTANTIATE_TEST_SUITE_P(Server, RestoreOntoServer, testing::Values(Backend::Server), backendName);
