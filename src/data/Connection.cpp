/*
 * Opens the program's database, either an encrypted SQLite file or a PostgreSQL server chosen by
 * the connection text, and turns SQLite result codes into Russian messages for the user.
 * Connection::open reads the connection text with textPart, hands a server address to
 * PgConnection, or keys and opens the file through openFile, trying the current page size first
 * and then the older one. Statement and Transaction send each call to the server objects when the
 * connection has one, otherwise to the SQLite handle; their failures pass through
 * Connection::failure, which marks the file damaged on corruption codes so that the commit hook
 * and query_only refuse later writes. A connection must be opened before handle(), Statement or
 * Transaction are used.
 */
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Money.h"
#include "data/Postgres.h"
#include "data/Schema.h"
#include "data/TextCompare.h"
#include "platform/AppError.h"
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace {

// Unicode case-insensitive comparison for text columns: "квартира" = "Квартира".
// Registered for UTF-8, the files' encoding, so that it replaces the built-in
// ASCII-only NOCASE rather than standing beside it.
int compareNoCase(void *, int lenA, const void *a, int lenB, const void *b)
{
    // SQLite hands over the raw bytes with their lengths and no terminating zero, so the lengths
    // are passed on; the user-data pointer is unused because the collation is registered with
    // nullptr.
    return compareUtf8Text(static_cast<const char *>(a), lenA, static_cast<const char *>(b), lenB);
}

// Tried first both by open and by firstPageDecrypts; a newly created file always gets this size.
const int NewPageSize = 4096;
// Tried by open only when the first attempt on an existing file reports SQLITE_NOTADB, and by
// firstPageDecrypts whenever the first attempt fails.
const int OldPageSize = 1024;   // the library's former default: files made before pinning

// Given before the first read, these decide how the pages are decrypted.
// SQLCipher 3.4 knows the first three and uses SHA1 for both algorithms anyway;
// the algorithm settings keep SQLCipher 4, whose defaults differ, on the same
// format (older versions ignore them).
QByteArray cipherSettings(int pageSize)
{
    return "PRAGMA cipher_page_size=" + QByteArray::number(pageSize) + ";"
           "PRAGMA kdf_iter=64000;"
           "PRAGMA cipher_use_hmac=ON;"
           "PRAGMA cipher_hmac_algorithm=HMAC_SHA1;"
           "PRAGMA cipher_kdf_algorithm=PBKDF2_HMAC_SHA1;";
}

bool isDamage(int code)
{
    // Extended codes are masked down to their primary code: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xFF gives 11, which is SQLITE_CORRUPT.
    return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A file or folder marked write-protected stays so, whoever runs the program.
bool writable(const QFileInfo &info)
{
    // isWritable reflects the current user's access, while WriteOwner reflects the file's mode
    // bits; a file whose owner write bit is cleared counts as protected even when the current user
    // could write to it.
    return info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
}

// Why an existing database file can only be read; empty when it can be written.
// The folder matters too: a change is first kept in a journal file beside the database.
QString readOnlyReason(const QFileInfo &file)
{
    // The file is checked before its folder, so when both are protected the message names the
    // file.
    if (!writable(file))
        return QStringLiteral("файл «%1» защищен от записи").arg(native(file.absoluteFilePath()));
    if (!writable(QFileInfo(file.absolutePath())))
        return QStringLiteral("папка «%1» защищена от записи").arg(native(file.absolutePath()));
    return QString();
}

// Callers put a prefix in front and a full stop after it, which is why the text has no final
// period.
const QString DamagedReason = QStringLiteral(
    "файл поврежден, и чтобы не повредить его сильнее, в него больше ничего не записывается. "
    "Восстановите базу данных из резервной копии (меню «Сохранение», «Восстановить»)");

// SQLite's English detail of a failed constraint or statement, said in Russian.
QString describeDetail(int code, const QString &detail)
{
    // Static, so each expression is compiled only once. Patterns and texts are paired by position:
    // the captures of pattern i fill %1 and %2 of texts[i].
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("^UNIQUE constraint failed: (\\w+)\\.(\\w+)")),
        QRegularExpression(QStringLiteral("^NOT NULL constraint failed: (\\w+)\\.(\\w+)")),
        QRegularExpression(QStringLiteral("^CHECK constraint failed: (\\w+)")),
        QRegularExpression(QStringLiteral("^no such table: (\\S+)")),
        QRegularExpression(QStringLiteral("^(?:no such column: |table \\w+ has no column named )(\\S+)")),
    };
    static const QString texts[] = {
        QStringLiteral("Значение поля «%2» уже есть в таблице «%1». Введите другое значение."),
        QStringLiteral("Поле «%2» таблицы «%1» должно быть заполнено. Заполните его и повторите действие."),
        QStringLiteral("Значение не подходит для таблицы «%1» (например, текст длиннее допустимого). "
                       "Исправьте введенные данные."),
        QStringLiteral("В базе данных нет таблицы «%1». Возможно, выбран файл другой программы: "
                       "откройте файл базы данных Домлар или восстановите его из резервной копии."),
        QStringLiteral("В базе данных нет поля «%1». Возможно, выбран файл другой программы: "
                       "откройте файл базы данных Домлар или восстановите его из резервной копии."),
    };
    // The first pattern that matches wins. Only the UNIQUE and NOT NULL patterns have two
    // captures; for example, "UNIQUE constraint failed: Flats.Number" gives %1 = Flats and %2 =
    // Number.
    for (size_t i = 0; i < std::size(patterns); ++i) {
        const auto m = patterns[i].match(detail);
        if (m.hasMatch())
            return m.lastCapturedIndex() == 2 ? texts[i].arg(m.captured(1), m.captured(2))
                                              : texts[i].arg(m.captured(1));
    }
    // No pattern matched: an unexplained constraint failure gets a generic text, and anything
    // else, such as SQLITE_ERROR, is treated as a faulty query.
    if (code == SQLITE_CONSTRAINT)
        return QStringLiteral("Значение не может быть сохранено в базе данных. Проверьте введенные данные.");
    return QStringLiteral("Ошибка в запросе к базе данных. Сообщите о ней разработчику программы.");
}

