#include "data/Backup.h"
#include "data/Connection.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "platform/AppError.h"
#include "platform/IniFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <limits>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace Backup {

namespace {

const char *const DatabaseName = "domlar.mde";
// The program's own files a backup may hold beside the database, in the order they are swapped in.
const char *const ProgramFiles[] = {"BazaGrid.ini", "Data.ini"};
const char *const ConfigName = "Data.ini";
const qint64 BlockSize = 1 << 20;
const qint64 FirstPageBytes = 4096;   // the largest page a database of the program has

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// ---- Russian texts for the system's and libzip's errors ----

QString systemErrorText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("неизвестная ошибка");
    case EPERM: return QStringLiteral("операция не разрешена");
    case ENOENT: return QStringLiteral("файл или папка не найдены");
    case EIO: return QStringLiteral("ошибка ввода-вывода (проверьте диск)");
    case EBADF: return QStringLiteral("файл не открыт");
    case ENOMEM: return QStringLiteral("недостаточно памяти");
    case EACCES: return QStringLiteral("нет доступа (проверьте права на файл и папку)");
    case EBUSY: return QStringLiteral("файл или устройство заняты");
    case EEXIST: return QStringLiteral("файл уже существует");
    case EXDEV: return QStringLiteral("файлы находятся на разных дисках");
    case ENOTDIR: return QStringLiteral("часть пути не является папкой");
    case EISDIR: return QStringLiteral("на этом месте находится папка");
    case EINVAL: return QStringLiteral("недопустимое значение");
    case ENFILE:
    case EMFILE: return QStringLiteral("открыто слишком много файлов");
    case ETXTBSY: return QStringLiteral("файл занят выполняющейся программой");
    case EFBIG: return QStringLiteral("файл слишком велик");
    case ENOSPC: return QStringLiteral("нет места на диске");
    case EROFS: return QStringLiteral("диск защищен от записи");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case ENOTEMPTY: return QStringLiteral("папка не пуста");
    case ELOOP: return QStringLiteral("слишком много символических ссылок в пути");
    case EDQUOT: return QStringLiteral("превышена дисковая квота");
    case ENOEXEC: return QStringLiteral("файл не является программой");
    case EAGAIN: return QStringLiteral("ресурс временно недоступен, повторите действие");
    case EINTR: return QStringLiteral("операция прервана");
    case ENODEV:
    case ENXIO: return QStringLiteral("устройство недоступно");
    default: return QStringLiteral("системная ошибка %1").arg(code);
    }
}

QString zlibErrorText(int code)
{
    switch (code) {
    case Z_DATA_ERROR: return QStringLiteral("сжатые данные повреждены");
    case Z_MEM_ERROR: return QStringLiteral("недостаточно памяти");
    case Z_BUF_ERROR: return QStringLiteral("сжатые данные неполны");
    default: return QStringLiteral("ошибка сжатия %1").arg(code);
    }
}

QString zipCodeText(int code)
{
    switch (code) {
    case ZIP_ER_OK: return QStringLiteral("ошибки нет");
    case ZIP_ER_MULTIDISK: return QStringLiteral("многотомные архивы не поддерживаются");
    case ZIP_ER_RENAME: return QStringLiteral("не удается переименовать временный файл");
    case ZIP_ER_CLOSE: return QStringLiteral("не удается закрыть архив");
    case ZIP_ER_SEEK: return QStringLiteral("ошибка перемещения по файлу");
    case ZIP_ER_READ: return QStringLiteral("ошибка чтения");
    case ZIP_ER_WRITE: return QStringLiteral("ошибка записи");
    case ZIP_ER_CRC: return QStringLiteral("контрольная сумма не совпадает");
    case ZIP_ER_ZIPCLOSED: return QStringLiteral("архив уже закрыт");
    case ZIP_ER_NOENT: return QStringLiteral("файл не найден");
    case ZIP_ER_EXISTS: return QStringLiteral("файл уже существует");
    case ZIP_ER_OPEN: return QStringLiteral("не удается открыть файл");
    case ZIP_ER_TMPOPEN: return QStringLiteral("не удается создать временный файл");
    case ZIP_ER_ZLIB: return QStringLiteral("ошибка сжатия данных");
    case ZIP_ER_MEMORY: return QStringLiteral("недостаточно памяти");
    case ZIP_ER_CHANGED: return QStringLiteral("файл в архиве изменен");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("способ сжатия не поддерживается");
    case ZIP_ER_EOF: return QStringLiteral("файл архива неожиданно кончается");
    case ZIP_ER_INVAL: return QStringLiteral("недопустимое значение");
    case ZIP_ER_NOZIP: return QStringLiteral("файл не является ZIP-архивом");
    case ZIP_ER_INTERNAL: return QStringLiteral("внутренняя ошибка архиватора");
    case ZIP_ER_INCONS: return QStringLiteral("архив поврежден: его оглавление противоречиво");
    case ZIP_ER_REMOVE: return QStringLiteral("не удается удалить файл");
    case ZIP_ER_DELETED: return QStringLiteral("файл в архиве удален");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("способ шифрования не поддерживается");
    case ZIP_ER_RDONLY: return QStringLiteral("архив открыт только для чтения");
    case ZIP_ER_NOPASSWD: return QStringLiteral("архив защищен паролем");
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("неверный пароль архива");
    case ZIP_ER_OPNOTSUPP: return QStringLiteral("операция не поддерживается");
    case ZIP_ER_INUSE: return QStringLiteral("архив занят");
    case ZIP_ER_TELL: return QStringLiteral("ошибка определения позиции в файле");
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("сжатые данные повреждены");
    case ZIP_ER_CANCELLED: return QStringLiteral("операция прервана");
    default: return QStringLiteral("ошибка архиватора %1").arg(code);
    }
}

