#pragma once
#include "platform/AppError.h"
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
class PgConnection;

// Opening failed because another program holds the file locked for longer
// than the connection waits; trying again later may succeed.
class DatabaseBusyError : public AppError {
public:
    using AppError::AppError;
};

// The one database connection: an SQLCipher file opened with the password of
// the connection text "Provider=...;Data Source=<path>;Jet OLEDB:Database Password=<pw>",
// or a PostgreSQL server when the data source is a "postgresql://" address (the
// password then comes from ~/.pgpass, never from the text).
// Text columns compare without regard to letter case, Cyrillic included
// (a Unicode NOCASE collation is registered on the connection).
//
// The cipher settings are pinned rather than left to the library's defaults, so
// the file opens the same with any SQLCipher version given these settings:
// 4096-byte pages for new files (files made with 1024-byte pages still open),
// PBKDF2-HMAC-SHA1 with 64000 iterations, HMAC-SHA1 page authentication.
class Connection {
public:
    using Notice = std::function<void(const QString &)>;

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    enum class Mode { Existing, CreateNew };

    // Opens the file of the connection text; throws AppError with a Russian text
    // when the file is missing, damaged or made with another password, and
    // DatabaseBusyError when another program keeps it locked.
    // CreateNew makes a new empty encrypted file (and refuses to touch an existing one).
    // A file that is write-protected, or lies in a write-protected folder, opens read-only.
    void open(const QString &connectionText, Mode mode = Mode::Existing);
    void close();
    bool connected() const { return m_db != nullptr || m_pg != nullptr; }
    // Whether the data lie on a database server that several desks share.
    bool isServer() const { return m_pg != nullptr; }
    static bool isServerAddress(const QString &dataSource);
    // Read-only: opened so (see open) or switched so after a damaged page was found.
    bool readOnly() const;
    // "База данных открыта только для чтения: <why>"; empty while writable.
    QString readOnlyNotice() const;

    // How long a statement waits for another program's lock before failing.
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    // Told once each time the connection starts waiting for another program's lock.
    void setWaitNotice(Notice notice) { m_waitNotice = std::move(notice); }

    QString connectionText() const { return m_connectionText; }
    // The file's path, or the server's address without a password.
    QString databasePath() const { return m_path; }
    sqlite3 *handle() const;   // the file's handle; throws AppError when not connected to a file
    PgConnection *server() const { return m_pg.get(); }

    // A table or column name as the data layer writes it into SQL.
    QString quoted(const QString &identifier) const;
    struct TableColumn { QString name, type; };
    // The table's columns with their declared SQL types; empty when there is no such table.
    std::vector<TableColumn> tableColumns(const QString &table);
    bool hasTable(const QString &table);
    // Inside a transaction on a server: waits until no other desk is taking a new
    // key of the table, and keeps them waiting until the commit. A file is locked
    // whole by its immediate transaction already.
    void lockKeys(const QString &table);
    // Told the tables another desk changed (empty: anything may have changed, after
    // a lost connection came back). Files are not shared: never told.
    void setChangeListener(std::function<void(const QSet<QString> &)> listener);

    // Runs SQL statements without parameters or results (DDL, PRAGMA, BEGIN ...).
    void execute(const QString &sql);
    long long lastInsertRowId() const;

    // The connection text for a database file, exactly as the program builds it.
    static QString connectionTextFor(const QString &databasePath);
    static QString password();
    // Whether the file's first page decrypts with the program's password and settings:
    // the start of a database of the program, though the rest may not be there yet.
    static bool firstPageDecrypts(const QString &path);
    // The parts of a connection text: "Data Source" and "Jet OLEDB:Database Password".
    static QString textPart(const QString &connectionText, const QString &name);

    // A Russian text, saying what to do, for the connection's last SQLite error.
    QString lastError() const;
    // The same for a failed call's result code. A damaged file found this way
    // switches the connection to read-only, so nothing more is written into it.
    QString failure(int resultCode);

private:
    static int waitWhileBusy(void *connection, int attempt);
    static int refuseCommitWhenDamaged(void *connection);
    void markDamaged();
    int openFile(const QString &path, const QByteArray &key, int flags, int pageSize);
    QString describe(int code, const QString &detail) const;

    sqlite3 *m_db = nullptr;
    std::unique_ptr<PgConnection> m_pg;
    QString m_connectionText;
    QString m_path;
    QString m_readOnlyReason;
    bool m_damaged = false;
    int m_busyTimeoutMs = 5000;
    QElapsedTimer m_busySince;
    Notice m_waitNotice;
};

// Groups many writes into one transaction; rolls back unless committed.
class Transaction {
public:
    // Immediate takes the write lock at once, so what is read inside stays true until the commit.
    enum class Kind { Deferred, Immediate };
    explicit Transaction(Connection &c, Kind kind = Kind::Deferred);
    ~Transaction();
    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};
