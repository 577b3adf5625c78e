// Table: a dataset over one table of the database, written back row by row.
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/FieldValue.h"
#include "data/Statement.h"
#include "platform/AppError.h"
#include <QTimer>

Table::Table(Connection &connection, const QString &tableName, QObject *parent)
    : Dataset(parent), m_connection(connection), m_table(tableName) {}

QString Table::describe() const
{
    return objectName().isEmpty() ? m_table : objectName();
}

void Table::load() { loadThrough(m_connection); }

void Table::readAhead(Connection &connection)
{
    Dataset::readAhead([&] { loadThrough(connection); });
}

void Table::loadThrough(Connection &connection)
{
    const std::vector<Connection::TableColumn> fileColumns = connection.tableColumns(m_table);
    if (fileColumns.empty())
        throw AppError(QStringLiteral("В базе данных нет таблицы «%1».").arg(m_table));
    auto inFile = [&](const QString &name) {
        return std::any_of(fileColumns.begin(), fileColumns.end(), [&](const Connection::TableColumn &c) {
            return c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    };

    const TableDef *def = Schema::table(m_table);
    // On a server each row's version comes too, so that a row another desk changed
    // meanwhile is not overwritten.
    QStringList select{QStringLiteral("rowid")};
    if (connection.isServer()) select << QStringLiteral("xmin::text::bigint");
    m_firstField = int(select.size());
    // Pictures stay in the database until a row's is asked for: opening costs no
    // time or memory for them.
    auto column = [this, &connection](const QString &name, FieldType type) -> QString {
        if (type != FieldType::Binary) return connection.quoted(name);
        deferField(storedFieldCount() - 1);
        return QStringLiteral("NULL");
    };
    if (def && def->declared) {
        for (const ColumnDef &c : def->columns) {
            if (!inFile(c.name))
                throw AppError(QStringLiteral("В таблице «%1» базы данных нет колонки «%2».").arg(m_table, c.name));
            addStoredField(FieldInfo::stored(c.name, c.type, c.width));
            select << column(c.name, c.type);
        }
    } else {
        for (const auto &fc : fileColumns) {
            const ColumnDef *known = def ? def->column(fc.name) : nullptr;
            FieldInfo f = FieldInfo::stored(known ? known->name : fc.name, FieldType::Text, 0);
            if (known) { f.type = known->type; f.width = known->width; }
            else f.type = Schema::typeFromSql(fc.type, &f.width);
            addStoredField(f);
            select << column(fc.name, f.type);
        }
    }
    // A detail dataset only ever shows rows whose link matches a parent key, so
    // rows without a link are not read at all.
    // An integer link is written as a range, which an index on it can serve
    // (a unary plus keeps the index out of it).
    QString where;
    const int link = fieldIndex(detailFieldName());
    if (link >= 0) {
        where = fieldInfo(link).type == FieldType::Integer
                    ? QStringLiteral("%1%2 BETWEEN -2147483648 AND 2147483647")
                    : QStringLiteral("%1%2 IS NOT NULL");
        where = where.arg(m_linkIndexUsed ? QString() : QStringLiteral("+"), connection.quoted(fieldInfo(link).name));
    }
    if (link < 0 || !m_linkIndexUsed) {
        // The greatest row id bounds the row count and costs one index step.
        Statement size(connection, QStringLiteral("SELECT max(rowid) FROM %1").arg(connection.quoted(m_table)));
        if (size.step()) reserveRows(size_t(std::max<int64_t>(0, size.cell(0).integer)));
    }
    m_select = select.join(',');
    m_where = where;
    m_versions.clear();
    if (connection.isServer()) m_snapshot = serverSnapshot(connection);
    // Rows come in the order they were stored, as the file gives them: a server
    // otherwise gives them as they lie on its disk, where an update moves a row.
    Statement st(connection, QStringLiteral("SELECT %1 FROM %2%3%4")
                                   .arg(m_select, connection.quoted(m_table),
                                        m_where.isEmpty() ? QString() : " WHERE " + m_where,
                                        connection.isServer() ? QStringLiteral(" ORDER BY rowid") : QString()));
    readRows(st, m_firstField, [this](const Statement &row) { keepVersion(row); });
}

void Table::keepVersion(const Statement &row)
{
    if (m_connection.isServer()) m_versions.insert(row.cell(0).integer, row.cell(1).integer);
}

// What the server's committed data were when a read started: the next refresh reads
// exactly the rows written by the transactions this snapshot does not see.
QString Table::serverSnapshot(Connection &connection)
{
    Statement st(connection, QStringLiteral("SELECT pg_current_snapshot()::text"));
    st.step();
    const Cell snapshot = st.cell(0);
    return QString::fromUtf8(snapshot.bytes, snapshot.size);
}

void Table::refreshChanges()
{
    if (!m_connection.isServer() || state() != State::Browse) {
        if (state() == State::Browse) requery();
        return;
    }
    const QString snapshot = serverSnapshot(m_connection);
    std::vector<int64_t> gone;
    {
        Statement deleted(m_connection, QStringLiteral("SELECT rowid FROM domlar_deleted WHERE tbl=? "
                                                       "AND xid>=pg_snapshot_xmin(?::pg_snapshot)::text::bigint "
                                                       "AND NOT pg_visible_in_snapshot(xid::text::xid8, ?::pg_snapshot)"));
        deleted.bind(1, m_table.toLower());
        deleted.bind(2, m_snapshot);
        deleted.bind(3, m_snapshot);
        while (deleted.step()) gone.push_back(deleted.cell(0).integer);
    }
    // A row's xmin is the 32-bit number of the transaction that wrote it; the snapshot's
    // epoch makes it whole. Epochs change after 2^32 transactions, which an agency does
    // not reach in decades.
    Statement changed(m_connection,
                      QStringLiteral("SELECT %1 FROM %2 WHERE NOT pg_visible_in_snapshot("
                                     "((pg_snapshot_xmin(?::pg_snapshot)::text::bigint >> 32 << 32) + xmin::text::bigint)"
                                     "::text::xid8, ?::pg_snapshot)%3")
                          .arg(m_select, m_connection.quoted(m_table), m_where.isEmpty() ? QString() : " AND " + m_where));
    changed.bind(1, m_snapshot);
    changed.bind(2, m_snapshot);
    mergeRows(changed, m_firstField, gone, [this](const Statement &row) { keepVersion(row); });
    m_snapshot = snapshot;
}

void Table::storeInsert(int physicalRow)
{
    QStringList names, marks, returned{QStringLiteral("rowid")};
    std::vector<int> fields;
    for (int i = 0; i < storedFieldCount(); ++i) {
        if (fieldInfo(i).type == FieldType::Counter) {
            returned << m_connection.quoted(fieldInfo(i).name);
            continue;
        }
        names << m_connection.quoted(fieldInfo(i).name);
        marks << QStringLiteral("?");
        fields.push_back(i);
    }
    const bool server = m_connection.isServer();
    if (server) returned << QStringLiteral("xmin::text::bigint");
    // The file gives the new row's id (which its counter is) afterwards; a server gives them back.
    Statement st(m_connection, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                                   .arg(m_connection.quoted(m_table), names.join(','), marks.join(','),
                                        server ? QStringLiteral(" RETURNING ") + returned.join(',') : QString()));
    for (size_t k = 0; k < fields.size(); ++k) st.bind(int(k) + 1, cellValue(physicalRow, fields[k]));
    if (!server) {
        st.step();
        const int64_t id = m_connection.lastInsertRowId();
        setRowId(physicalRow, id);
        for (int i = 0; i < storedFieldCount(); ++i)
            if (fieldInfo(i).type == FieldType::Counter) setCounter(physicalRow, i, id);
        return;
    }
    st.step();
    setRowId(physicalRow, st.cell(0).integer);
    int column = 1;
    for (int i = 0; i < storedFieldCount(); ++i)
        if (fieldInfo(i).type == FieldType::Counter) setCounter(physicalRow, i, st.cell(column++).integer);
    m_versions.insert(st.cell(0).integer, st.cell(column).integer);
    while (st.step()) {}
}

QVariant Table::readDeferred(int physicalRow, int fieldIndex) const
{
    Statement st(m_connection, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                                   .arg(m_connection.quoted(fieldInfo(fieldIndex).name), m_connection.quoted(m_table)));
    st.bind(1, QVariant::fromValue<qlonglong>(rowId(physicalRow)));
    if (!st.step()) return QVariant();
    const Cell picture = st.cell(0);
    return picture.kind == Cell::Null ? QVariant() : QVariant(QByteArray(picture.bytes, picture.size));
}

void Table::storeUpdate(int physicalRow)
{
    QStringList sets;
    std::vector<int> fields;
    for (int i = 0; i < storedFieldCount(); ++i) {
        // A picture not changed in this edit is left as the database holds it.
        if (fieldInfo(i).type == FieldType::Counter || !holdsValue(physicalRow, i)) continue;
        sets << m_connection.quoted(fieldInfo(i).name) + QStringLiteral("=?");
        fields.push_back(i);
    }
    const int64_t id = rowId(physicalRow);
    const bool server = m_connection.isServer();
    // On a server the row is written only while it is as this desk read it.
    Statement st(m_connection, QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?%3")
                                   .arg(m_connection.quoted(m_table), sets.join(','),
                                        server ? QStringLiteral(" AND xmin::text::bigint=? RETURNING xmin::text::bigint")
                                               : QString()));
    for (size_t k = 0; k < fields.size(); ++k) st.bind(int(k) + 1, cellValue(physicalRow, fields[k]));
    st.bind(int(fields.size()) + 1, QVariant::fromValue<qlonglong>(id));
    if (server) st.bind(int(fields.size()) + 2, QVariant::fromValue<qlonglong>(m_versions.value(id)));
    const bool returned = st.step();
    if (returned) m_versions.insert(id, st.cell(0).integer);
    while (returned && st.step()) {}
    if (server && !returned) {
        // Read again once the failed store has been undone and told.
        QTimer::singleShot(0, this, [this] { if (state() == State::Browse) requery(); });
        throw AppError(QStringLiteral("Запись изменена на другом рабочем месте; данные перечитаны. "
                                      "Изменения не сохранены: проверьте запись и повторите их."));
    }
    if (!server && st.changes() == 0)
        throw AppError(QStringLiteral("Запись не найдена в таблице «%1»: возможно, ее удалила другая программа. "
                                      "Изменения не сохранены.").arg(m_table));
}

void Table::storeDelete(int physicalRow)
{
    Statement st(m_connection, QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(m_connection.quoted(m_table)));
    st.bind(1, QVariant::fromValue<qlonglong>(rowId(physicalRow)));
    st.step();
}