QString zipErrorText(zip_error_t *error)
{
    QString text = zipCodeText(zip_error_code_zip(error));
    switch (zip_error_system_type(error)) {
    case ZIP_ET_SYS: text += QStringLiteral(": ") + systemErrorText(zip_error_code_system(error)); break;
    case ZIP_ET_ZLIB: text += QStringLiteral(": ") + zlibErrorText(zip_error_code_system(error)); break;
    default: break;
    }
    return text;
}

QString zipErrorText(zip_t *archive)
{
    return zipErrorText(zip_get_error(archive));
}

// A refused restore: the reason, and the reassurance that nothing was replaced.
AppError refused(const QString &reason)
{
    return AppError(QStringLiteral("Архив не восстановлен: %1\nТекущие данные не изменены.").arg(reason));
}

// Damage found while reading an archive; the caller says what it means for its operation.
struct Damaged {
    QString reason;
};

// An open archive, discarded (never written) unless closed explicitly.
class Archive {
public:
    Archive(const QString &path, int flags, const QString &failure)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), flags, &code);
        if (!m_zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString text = zipErrorText(&error);
            zip_error_fini(&error);
            throw AppError(failure + text);
        }
    }
    ~Archive()
    {
        if (m_zip) zip_discard(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    zip_t *get() const { return m_zip; }
    QString errorText() const { return zipErrorText(m_zip); }
    // Writes the archive; throws with libzip's error on failure.
    void close(const QString &failure)
    {
        if (zip_close(m_zip) != 0) throw AppError(failure + errorText());
        m_zip = nullptr;
    }

private:
    zip_t *m_zip = nullptr;
};

// The file of the folder whose name matches without regard to letter case,
// the exact name first; empty when there is none.
QString existingName(const QString &folder, const QString &name)
{
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (names.contains(name)) return name;
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return QString();
}

bool isDatabaseName(const QString &name)
{
    return name.compare(QLatin1String(DatabaseName), Qt::CaseInsensitive) == 0;
}

// The program's own name for an entry a backup may hold; empty for any other name.
QString programFileName(const QString &name)
{
    if (isDatabaseName(name)) return QLatin1String(DatabaseName);
    for (const char *known : ProgramFiles)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return QLatin1String(known);
    return QString();
}

// Removes the files of the folder whose names match (temporaries of killed runs); never a folder or a link.
void removeMatching(const QString &folder, const QRegularExpression &pattern)
{
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (!f.isSymLink() && pattern.match(f.fileName()).hasMatch()) QFile::remove(f.absoluteFilePath());
}

const QRegularExpression &extractedPattern()
{
    static const QRegularExpression p(QStringLiteral("^domlar-restore-[A-Za-z0-9]{6}\\.tmp$"));
    return p;
}

const QRegularExpression &partPattern()
{
    static const QRegularExpression p(QStringLiteral("^.+\\.zip\\.[A-Za-z0-9]{6}\\.part(\\.[A-Za-z0-9]{6})?$"));
    return p;
}

// The files of a restore's swap that were moved aside, by their original names.
QStringList asideFiles(const QString &folder)
{
    QStringList names;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (f.fileName().startsWith(QLatin1String(AsidePrefix))) names << f.fileName();
    return names;
}

// The permissions a new file gets in this process. The kernel tells the mask without
// changing it; only where it does not is the mask set and put back.
mode_t defaultMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return 0666 & ~mode_t(mask);
            }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives `file` the permissions of `replaced`, or those of a new file when nothing is replaced.