const QString WaitingText = QStringLiteral("База данных занята другой программой, ожидание...");

} // namespace

QString Connection::describe(int code, const QString &detail) const
{
    // The damaged state outranks any code, so once the file is marked, every failure gives the
    // same text, including the readonly errors caused by query_only.
    if (m_damaged)
        return QStringLiteral("Изменения не сохранены: ") + DamagedReason + '.';
    // The switch works on the primary code, while the default case shows the full extended code.
    switch (code & 0xFF) {
    case SQLITE_READONLY:
        // readOnly() true means the file was opened read-only for a known reason; otherwise the
        // handle refused a write even though open had found the file writable.
        return readOnly() ? QStringLiteral("Изменения не сохранены. ") + readOnlyNotice()
                          : QStringLiteral("Изменения не сохранены: база данных доступна только для чтения. "
                                           "Разрешите запись в файл и его папку и перезапустите программу.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("База данных занята другой программой: изменения не сохранены. "
                              "Дождитесь, когда другая программа закончит работу с базой, и повторите действие.");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("Файл базы данных поврежден или пароль не подходит. "
                              "Восстановите базу данных из резервной копии (меню «Сохранение», «Восстановить»).");
    case SQLITE_FULL:
        return QStringLiteral("Нет места на диске: изменения не сохранены. "
                              "Освободите место на диске и повторите действие.");
    case SQLITE_IOERR:
        return QStringLiteral("Ошибка чтения или записи файла базы данных: изменения не сохранены. "
                              "Проверьте диск или сетевую папку с базой данных и повторите действие.");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Нет доступа к файлу базы данных или к его папке: изменения не сохранены. "
                              "Проверьте права на запись в файл и папку и повторите действие.");
    case SQLITE_NOMEM:
        return QStringLiteral("Недостаточно памяти для работы с базой данных. "
                              "Закройте другие программы и повторите действие.");
    case SQLITE_TOOBIG:
        return QStringLiteral("Значение слишком велико для базы данных (например, очень большой файл рисунка). "
                              "Возьмите значение меньшего размера.");
    case SQLITE_CONSTRAINT:
    case SQLITE_ERROR:
        // The primary code is passed, so that extended constraint codes also reach the
        // SQLITE_CONSTRAINT fallback in describeDetail.
        return describeDetail(code & 0xFF, detail);
    default:
        return QStringLiteral("Внутренняя ошибка базы данных (код %1). Повторите действие; "
                              "если ошибка повторится, перезапустите программу.").arg(code);
    }
}

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

