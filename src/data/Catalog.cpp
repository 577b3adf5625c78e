/*
 * Lists a table's columns in the connection's order, each paired with its text from the schema's
 * description table, matched by column name in any letter case; columns without a stored text keep
 * an empty description.
 */
#include "data/Catalog.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Schema.h"
#include "platform/AppError.h"

namespace Catalog {

std::vector<ColumnDescription> columnDescriptions(Connection &c, const QString &table)
{
    std::vector<ColumnDescription> result;
    for (const auto &column : c.tableColumns(table)) result.push_back({column.name, {}});
    // No columns means the table is absent, so the user gets an error rather than an empty list.
    if (result.empty())
        throw AppError(QStringLiteral("В базе данных нет таблицы «%1».").arg(table));
    // A database without the description table still yields every column, all with empty
    // descriptions.
    if (!c.hasTable(QString::fromLatin1(Schema::DescriptionTable)))
        return result;
    Statement st(c, QStringLiteral("SELECT ColumnName, Description FROM %1 WHERE TableName=?")
                        .arg(QString::fromLatin1(Schema::DescriptionTable)));
    st.bind(1, table);
    while (st.step()) {
        const Cell column = st.cell(0), description = st.cell(1);
        // If several rows name the same column, the last one read wins.
        for (auto &r : result)
            if (r.column.compare(QString::fromUtf8(column.bytes, column.size), Qt::CaseInsensitive) == 0)
                r.description = QString::fromUtf8(description.bytes, description.size);
    }
    return result;
}

} // namespace Catalog