void takeMode(const QString &file, const QString &replaced)
{
    struct stat st;
    const mode_t mode = ::stat(QFile::encodeName(replaced).constData(), &st) == 0 ? (st.st_mode & 07777) : defaultMode();
    if (::chmod(QFile::encodeName(file).constData(), mode) != 0)
        throw AppError(QStringLiteral("Не удается установить права файла «%1»: %2").arg(native(file), systemErrorText(errno)));
}

// Feeds the database file to libzip through a descriptor this code owns and
// closes only at the very end: closing any other descriptor of the file would
// drop the read lock SQLite holds for this process. Counts the CRC on the way.
struct FileFeed {
    QFile &file;
    uLong crc = crc32(0, nullptr, 0);
    qint64 size = 0;
    zip_error_t error{};
};

zip_int64_t feed(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *f = static_cast<FileFeed *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        if (!f->file.seek(0)) { zip_error_set(&f->error, ZIP_ER_SEEK, EIO); return -1; }
        f->crc = crc32(0, nullptr, 0);
        f->size = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = f->file.read(static_cast<char *>(data), qint64(length));
        if (n < 0) { zip_error_set(&f->error, ZIP_ER_READ, errno ? errno : EIO); return -1; }
        f->crc = crc32_z(f->crc, static_cast<const Bytef *>(data), size_t(n));
        f->size += n;
        return n;
    }
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(f->file.size());
        st->mtime = time_t(QFileInfo(f->file).lastModified().toSecsSinceEpoch());
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&f->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    default:
        zip_error_set(&f->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

struct Written { QString name; uLong crc; qint64 size; };

// Writes one entry (deflate, fastest level) from the open database file into a new archive.
Written writeArchive(const QString &path, const QString &shownPath, QFile &database)
{
    const QString failure = QStringLiteral("Не удается записать архив «%1»: ").arg(native(shownPath));
    Archive archive(path, ZIP_CREATE | ZIP_TRUNCATE, failure);
    FileFeed state{database};
    zip_source_t *source = zip_source_function(archive.get(), feed, &state);
    if (!source) throw AppError(failure + archive.errorText());
    const QString name = QFileInfo(database).fileName();
    const zip_int64_t index = zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw AppError(failure + archive.errorText());
    }
    if (zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0)
        throw AppError(failure + archive.errorText());
    archive.close(failure);
    if (state.size != database.size())
        throw AppError(failure + QStringLiteral("файл базы данных прочитан не полностью."));
    return {name, state.crc, state.size};
}

// Reads entry `index` through the decompressor into `sink`, refusing data that
// runs past the declared size, a wrong CRC or a damaged archive (throws Damaged).
// libzip checks the CRC of an entry read whole when it reaches its end.
void readEntry(zip_t *archive, zip_uint64_t index, const zip_stat_t &st,
               const std::function<void(const char *, qint64)> &sink)
{
    const QString name = QString::fromUtf8(st.name);
    zip_file_t *entry = zip_fopen_index(archive, index, 0);
    if (!entry)
        throw Damaged{QStringLiteral("файл «%1» не читается: %2").arg(name, zipErrorText(archive))};
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(entry, zip_fclose);
    QByteArray buffer(BlockSize, Qt::Uninitialized);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            zip_error_t *error = zip_file_get_error(entry);
            if (zip_error_code_zip(error) == ZIP_ER_CRC)
                throw Damaged{QStringLiteral("контрольная сумма файла «%1» не совпадает: данные повреждены.").arg(name)};
            throw Damaged{QStringLiteral("файл «%1» поврежден: %2").arg(name, zipErrorText(error))};
        }
        if (n == 0) break;
        total += zip_uint64_t(n);
        if (total > st.size)
            throw Damaged{QStringLiteral("файл «%1» длиннее объявленного размера (%2 байт).").arg(name).arg(st.size)};
        sink(buffer.constData(), qint64(n));
    }
    if (total != st.size)
        throw Damaged{QStringLiteral("файл «%1» короче объявленного размера (%2 байт).").arg(name).arg(st.size)};
}

