#include "data/CopyDatabase.h"
#include "data/ColumnStore.h"
#include "data/Connection.h"
#include "data/Money.h"
#include "data/Postgres.h"
#include "data/Schema.h"
#include "data/Statement.h"
#include "platform/AppError.h"
#include <QScopeGuard>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

// How often the progress is told, in rows.
const int ProgressStep = 1000;

struct CopiedColumn {
    QString name;
    FieldType type;
};

struct CopiedTable {
    QString name;
    std::vector<CopiedColumn> columns;
};

// The program's tables and the column descriptions, with the columns both databases have.
std::vector<CopiedTable> copiedTables(Connection &from, Connection &to)
{
    QStringList names;
    for (const TableDef &t : Schema::tables()) names << t.name;
    names << QLatin1String(Schema::DescriptionTable);
    std::vector<CopiedTable> tables;
    for (const QString &name : names) {
        const auto target = to.tableColumns(name);
        if (target.empty())
            throw AppError(QStringLiteral("В базе данных «%1» нет таблицы «%2»: данные не скопированы.")
                               .arg(to.databasePath(), name));
        QStringList source;
        for (const auto &c : from.tableColumns(name)) source << c.name;
        CopiedTable table{name, {}};
        const TableDef *def = Schema::table(name);
        for (const auto &c : target) {
            if (!source.contains(c.name, Qt::CaseInsensitive)) continue;
            const ColumnDef *known = def ? def->column(c.name) : nullptr;
            table.columns.push_back({c.name, known ? known->type : Schema::typeFromSql(c.type)});
        }
        if (!table.columns.empty()) tables.push_back(std::move(table));
    }
    return tables;
}

// A value read from either database, in the form the other stores for the column's type.
QVariant valueOf(const Cell &c, FieldType type)
{
    switch (c.kind) {
    case Cell::Null: return QVariant();
    case Cell::Day: return QDate::fromJulianDay(c.integer);
    case Cell::Blob: return QByteArray(c.bytes, c.size);
    case Cell::Integer:
        switch (type) {
        case FieldType::Money: return QVariant::fromValue(Money::fromUnits(c.integer));
        case FieldType::Bool: return c.integer != 0;
        case FieldType::Date: return QDate::fromJulianDay(ZeroDateJulian + c.integer);   // days from 30.12.1899
        default: return qlonglong(c.integer);
        }
    case Cell::Real:
        if (type == FieldType::Money) return QVariant::fromValue(Money::fromDouble(c.real));
        if (type == FieldType::Date) return QDate::fromJulianDay(ZeroDateJulian + int64_t(c.real));
        return c.real;
    case Cell::Text:
        if (type == FieldType::Binary) return QByteArray(c.bytes, c.size);
        if (type == FieldType::Date) {
            const int64_t day = julianFromIso(reinterpret_cast<const unsigned char *>(c.bytes), c.size);
            if (day >= 0) return QDate::fromJulianDay(day);
        }
        return QString::fromUtf8(c.bytes, c.size);   // kept as it stands where it is no date
    }
    return QVariant();
}

long long rowCount(Connection &c, const QString &table)
{
    Statement count(c, QStringLiteral("SELECT count(*) FROM %1").arg(c.quoted(table)));
    return count.step() ? count.cell(0).integer : 0;
}

// Takes the rows of one table, each from the current row of a statement over its columns.
class RowWriter {
public:
    explicit RowWriter(const CopiedTable &table) : m_table(table) {}
    virtual ~RowWriter() = default;
    virtual void add(const Statement &row) = 0;
    // Everything taken is written (throws AppError when the database refuses it).
    virtual void finish() {}

protected:
    QVariant value(const Statement &row, size_t column) const
    {
        return valueOf(row.cell(int(column)), m_table.columns[column].type);
    }
    QString columnList(Connection &c) const
    {
        QStringList names;
        for (const auto &column : m_table.columns) names << c.quoted(column.name);
        return names.join(',');
    }
    const CopiedTable &m_table;
};

// Into the file: one prepared INSERT, bound again for each row.
class FileWriter : public RowWriter {
public:
    FileWriter(Connection &to, const CopiedTable &table)
        : RowWriter(table),
          m_insert(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(to.quoted(table.name), columnList(to),
                                QStringList(qsizetype(table.columns.size()), QStringLiteral("?")).join(',')))
    {
    }
    void add(const Statement &row) override
    {
        for (size_t i = 0; i < m_table.columns.size(); ++i) m_insert.bind(int(i) + 1, value(row, i));
        m_insert.step();
        m_insert.reset();
    }

private:
    Statement m_insert;
};

