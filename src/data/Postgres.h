#pragma once
// The database server behind a Connection: libpq with binary results read row by
// row. Private to the data layer; the program sees only Connection and Statement.
#include "data/Statement.h"
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <vector>

class QSocketNotifier;

// The SQL the program writes with ":Name" and "?" parameters, in the server's
// "$k" form: a name used twice is one parameter. Quoted text, comments and "::" casts are kept.
struct PgText {
    QByteArray sql;
    QStringList names;   // by position; "" for "?"
};
PgText translateParameters(const QString &sql);

class PgConnection {
public:
    // Connects to the server named by a "postgresql://" address; throws AppError in Russian.
    explicit PgConnection(const QString &address);
    ~PgConnection();

    PGconn *conn() const { return m_conn; }
    QString address() const { return m_address; }
    // The address without a password, to show.
    static QString shownAddress(const QString &address);

    void execute(const QString &sql);
    // The table's columns, named as the program spells them, with their SQL types.
    struct Column { QString name, type; };
    std::vector<Column> tableColumns(const QString &table);
    bool hasTable(const QString &table);
    // A column of a table, by the result's table and column numbers; nullptr for an expression.
    const Column *resultColumn(Oid table, int column);

    // Only one statement at a time reads from the server: a new one first makes
    // the one still reading take the rest of its rows into memory.
    void begin(PgStatement *statement);
    void end(PgStatement *statement);

    // Inside a transaction each statement gets a savepoint, so a failed one can be
    // caught and the work go on (the server would refuse the rest of the transaction).
    bool inTransaction() const;
    void setSavepoints(bool on) { m_savepoints = on; }
    bool savepoints() const { return m_savepoints; }

    // Another desk's committed change of these tables; own changes are not told.
    void setChangeListener(std::function<void(const QSet<QString> &)> listener);
    // Reads what the server sent meanwhile and tells the listener.
    void collectNotifications();

    // The server's error in Russian, saying what to do.
    // The statement's text names what the server reports missing.
    QString describe(const PGresult *result, const QByteArray &sql = {}) const;
    bool broken() const { return PQstatus(m_conn) == CONNECTION_BAD; }
    // Connects again after a dropped connection; false while the server cannot be reached.
    bool reconnect();

private:
    PGresult *run(const char *sql);
    void loadCatalogue();
    void listen();
    void watchSocket();

    PGconn *m_conn = nullptr;
    QString m_address;
    PgStatement *m_reading = nullptr;
    bool m_savepoints = true;
    bool m_catalogueRead = false;
    QHash<quint64, Column> m_columns;             // (table oid << 16 | column number) -> column
    QHash<QString, Oid> m_tables;                 // lower-case table name -> oid
    std::function<void(const QSet<QString> &)> m_listener;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QSet<QString> m_pendingChanges;
};

class PgStatement {
public:
    PgStatement(PgConnection &connection, const QString &sql);
    ~PgStatement();

    int parameterCount() const { return int(m_text.names.size()); }
    QString parameterName(int index) const { return m_text.names.value(index - 1); }
    void bind(int index, const QVariant &value);
    bool step();
    void reset();
    int columnCount();
    QString columnName(int column);
    QString declaredType(int column);
    Cell cell(int column) const;
    int64_t changes() const { return m_changes; }
    // Takes the rest of the rows into memory so that another statement can run.
    void readAhead();

private:
    void start();
    PGresult *next();
    void finish();
    const PGresult *described();

    PgConnection &m_connection;
    PgText m_text;
    std::vector<QByteArray> m_values;
    std::vector<char> m_isNull, m_isBinary;
    enum class State { Idle, Reading, Done } m_state = State::Idle;
    PGresult *m_row = nullptr;           // the current row
    PGresult *m_description = nullptr;   // columns of a result that has no row yet
    std::deque<PGresult *> m_ahead;       // read ahead, not yet stepped to
    int64_t m_changes = 0;
    bool m_savepoint = false;
    bool m_inTransaction = false;
    bool m_retried = false;
};