// What an entry unpacks to is checked before a byte of it is written. The program's
// database is encrypted and hardly packs at all, so a database that unpacks to many
// times its packed size is no backup of it (a small archive would fill the disk);
// the program's settings files are small.
void checkUnpackedSize(const zip_stat_t &st, const QString &target)
{
    constexpr zip_uint64_t MaxPacking = 20, SmallEnough = 1024 * 1024;
    if (st.size <= SmallEnough) return;
    if (!isDatabaseName(target))
        throw refused(QStringLiteral("файл «%1» в архиве слишком велик для файла настроек (%2 байт).").arg(target).arg(st.size));
    if (!(st.valid & ZIP_STAT_COMP_SIZE) || st.size / MaxPacking > st.comp_size)
        throw refused(QStringLiteral("файл «%1» в архиве распаковывается в %2 байт, во много раз больше, чем занимает в архиве; "
                                     "это не резервная копия базы данных программы.").arg(target).arg(st.size));
}

zip_stat_t statEntry(zip_t *archive, zip_uint64_t index)
{
    zip_stat_t st;
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
        throw Damaged{QStringLiteral("оглавление архива повреждено: ") + zipErrorText(archive)};
    return st;
}

// Opens the written archive again and checks its one entry against what was read.
void verifyArchive(const QString &path, const QString &shownPath, const Written &written)
{
    const QString failure = QStringLiteral("Архив «%1» записан с ошибкой: ").arg(native(shownPath));
    Archive archive(path, ZIP_RDONLY | ZIP_CHECKCONS, failure);
    if (zip_get_num_entries(archive.get(), 0) != 1)
        throw AppError(failure + QStringLiteral("в архиве не один файл."));
    try {
        const zip_stat_t st = statEntry(archive.get(), 0);
        if (QString::fromUtf8(st.name) != written.name || qint64(st.size) != written.size || st.crc != written.crc)
            throw AppError(failure + QStringLiteral("имя, размер или контрольная сумма не совпадают с файлом базы данных."));
        readEntry(archive.get(), 0, st, [](const char *, qint64) {});
    } catch (const Damaged &d) {
        throw AppError(failure + d.reason);
    }
}

// Flushes a file to the disk, so that a finished backup survives a power cut; false with errno set.
bool flushToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Renames, replacing the target; throws with the system's error in Russian.
void moveFile(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw AppError(QStringLiteral("Не удается переименовать «%1» в «%2»: %3")
                           .arg(native(from), native(to), systemErrorText(errno)));
}

// The tables and columns the start-up opens (TDMDomlar::DataModuleCreate): every dataset's
// table must be there, with every column the program declares for it.
void checkTables(Connection &c, const QString &name)
{
    for (const QString &dataset : TDMDomlar::openingOrder()) {
        // The exchange demands are a second dataset over BazaSpros.
        const QString table = dataset == QLatin1String("ADOTBazaSprosForObmen") ? QStringLiteral("BazaSpros") : dataset.mid(4);
        QStringList columns;
        try {
            for (const auto &column : c.tableColumns(table)) columns << column.name;
        } catch (const AppError &) {
            throw refused(QStringLiteral("таблицы базы данных «%1» не читаются.").arg(name));
        }
        if (columns.isEmpty())
            throw refused(QStringLiteral("в базе данных «%1» нет таблицы «%2»: это не база данных программы.").arg(name, table));
        const TableDef *def = Schema::table(table);
        if (!def || !def->declared) continue;
        for (const ColumnDef &column : def->columns)
            if (!columns.contains(column.name, Qt::CaseInsensitive))
                throw refused(QStringLiteral("в таблице «%1» базы данных «%2» нет колонки «%3»: "
                                             "это не база данных программы.").arg(table, name, column.name));
    }
}

// The database opens with the program's password, passes SQLite's integrity check and
// has the tables and columns the program opens at start-up.
void checkDatabase(const QString &path, const QString &name)
{
    Connection c;
    try {
        c.open(Connection::connectionTextFor(path));
    } catch (const AppError &) {
        throw refused(QStringLiteral("файл «%1» не является базой данных программы или создан с другим паролем.").arg(name));
    }
    const QString verdict = integrityCheck(c);
    if (verdict != QLatin1String("ok"))
        throw refused(QStringLiteral("база данных «%1» повреждена: она не прошла проверку целостности.").arg(name));
    checkTables(c, name);
}