QString Connection::password()
{
    return QStringLiteral("quebntoszhweckdylvu");
}

// Each page size gets its own read-only handle, which is closed whether or not it worked, since
// sqlite3_open_v2 can hand out a handle even when it fails. The function returns true as soon as
// one size reads the schema version after keying.
bool Connection::firstPageDecrypts(const QString &path)
{
    const QByteArray key = password().toUtf8();
    for (int pageSize : {NewPageSize, OldPageSize}) {
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_key(db, key.constData(), int(key.size()));
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, cipherSettings(pageSize).constData(), nullptr, nullptr, nullptr);
        // A file shorter than its header says counts as damaged unless the schema is
        // "writable"; nothing is written through this read-only handle.
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA writable_schema=ON; PRAGMA schema_version", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        if (rc == SQLITE_OK) return true;
    }
    return false;
}

bool Connection::isServerAddress(const QString &dataSource)
{
    return dataSource.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || dataSource.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Builds the text that open parses back through textPart: Data Source for both kinds of source,
// and for a file the key under the part name open reads it from.
QString Connection::connectionTextFor(const QString &databasePath)
{
    if (isServerAddress(databasePath))
        return QStringLiteral("Provider=PostgreSQL;Data Source=") + databasePath;
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + databasePath
           + QStringLiteral(";Jet OLEDB:Database Password=") + password();
}

QString Connection::textPart(const QString &connectionText, const QString &name)
{
    // Values end at the next ';'. A value may still contain '=', because only the first '=' splits
    // a part. For example, "Provider=X; Data Source=a.db" with name "data source" gives "a.db".
    for (const QString &part : connectionText.split(';')) {
        const int eq = part.indexOf('=');
        // Names are trimmed and compared without case. eq > 0 skips parts with no '=' or with
        // nothing before it. The value is returned untrimmed, and the first matching part wins.
        if (eq > 0 && part.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    // Null when the part is absent, and open treats that as an empty path.
    return QString();
}

void Connection::open(const QString &connectionText, Mode mode)
{
    // Closing first means a failed open leaves neither a file handle nor a server behind.
    close();
    const QString path = textPart(connectionText, QStringLiteral("Data Source"));
    const QByteArray key = textPart(connectionText, QStringLiteral("Jet OLEDB:Database Password")).toUtf8();
    if (path.isEmpty())
        throw AppError(QStringLiteral("В строке подключения не указан файл базы данных."));
    // A server address skips all file checks and flags. m_path gets the form of the address meant
    // for display.
    if (isServerAddress(path)) {
        m_pg = std::make_unique<PgConnection>(path);
        m_connectionText = connectionText;
        m_path = PgConnection::shownAddress(path);
        return;
    }
    const QFileInfo info(path);
    if (mode == Mode::Existing && !info.isFile())
        throw AppError(QStringLiteral("Файл базы данных не найден: ") + path);
    if (mode == Mode::Existing && info.size() == 0)
        throw AppError(QStringLiteral("Не удается открыть базу данных «%1»: файл пуст или поврежден.").arg(path));
    if (mode == Mode::CreateNew && info.exists())
        throw AppError(QStringLiteral("Файл уже существует, он не будет перезаписан: ") + path);

    // The state is reset because the damage mark belongs to the file opened before.
    m_damaged = false;
    // Worked out before opening, so that an existing protected file is opened with
    // SQLITE_OPEN_READONLY rather than failing on READWRITE.
    m_readOnlyReason = mode == Mode::Existing ? readOnlyReason(info) : QString();
    int flags = SQLITE_OPEN_NOMUTEX;   // one thread uses the connection
    if (mode == Mode::CreateNew)
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    else
        flags |= m_readOnlyReason.isEmpty() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;

    int rc = openFile(path, key, flags, NewPageSize);
    // Only NOTADB on an existing file earns the second try; a wrong key also gives NOTADB on both
    // tries and ends as the damage message below.
    if (rc == SQLITE_NOTADB && mode == Mode::Existing)
        rc = openFile(path, key, flags, OldPageSize);
    // Thrown as DatabaseBusyError rather than AppError, which keeps a busy file apart from the
    // other failures.
    if (rc == SQLITE_BUSY)
        throw DatabaseBusyError(QStringLiteral("База данных «%1» занята другой программой. Закройте эту "
                                               "программу или дождитесь, когда она закончит работу с базой.")
                                    .arg(native(path)));
    if (isDamage(rc))
        throw AppError(QStringLiteral("Не удается открыть базу данных «%1»: файл поврежден или создан "
                                      "с другим паролем. Восстановите базу данных из резервной копии "
                                      "(меню «Сохранение», «Восстановить»).").arg(native(path)));
    if (rc != SQLITE_OK)
        throw AppError(QStringLiteral("Не удается открыть базу данных «%1». ").arg(native(path))
                       + describe(rc, QString()));
    // Set only after success.
    m_connectionText = connectionText;
    m_path = info.absoluteFilePath();
}

// Opens and keys the file with the pinned settings and reads its first page;
// on success the connection holds it, otherwise the result code tells why not.
int Connection::openFile(const QString &path, const QByteArray &key, int flags, int pageSize)
{
    sqlite3 *db = nullptr;
    // The handle may be filled even on failure, which is why the failure branch below closes it.
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    // Another program's lock is waited for from the very first read on.
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_handler(db, waitWhileBusy, this);
    // Without a key, sqlite3_key is not called and the file is read as it is.
    if (rc == SQLITE_OK && !key.isEmpty())
        rc = sqlite3_key(db, key.constData(), int(key.size()));
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, cipherSettings(pageSize).constData(), nullptr, nullptr, nullptr);
    // The first read of a page: a wrong key or page size shows up here as SQLITE_NOTADB.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // The journal mode is set only on writable handles; DELETE mode creates the rollback journal
    // in the file's folder, which is why readOnlyReason checks the folder.
    if (rc == SQLITE_OK && !(flags & SQLITE_OPEN_READONLY))
        rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    // Decrypted pages stay cached, so re-reading a dataset does not decrypt the file again.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    // Every text comparison and the matching search rely on the Unicode comparison:
    // a connection without it would silently compare Cyrillic by its bytes.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, compareNoCase, nullptr);
    // Only the primary code is returned, so that open can compare it with SQLITE_NOTADB,
    // SQLITE_BUSY and the damage codes.
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return rc & 0xFF;
    }
    // The hook is installed only on a handle that is kept; the connection is passed so the hook
    // can read m_damaged.
    sqlite3_commit_hook(db, refuseCommitWhenDamaged, this);
    m_db = db;
    return SQLITE_OK;
}

int Connection::waitWhileBusy(void *connection, int attempt)
{
    auto *c = static_cast<Connection *>(connection);
    // Attempt 0 starts a new wait: it restarts the timer and shows the waiting notice once.
    if (attempt == 0) {
        c->m_busySince.start();
        if (c->m_waitNotice)
            c->m_waitNotice(WaitingText);
    }
    // Returning 0 makes SQLite give up with SQLITE_BUSY; otherwise the handler sleeps 20 ms and
    // retries, so a 5000 ms timeout allows about 250 retries.
    if (c->m_busySince.elapsed() >= c->m_busyTimeoutMs)
        return 0;
    sqlite3_sleep(20);
    return 1;
}

// A transaction that reached a damaged file is rolled back instead of committed.
int Connection::refuseCommitWhenDamaged(void *connection)
{
    // A nonzero result from the commit hook makes SQLite roll the transaction back.
    return static_cast<Connection *>(connection)->m_damaged ? 1 : 0;
}

void Connection::markDamaged()
{
    // Marking twice, or with no file open, does nothing.
    if (m_damaged || !m_db)
        return;
    m_damaged = true;
    // From here on, any write fails on the handle itself, not only at commit.
    sqlite3_exec(m_db, "PRAGMA query_only=ON", nullptr, nullptr, nullptr);
}

void Connection::close()
{
    // sqlite3_close_v2 keeps the handle alive until statements still open on it are finalized.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_pg.reset();
}

bool Connection::readOnly() const
{
    // False for a server and when nothing is open, since m_db is null then.
    return m_db && (m_damaged || sqlite3_db_readonly(m_db, "main") == 1);
}

QString Connection::readOnlyNotice() const
{
    if (!readOnly())
        return QString();
    // The damage reason comes first, then the reason recorded at open, then a generic one.
    const QString reason = m_damaged ? DamagedReason
                           : m_readOnlyReason.isEmpty() ? QStringLiteral("файл недоступен для записи")
                                                        : m_readOnlyReason;
    return QStringLiteral("База данных открыта только для чтения: ") + reason
           + (m_damaged ? QStringLiteral(".") : QStringLiteral(". Чтобы вносить изменения, снимите защиту "
                                                                "от записи и перезапустите программу."));
}

// Statement and execute reach SQLite only through here, so file-only actions on a server
// connection throw.
sqlite3 *Connection::handle() const
{
    if (m_pg)
        throw AppError(QStringLiteral("Это действие выполняется только с файлом базы данных, а не с сервером."));
    if (!m_db)
        throw AppError(QStringLiteral("Нет подключения к базе данных."));
    return m_db;
}

QString Connection::quoted(const QString &identifier) const
{
    // The server keeps the names of unquoted tables and columns in lower case.
    return '"' + (m_pg ? identifier.toLower() : identifier) + '"';
}

std::vector<Connection::TableColumn> Connection::tableColumns(const QString &table)
{
    std::vector<TableColumn> columns;
    if (m_pg) {
        for (const auto &c : m_pg->tableColumns(table)) columns.push_back({c.name, c.type});
        return columns;
    }
    // In each table_info row, cell 1 is the column name and cell 2 its declared type.
    Statement info(*this, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (info.step()) {
        const Cell name = info.cell(1), type = info.cell(2);
        columns.push_back({QString::fromUtf8(name.bytes, name.size), QString::fromUtf8(type.bytes, type.size)});
    }
    return columns;
}

bool Connection::hasTable(const QString &table)
{
    if (m_pg) return m_pg->hasTable(table);
    Statement st(*this, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"));
    st.bind(1, table);
    return st.step() && st.cell(0).integer > 0;
}

void Connection::lockKeys(const QString &table)
{
    // Files need no key locks, because a write transaction there holds BEGIN IMMEDIATE on the
    // whole file.
    if (!m_pg) return;
    const auto &tables = Schema::tables();
    // The lock number is the table's position in Schema::tables(), found without case; a table not
    // listed gets the count of tables.
    int number = 0;
    while (number < int(tables.size()) && tables[size_t(number)].name.compare(table, Qt::CaseInsensitive) != 0) ++number;
    // One lock per table, in a key space of the program's own ("Dom").
    Statement lock(*this, QStringLiteral("SELECT pg_advisory_xact_lock(4484973, %1)").arg(number));
    // Stepping waits until the lock is granted. pg_advisory_xact_lock holds it until the
    // transaction ends, so it must be taken inside a Transaction.
    lock.step();
}

void Connection::setChangeListener(std::function<void(const QSet<QString> &)> listener)
{
    if (m_pg) m_pg->setChangeListener(std::move(listener));
}

QString Connection::lastError() const
{
    if (m_pg) return m_pg->describe(nullptr);
    return m_db ? describe(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)))
                : QStringLiteral("Нет подключения к базе данных.");
}

QString Connection::failure(int resultCode)
{
    // The file is marked before describe runs, so a corruption code yields the damage text and
    // later commits are refused.
    if (isDamage(resultCode))
        markDamaged();
    return describe(resultCode, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString());
}

void Connection::execute(const QString &sql)
{
    if (m_pg) return m_pg->execute(sql);
    char *message = nullptr;
    // The message from sqlite3_exec is freed unread; failure takes the text from sqlite3_errmsg
    // instead.
    const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        throw AppError(failure(rc));
}

long long Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(handle());
}

