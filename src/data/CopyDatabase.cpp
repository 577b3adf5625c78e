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

// Rows go in a few at a time: one round trip to a server per INSERT instead of one
// per row. The file takes at most 999 parameters in a statement.
const int MaxParameters = 999;
const int MaxRowsPerInsert = 100;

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

// Writes the rows of one table: a prepared INSERT of several rows, bound again for each batch.
class Inserter {
public:
    Inserter(Connection &to, const CopiedTable &table)
        : m_to(to), m_table(table), m_width(int(table.columns.size())),
          m_rowsPerInsert(std::max(1, std::min(MaxRowsPerInsert, MaxParameters / m_width)))
    {
        m_values.reserve(size_t(m_rowsPerInsert * m_width));
    }
    // Takes the statement's current row; true when a batch was written.
    bool add(const Statement &row)
    {
        for (int i = 0; i < m_width; ++i) m_values.push_back(valueOf(row.cell(i), m_table.columns[size_t(i)].type));
        return int(m_values.size()) == m_rowsPerInsert * m_width && flush() > 0;
    }
    // Writes the rows still held; returns how many.
    int flush()
    {
        const int rows = int(m_values.size()) / m_width;
        if (rows == 0) return 0;
        std::unique_ptr<Statement> &insert = rows == m_rowsPerInsert ? m_full : m_tail;
        if (!insert) insert = std::make_unique<Statement>(m_to, insertSql(rows));
        for (int i = 0; i < int(m_values.size()); ++i) insert->bind(i + 1, m_values[size_t(i)]);
        insert->step();
        insert->reset();
        m_values.clear();
        m_written += rows;
        return rows;
    }
    long long written() const { return m_written; }

private:
    QString insertSql(int rows) const
    {
        QStringList names;
        for (const auto &c : m_table.columns) names << m_to.quoted(c.name);
        const QString row = QLatin1Char('(') + QStringList(m_width, QStringLiteral("?")).join(',') + QLatin1Char(')');
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(m_to.quoted(m_table.name), names.join(','), QStringList(rows, row).join(','));
    }

    Connection &m_to;
    const CopiedTable &m_table;
    const int m_width;
    const int m_rowsPerInsert;
    std::vector<QVariant> m_values;
    std::unique_ptr<Statement> m_full, m_tail;
    long long m_written = 0;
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
        Inserter insert(to, table);
        while (select.step())
            if (insert.add(select) && progress) progress(done + insert.written(), total);
        insert.flush();
        done += insert.written();
        if (progress) progress(done, total);
        continueCounters(to, table);
    }
    if (write) write->commit();
    read.commit();
}