// A name for the replaced database that no file has yet.
QString keptName(const QString &folder, const QDateTime &now)
{
    const QString base = QLatin1String(KeptPrefix) + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString name = base + QStringLiteral(".mde");
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(name)) || QFileInfo::exists(QDir(folder).filePath(name + "-journal")); ++n)
        name = base + QStringLiteral("-%1.mde").arg(n);
    return QDir(folder).filePath(name);
}

// Plays a journal left beside the database by a crash back into it (SQLite does so when
// the file is first read), so that the database can be moved without it.
void settleJournal(const QString &database)
{
    if (!QFileInfo::exists(database + QStringLiteral("-journal"))) return;
    try {
        Connection c;
        c.open(Connection::connectionTextFor(database));
        c.execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const AppError &) {
        // A database that does not open keeps its journal; it is set aside below.
    }
}

// Puts the files moved aside by an interrupted swap back under their names.
QStringList putAsideFilesBack(const QString &folder)
{
    QStringList failed;
    for (const QString &aside : asideFiles(folder)) {
        const QString original = aside.mid(int(qstrlen(AsidePrefix)));
        try {
            moveFile(QDir(folder).filePath(aside), QDir(folder).filePath(original));
        } catch (const AppError &e) {
            failed << e.text();
        }
    }
    return failed;
}

// The folder the archive is written to; throws when there is none.
QString archiveFolder(const QString &archivePath)
{
    const QString folder = QFileInfo(archivePath).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw AppError(QStringLiteral("Не удается создать архив «%1»: папка «%2» не найдена.").arg(native(archivePath), native(folder)));
    return folder;
}

// Packs the database file into a new archive at archivePath (see saveArchive).
void packDatabase(const QString &database, const QString &archivePath)
{
    removeMatching(archiveFolder(archivePath), partPattern());   // left by killed backups

    // A read transaction: no program commits into the file while it is packed.
    Connection reader;
    reader.open(Connection::connectionTextFor(database));
    std::optional<Transaction> readTransaction(std::in_place, reader);
    reader.execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    QFile file(database);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удается прочитать файл базы данных «%1»: %2").arg(native(database), systemErrorText(errno)));

    QTemporaryFile partial(archivePath + QStringLiteral(".XXXXXX.part"));
    if (!partial.open())
        throw AppError(QStringLiteral("Не удается создать архив «%1»: %2").arg(native(archivePath), systemErrorText(errno)));
    const Written written = writeArchive(partial.fileName(), archivePath, file);
    readTransaction.reset();

    verifyArchive(partial.fileName(), archivePath, written);
    if (!flushToDisk(partial.fileName()))
        throw AppError(QStringLiteral("Не удается записать архив «%1» на диск: %2").arg(native(archivePath), systemErrorText(errno)));
    takeMode(partial.fileName(), archivePath);
    moveFile(partial.fileName(), archivePath);
    partial.setAutoRemove(false);
}

} // namespace