// Into a server: one COPY stream per table, so the rows cost no round trip each.
class ServerWriter : public RowWriter {
public:
    ServerWriter(Connection &to, const CopiedTable &table) : RowWriter(table), m_server(*to.server())
    {
        const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(to.quoted(table.name), columnList(to));
        PGresult *r = PQexec(conn(), sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        const QString error = ok ? QString() : m_server.describe(r);
        PQclear(r);
        if (!ok) throw AppError(error);
        m_open = true;
    }
    ~ServerWriter() override
    {
        if (m_open) end("прервано");   // the transaction is rolled back next
    }
    void add(const Statement &row) override
    {
        for (size_t i = 0; i < m_table.columns.size(); ++i) {
            if (i) m_line += '\t';
            appendField(value(row, i));
        }
        m_line += '\n';
        if (m_line.size() >= (1 << 20)) send();
    }
    void finish() override
    {
        send();
        m_open = false;
        const QString error = end(nullptr);
        if (!error.isEmpty()) throw AppError(error);
    }

private:
    PGconn *conn() const { return m_server.conn(); }
    void send()
    {
        if (!m_line.isEmpty() && PQputCopyData(conn(), m_line.constData(), int(m_line.size())) != 1)
            throw AppError(m_server.describe(nullptr));
        m_line.clear();
    }
    // Ends the stream; the server's verdict on it, empty when it took every row.
    QString end(const char *abort)
    {
        QString error;
        if (PQputCopyEnd(conn(), abort) != 1) error = m_server.describe(nullptr);
        while (PGresult *r = PQgetResult(conn())) {
            if (error.isEmpty() && PQresultStatus(r) != PGRES_COMMAND_OK) error = m_server.describe(r);
            PQclear(r);
        }
        return error;
    }
    // A value in COPY's text form.
    void appendField(const QVariant &v)
    {
        if (isNullValue(v)) { m_line += "\\N"; return; }
        if (v.metaType() == QMetaType::fromType<Money>()) { m_line += QByteArray::number(qlonglong(v.value<Money>().units())); return; }
        switch (v.typeId()) {
        case QMetaType::QDate: m_line += v.toDate().toString(Qt::ISODate).toLatin1(); break;
        case QMetaType::Bool: m_line += v.toBool() ? 't' : 'f'; break;
        case QMetaType::QByteArray: m_line += "\\\\x" + v.toByteArray().toHex(); break;
        case QMetaType::Double: m_line += QByteArray::number(v.toDouble(), 'g', 17); break;
        case QMetaType::LongLong: m_line += QByteArray::number(v.toLongLong()); break;
        default: appendText(v.toString().toUtf8());
        }
    }
    void appendText(const QByteArray &text)
    {
        for (const char c : text) {
            switch (c) {
            case '\\': m_line += "\\\\"; break;
            case '\n': m_line += "\\n"; break;
            case '\r': m_line += "\\r"; break;
            case '\t': m_line += "\\t"; break;
            default: m_line += c;
            }
        }
    }

    PgConnection &m_server;
    QByteArray m_line;
    bool m_open = false;
};

// A server's counters (the identity columns) continue after the copied numbers;
// the file's follow the largest number by themselves.
void continueCounters(Connection &to, const CopiedTable &table)
{
    if (!to.isServer()) return;
    for (const CopiedColumn &c : table.columns)
        if (c.type == FieldType::Counter)
            to.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE(max(%3), 0) + 1, false) FROM %4")
                           .arg(table.name.toLower(), c.name.toLower(), to.quoted(c.name), to.quoted(table.name)));
}

// Bulk work on a server runs without a savepoint per statement.
auto withoutSavepoints(Connection &c)
{
    PgConnection *server = c.server();
    const bool was = server && server->savepoints();
    if (server) server->setSavepoints(false);
    return qScopeGuard([server, was] { if (server) server->setSavepoints(was); });
}

bool inTransaction(Connection &c)
{
    return c.isServer() ? c.server()->inTransaction() : sqlite3_get_autocommit(c.handle()) == 0;
}

} // namespace

void copyDatabase(Connection &from, Connection &to, const CopyProgress &progress)
{
    if (&from == &to) throw AppError(QStringLiteral("База данных не копируется сама в себя."));
    const auto fromGuard = withoutSavepoints(from);
    const auto toGuard = withoutSavepoints(to);

    // What is read is one state of the source, whatever other desks commit meanwhile.
    Transaction read(from);
    if (from.isServer()) from.execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    std::optional<Transaction> write;
    if (!inTransaction(to)) write.emplace(to, Transaction::Kind::Immediate);

    const std::vector<CopiedTable> tables = copiedTables(from, to);
    long long total = 0, done = 0;
    if (progress)
        for (const CopiedTable &t : tables) total += rowCount(from, t.name);
    // Emptied with DELETE rather than TRUNCATE: a server's triggers then log every removed row for the other desks.
    for (const CopiedTable &t : tables) to.execute(QStringLiteral("DELETE FROM %1").arg(to.quoted(t.name)));

    for (const CopiedTable &table : tables) {
        QStringList names;
        for (const auto &c : table.columns) names << from.quoted(c.name);
        // The rows keep the order they were added in; the file's column descriptions
        // are ordered by its rowid, a server's have none and come in the order stored.
        const bool ordered = !from.isServer() || Schema::table(table.name);
        Statement select(from, QStringLiteral("SELECT %1 FROM %2%3")
                                   .arg(names.join(','), from.quoted(table.name),
                                        ordered ? QStringLiteral(" ORDER BY rowid") : QString()));
        std::unique_ptr<RowWriter> writer;
        if (to.isServer()) writer = std::make_unique<ServerWriter>(to, table);
        else writer = std::make_unique<FileWriter>(to, table);
        while (select.step()) {
            writer->add(select);
            if (++done % ProgressStep == 0 && progress) progress(done, total);
        }
        writer->finish();
        if (progress) progress(done, total);
        continueCounters(to, table);
    }
    if (write) write->commit();
    read.commit();
}
