/*
 * Keeps the text of a query or command together with its named ":Name" parameters and their
 * values, and runs that text through a Statement. SqlText::setSql scans the text for parameter
 * names and keeps values already set for names that are still used. Query::load prepares a
 * statement, binds the values by name, then reads fields and rows. Command keeps one prepared
 * Statement and reruns it on each execute until setSql replaces the text.
 */
#include "data/Query.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "platform/AppError.h"

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// Binds every parameter of the statement from the named values (names compare
// without regard to letter case, as the SQL texts are written by hand).
void bindParams(Statement &st, const SqlText &text)
{
    // Parameter numbers start at 1; a "?" parameter has no name and is left unbound here.
    for (int i = 1; i <= st.parameterCount(); ++i) {
        const QString name = st.parameterName(i);
        if (!name.isEmpty()) st.bind(i, text.param(name));
    }
}

} // namespace

void SqlText::setSql(const QString &sql)
{
    m_sql = sql;
    std::vector<Param> params;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside single or double quotes only the matching closing quote is looked for, so a colon
        // inside a quoted text never starts a parameter.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ':' && i + 1 < sql.size() && isNameChar(sql[i + 1])) {
            int j = i + 1;
            while (j < sql.size() && isNameChar(sql[j])) ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            bool known = false;
            // A name that appears again in any letter case, as in ":Id … :ID", stays one
            // parameter, listed where it first appeared.
            for (const auto &p : params) known = known || p.name.compare(name, Qt::CaseInsensitive) == 0;
            if (!known) {
                QVariant kept;
                // A value set before the text changed is kept for a name still in use; a new name
                // starts as an empty QVariant.
                for (const auto &old : m_params)
                    if (old.name.compare(name, Qt::CaseInsensitive) == 0) kept = old.value;
                params.push_back({name, kept});
            }
            // The loop's ++i then lands on the first character after the name.
            i = j - 1;
        }
    }
    m_params = std::move(params);
}

QStringList SqlText::paramNames() const
{
    QStringList names;
    for (const auto &p : m_params) names << p.name;
    return names;
}

bool SqlText::hasParam(const QString &name) const
{
    for (const auto &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void SqlText::setParam(const QString &name, const QVariant &value)
{
    for (auto &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) { p.value = value; return; }
    throw AppError(QStringLiteral("В запросе нет параметра «%1».").arg(name));
}

QVariant SqlText::param(const QString &name) const
{
    for (const auto &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return p.value;
    return QVariant();
}

Query::Query(Connection &connection, const QString &sql, QObject *parent)
    : Dataset(parent), m_connection(connection)
{
    setSql(sql);
}

void Query::load()
{
    if (m_sql.trimmed().isEmpty())
        throw AppError(QStringLiteral("Текст запроса пуст."));
    Statement st(m_connection, m_sql);
    bindParams(st, *this);
    // A server gives "SELECT *" the row id too: it is never a field.
    const int first = st.columnCount() > 0 && st.columnName(0).compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0;
    fieldsFromStatement(st, first);
    readRows(st, first);
}

Command::Command(Connection &connection, const QString &sql) : m_connection(connection)
{
    setSql(sql);
}

Command::~Command() = default;

void Command::setSql(const QString &sql)
{
    SqlText::setSql(sql);
    // The prepared statement belongs to the old text, so it is dropped and the next execute
    // prepares the new one.
    m_statement.reset();
}

int Command::execute()
{
    if (!m_statement)
        m_statement = std::make_unique<Statement>(m_connection, m_sql);
    // Resetting before binding lets the kept statement run again; the change count is read before
    // the last reset.
    m_statement->reset();
    bindParams(*m_statement, *this);
    while (m_statement->step()) {}
    const int changed = int(m_statement->changes());
    m_statement->reset();
    return changed;
}