Transaction::Transaction(Connection &c, Kind kind) : m_connection(c)
{
    // A server runs each statement on a fresh view of the data (read committed),
    // and keys are guarded by lockKeys instead of a lock on everything.
    m_connection.execute(kind == Kind::Immediate && !c.isServer() ? QStringLiteral("BEGIN IMMEDIATE")
                                                                  : QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    // m_done is set only after COMMIT returns, so a failed COMMIT still gets a ROLLBACK here.
    // Errors are swallowed because this runs in a destructor.
    if (!m_done) {
        try { m_connection.execute(QStringLiteral("ROLLBACK")); } catch (const AppError &) {}
    }
}

void Transaction::commit()
{
    m_connection.execute(QStringLiteral("COMMIT"));
    m_done = true;
}

// ---- Statement ----

Statement::Statement(Connection &connection, const QString &sql) : m_connection(connection)
{
    if (PgConnection *server = connection.server()) {
        m_pg = std::make_unique<PgStatement>(*server, sql);
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(connection.handle(), text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // The error is read before finalizing, which would change the handle's error state. SQLite
        // leaves m_stmt null on failure, and finalizing null is harmless.
        const QString error = connection.failure(sqlite3_extended_errcode(connection.handle()));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw AppError(error + QStringLiteral("\nЗапрос: ") + sql);
    }
}

Statement::~Statement()
{
    if (m_pg) return;
    // Finalizing gives the result of the last step, also of steps taken by a
    // reader through handle(): a damaged page found there still protects the file.
    const int rc = sqlite3_finalize(m_stmt);
    // Only damage codes are acted on; other errors were already thrown by step.
    if (isDamage(rc))
        m_connection.failure(rc);
}

void Statement::bind(int index, const QVariant &v)
{
    if (m_pg) return m_pg->bind(index, v);
    int rc;
    if (isNullValue(v)) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (v.metaType() == QMetaType::fromType<Money>()) {
        rc = sqlite3_bind_int64(m_stmt, index, v.value<Money>().units());
    } else {
        switch (v.typeId()) {
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QDate d = v.toDate();
            // Dates are bound as "YYYY-MM-DD" text, the form julianFromIso reads back; an invalid
            // date binds null.
            const QByteArray iso = d.toString(Qt::ISODate).toLatin1();
            rc = d.isValid() ? sqlite3_bind_text(m_stmt, index, iso.constData(), int(iso.size()), SQLITE_TRANSIENT)
                             : sqlite3_bind_null(m_stmt, index);
            break;
        }
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
        case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::Double: case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because b goes away at the end of this
            // block.
            rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString s = v.toString();
            // sqlite3_bind_text16 takes its length in bytes: two per UTF-16 unit.
            rc = sqlite3_bind_text16(m_stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw AppError(m_connection.lastError());
}

int Statement::parameterCount() const
{
    return m_pg ? m_pg->parameterCount() : sqlite3_bind_parameter_count(m_stmt);
}

QString Statement::parameterName(int index) const
{
    if (m_pg) return m_pg->parameterName(index);
    const char *raw = sqlite3_bind_parameter_name(m_stmt, index);
    // raw + 1 drops the prefix character (':', '@' or '$'), so ":flat" gives "flat"; an unnamed
    // "?" gives null.
    return raw ? QString::fromUtf8(raw + 1) : QString();
}

bool Statement::step()
{
    if (m_pg) return m_pg->step();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // failure runs before the reset, which would otherwise replace the connection's error message.
    const QString error = m_connection.failure(rc);
    sqlite3_reset(m_stmt);
    throw AppError(error);
}

void Statement::reset()
{
    if (m_pg) return m_pg->reset();
    sqlite3_reset(m_stmt);
    // Clearing the bindings makes the next run start with every parameter null.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return m_pg ? m_pg->columnCount() : sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return m_pg ? m_pg->columnName(column) : QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::declaredType(int column) const
{
    if (m_pg) return m_pg->declaredType(column);
    const char *decl = sqlite3_column_decltype(m_stmt, column);
    return decl ? QString::fromUtf8(decl) : QString();
}

// Text and blob pointers point into SQLite's memory and stay valid only until the next step, reset
// or finalize of this statement.
Cell Statement::cell(int column) const
{
    if (m_pg) return m_pg->cell(column);
    // One call into the statement per value: the value's own functions take no
    // lock (a statement is only ever stepped by the thread that reads it).
    sqlite3_value *v = sqlite3_column_value(m_stmt, column);
    Cell c;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: c.kind = Cell::Integer; c.integer = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: c.kind = Cell::Real; c.real = sqlite3_value_double(v); break;
    case SQLITE_TEXT:
        c.kind = Cell::Text;
        c.bytes = reinterpret_cast<const char *>(sqlite3_value_text(v));
        c.size = sqlite3_value_bytes(v);
        break;
    case SQLITE_BLOB:
        c.kind = Cell::Blob;
        c.bytes = static_cast<const char *>(sqlite3_value_blob(v));
        c.size = sqlite3_value_bytes(v);
        break;
    // SQL NULL leaves the Cell as default-constructed.
    default: break;
    }
    return c;
}

int64_t Statement::changes() const
{
    // sqlite3_changes counts the rows of the connection's most recent INSERT, UPDATE or DELETE,
    // not necessarily this statement's.
    return m_pg ? m_pg->changes() : sqlite3_changes(sqlite3_db_handle(m_stmt));
}