QString integrityCheck(Connection &connection)
{
    sqlite3_stmt *st = nullptr;
    QString verdict;
    if (sqlite3_prepare_v2(connection.handle(), "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    else
        verdict = QString::fromUtf8(sqlite3_errmsg(connection.handle()));
    sqlite3_finalize(st);
    return verdict;
}

QString dateText(const QDate &date, const QString &shortDateFormat)
{
    QString text = date.toString(shortDateFormat);
    // The separators go (not only the "." of the usual form: a "/" would make a folder of the name).
    text.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
    return text.remove(4, 2);
}

QString proposedName(const QDate &date)
{
    return QStringLiteral("Domlar") + dateText(date, QStringLiteral("dd.MM.yyyy"));
}

QString archiveFileName(const QString &chosenName)
{
    return chosenName + QStringLiteral(".zip");
}

QString databaseFile(const QString &dataFolder)
{
    const QString name = existingName(dataFolder, QLatin1String(DatabaseName));
    const QString path = QDir(dataFolder).filePath(name);
    return !name.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void saveArchive(const QString &dataFolder, const QString &archivePath)
{
    const QString database = databaseFile(dataFolder);
    if (database.isEmpty())
        throw AppError(QStringLiteral("В папке данных «%1» нет файла базы данных %2: сохранять нечего.")
                           .arg(native(dataFolder), QLatin1String(DatabaseName)));
    packDatabase(database, archivePath);
}

void saveServerArchive(Connection &server, const QString &archivePath, const CopyProgress &progress)
{
    archiveFolder(archivePath);   // before the copy, which takes a while
    QTemporaryDir folder;
    if (!folder.isValid())
        throw AppError(QStringLiteral("Не удается создать архив «%1»: нет места для временного файла базы данных (%2).")
                           .arg(native(archivePath), folder.errorString()));
    const QString database = folder.filePath(QLatin1String(DatabaseName));
    {
        Connection reader, file;
        reader.open(server.connectionText());
        file.open(Connection::connectionTextFor(database), Connection::Mode::CreateNew);
        Transaction transaction(file);
        for (const QString &sql : Schema::createSql(false)) file.execute(sql);
        copyDatabase(reader, file, progress);
        transaction.commit();
    }
    packDatabase(database, archivePath);
}

QString recoverInterruptedRestore(const QString &dataFolder)
{
    const QDir folder(dataFolder);
    if (dataFolder.isEmpty() || !folder.exists()) return QString();
    removeMatching(dataFolder, extractedPattern());
    removeMatching(dataFolder, partPattern());
    const QString incoming = folder.filePath(QLatin1String(IncomingDatabaseName));
    const QStringList asides = asideFiles(dataFolder);
    if (!QFileInfo(incoming).isFile()) {
        // The swap had finished: what it moved aside is no longer needed.
        for (const QString &aside : asides) QFile::remove(folder.filePath(aside));
        return QString();
    }
    if (databaseFile(dataFolder).isEmpty()) {
        // Stopped after the database was moved aside: the checked one from the archive goes in.
        moveFile(incoming, folder.filePath(QLatin1String(DatabaseName)));
        for (const QString &aside : asides) QFile::remove(folder.filePath(aside));
        const QStringList kept = folder.entryList({QLatin1String(KeptPrefix) + QStringLiteral("*.mde")}, QDir::Files, QDir::Name);
        QString text = QStringLiteral("Восстановление данных из архива было прервано при замене файла базы данных "
                                      "и теперь завершено: программа работает с данными из архива.");
        if (!kept.isEmpty())
            text += QStringLiteral(" Прежняя база данных сохранена в файле «%1».").arg(native(folder.filePath(kept.last())));
        return text;
    }
    // Stopped before the database was replaced: the replaced files go back.
    const QStringList failed = putAsideFilesBack(dataFolder);
    QFile::remove(incoming);
    if (!failed.isEmpty())
        throw AppError(QStringLiteral("Восстановление данных из архива было прервано и отменено, но не все замененные "
                                      "файлы удалось вернуть:\n") + failed.join('\n'));
    return QStringLiteral("Восстановление данных из архива было прервано до замены файла базы данных и отменено: "
                          "программа работает с прежними данными.");
}

// ---- Restore ----

Restore::Restore(const QString &archivePath, const QString &dataFolder, Onto onto) : m_dataFolder(dataFolder)
{
    // Left by a killed restore (the start-up has dealt with an interrupted swap).
    removeMatching(dataFolder, extractedPattern());
    QFile::remove(QDir(dataFolder).filePath(QLatin1String(IncomingDatabaseName)));

    std::optional<Archive> archive;
    try {
        archive.emplace(archivePath, ZIP_RDONLY | ZIP_CHECKCONS,
                        QStringLiteral("архив «%1» не читается: ").arg(native(archivePath)));
    } catch (const AppError &e) {
        throw refused(e.text());
    }
    try {
        try {
            extractAll(archive->get());
        } catch (const Damaged &d) {
            throw refused(d.reason);
        }
        archive.reset();
        if (onto == Onto::Server) leaveOutDeskFiles();
        for (Entry &e : m_entries)
            if (isDatabaseName(e.target)) {
                checkDatabase(e.file, e.target);
                // Copied from where it was extracted: under the incoming name the start-up
                // would put it in place of the server as this desk's database file.
                if (onto == Onto::Server) continue;
                // The checked database under the name by which the start-up finds an interrupted swap.
                const QString incoming = QDir(m_dataFolder).filePath(QLatin1String(IncomingDatabaseName));
                try {
                    moveFile(e.file, incoming);
                } catch (const AppError &m) {
                    throw refused(m.text());
                }
                e.file = incoming;
            }
        checkConfig();
    } catch (...) {
        for (const Entry &e : m_entries) QFile::remove(e.file);
        throw;
    }
}

Restore::~Restore()
{
    if (!m_swapped)
        for (const Entry &e : m_entries) QFile::remove(e.file);
}

void Restore::extractAll(::zip *archive)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count <= 0) throw refused(QStringLiteral("архив пуст."));

    // Every name and size is checked before anything is written.
    QStringList targets;
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_stat_t st = statEntry(archive, zip_uint64_t(i));
        const QString name = QString::fromUtf8(st.name);
        if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\\'))
            throw refused(QStringLiteral("имя «%1» в архиве содержит папку или путь; "
                                         "восстанавливаются только файлы без папок.").arg(name));
        const QString own = programFileName(name);
        if (own.isEmpty())
            throw refused(QStringLiteral("в архиве есть файл «%1», которого не бывает в резервной копии программы "
                                         "(в ней только %2, BazaGrid.ini и Data.ini).").arg(name, QLatin1String(DatabaseName)));
        // An existing file in another letter case is replaced; with no file to replace
        // the entry takes the name the program looks for.
        const QString existing = existingName(m_dataFolder, own);
        const QString target = !existing.isEmpty() ? existing : own;
        if (QFileInfo(QDir(m_dataFolder).filePath(target)).isDir())
            throw refused(QStringLiteral("в папке данных «%1» — папка, а не файл.").arg(target));
        if (targets.contains(target, Qt::CaseInsensitive))
            throw refused(QStringLiteral("файл «%1» записан в архиве дважды.").arg(target));
        targets << target;
        checkUnpackedSize(st, target);
        if (st.size > std::numeric_limits<zip_uint64_t>::max() - total)
            throw refused(QStringLiteral("размеры файлов в архиве превышают любой диск."));
        total += st.size;
    }
    if (!std::any_of(targets.begin(), targets.end(), isDatabaseName))
        throw refused(QStringLiteral("в архиве нет файла базы данных %1.").arg(QLatin1String(DatabaseName)));
    const qint64 available = QStorageInfo(m_dataFolder).bytesAvailable();
    if (available >= 0 && total > zip_uint64_t(available))
        throw refused(QStringLiteral("на диске недостаточно места: нужно %1 байт, свободно %2.").arg(total).arg(available));

    for (zip_int64_t i = 0; i < count; ++i)
        extract(archive, i, targets[qsizetype(i)]);
}

void Restore::extract(::zip *archive, long long index, const QString &target)
{
    const zip_stat_t st = statEntry(archive, zip_uint64_t(index));
    QTemporaryFile file(QDir(m_dataFolder).filePath(QStringLiteral("domlar-restore-XXXXXX.tmp")));
    const auto writeFailed = [&] {
        return refused(QStringLiteral("не удается записать временный файл в папке данных «%1»: %2")
                           .arg(native(m_dataFolder), systemErrorText(errno)));
    };
    if (!file.open()) throw writeFailed();
    // A database's first page tells whether it is one: a large entry that is not is
    // refused before the rest of it is written.
    bool checkedStart = !isDatabaseName(target);
    readEntry(archive, zip_uint64_t(index), st, [&](const char *data, qint64 n) {
        if (file.write(data, n) != n) throw writeFailed();
        if (checkedStart || file.size() < FirstPageBytes) return;
        if (!file.flush()) throw writeFailed();
        if (!Connection::firstPageDecrypts(file.fileName()))
            throw refused(QStringLiteral("файл «%1» не является базой данных программы или создан с другим паролем.").arg(target));
        checkedStart = true;
    });
    if (!file.flush() || ::fsync(file.handle()) != 0) throw writeFailed();
    file.close();
    file.setAutoRemove(false);
    m_entries.push_back({target, file.fileName()});
}

// Data.ini tells the program where its database is: one from the archive is taken only
// when it names a file inside the data folder (or none).
void Restore::checkConfig()
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->target.compare(QLatin1String(ConfigName), Qt::CaseInsensitive) != 0) continue;
        IniFile ini(it->file);
        ini.load();
        const QString path = ini.readString(QStringLiteral("Path"), QStringLiteral("Baza"));
        if (path.isEmpty()) return;
        const QString absolute = QDir::cleanPath(QDir(m_dataFolder).filePath(path));
        bool inside = false;
        if (!path.contains('\\') && !path.contains(':'))
            for (const QString &f : {QDir::cleanPath(m_dataFolder), QDir(m_dataFolder).canonicalPath()})
                if (!f.isEmpty() && absolute.startsWith(f + '/')) inside = true;
        if (inside) return;
        m_notes << QStringLiteral("Файл %1 из архива не восстановлен: он указывает на базу данных «%2» вне папки данных. "
                                  "Файл %1 в папке данных оставлен прежним.").arg(it->target, path);
        QFile::remove(it->file);
        m_entries.erase(it);
        return;
    }
}

// Onto a server only the data are restored: the files of this desk stay as they are
// (a Data.ini from the archive would take the desk off the server).
void Restore::leaveOutDeskFiles()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (isDatabaseName(it->target)) {
            ++it;
            continue;
        }
        m_notes << QStringLiteral("Файл %1 из архива не восстановлен: данные находятся на сервере, "
                                  "настройки этого рабочего места оставлены прежними.").arg(it->target);
        QFile::remove(it->file);
        it = m_entries.erase(it);
    }
}

void Restore::copyOnto(Connection &server, const CopyProgress &progress)
{
    for (const Entry &e : m_entries)
        if (isDatabaseName(e.target)) {
            try {
                Connection archived, target;
                archived.open(Connection::connectionTextFor(e.file));
                target.open(server.connectionText());
                copyDatabase(archived, target, progress);
            } catch (const AppError &failure) {
                throw refused(failure.text());
            }
        }
}

QStringList Restore::targetNames() const
{
    QStringList names;
    for (const Entry &e : m_entries) names << e.target;
    return names;
}

QString Restore::swapIn(const QDateTime &now, const std::function<void(Step)> &afterStep)
{
    // The program's other files first, in a fixed order, and the database last, so that
    // a failure on the way leaves the database as it was.
    const auto rank = [](const Entry &e) {
        for (int i = 0; i < int(std::size(ProgramFiles)); ++i)
            if (e.target.compare(QLatin1String(ProgramFiles[i]), Qt::CaseInsensitive) == 0) return i;
        return int(std::size(ProgramFiles));
    };
    std::stable_sort(m_entries.begin(), m_entries.end(), [&](const Entry &a, const Entry &b) { return rank(a) < rank(b); });

    const QDir folder(m_dataFolder);
    const auto step = [&](Step s) { if (afterStep) afterStep(s); };
    struct Move { QString from, to; };
    std::vector<Move> moves;
    QStringList asides;
    const auto move = [&](const QString &from, const QString &to) {
        moveFile(from, to);
        moves.push_back({from, to});
    };
    const auto present = [](const QString &path) { const QFileInfo f(path); return f.exists() || f.isSymLink(); };
    QString kept;
    try {
        for (Entry &e : m_entries) {
            const QString target = folder.filePath(e.target);
            takeMode(e.file, target);
            if (isDatabaseName(e.target)) {
                if (present(target)) {
                    // A journal left by a crash belongs to the replaced file: played back into it
                    // if it can be, else set aside; never left beside either database.
                    settleJournal(target);
                    const QString journal = target + QStringLiteral("-journal");
                    if (present(journal)) {
                        const QString aside = folder.filePath(QLatin1String(AsidePrefix) + QFileInfo(journal).fileName());
                        move(journal, aside);
                        asides << aside;
                    }
                    kept = keptName(m_dataFolder, now);
                    move(target, kept);
                    step(Step::DatabaseKept);
                }
                move(e.file, target);
                step(Step::DatabaseIn);
            } else {
                if (present(target)) {
                    const QString aside = folder.filePath(QLatin1String(AsidePrefix) + e.target);
                    move(target, aside);
                    asides << aside;
                }
                move(e.file, target);
                step(Step::OtherFileIn);
            }
        }
    } catch (const AppError &e) {
        QStringList failed;
        for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
            try {
                moveFile(it->to, it->from);
            } catch (const AppError &back) {
                failed << back.text();
            }
        }
        if (failed.isEmpty()) throw refused(e.text());
        // What could not go back stays for the next start, which finishes or undoes the swap.
        m_swapped = true;
        throw AppError(QStringLiteral("Архив не восстановлен: %1\nЗамененные файлы не удалось вернуть на место:\n%2\n"
                                      "Они остались в папке данных «%3» под именами, начинающимися с «%4» и «%5».")
                           .arg(e.text(), failed.join('\n'), native(m_dataFolder), QLatin1String(AsidePrefix),
                                QLatin1String(KeptPrefix)));
    }
    m_swapped = true;
    for (const QString &aside : asides) QFile::remove(aside);
    flushToDisk(m_dataFolder);   // the renames themselves reach the disk
    return kept;
}

} // namespace Backup
