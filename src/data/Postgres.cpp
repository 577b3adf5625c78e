/*
 * Talks to a PostgreSQL server through libpq. translateParameters rewrites ":name" and "?"
 * parameters into $n. PgConnection opens the session, caches the current schema's tables and
 * columns, listens for change notices and reconnects a dropped session. PgStatement sends one
 * statement in single-row mode with binary results and decodes each column into a Cell. The
 * connection records which statement is reading; before another statement or catalogue query runs,
 * the reading one is drained into its queue, because libpq carries one query at a time.
 */
#include "data/Postgres.h"
#include "data/Money.h"
#include "data/Schema.h"
#include "platform/AppError.h"
#include <QDate>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QUrl>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// Type numbers of the server's built-in types that results carry.
enum : Oid { BoolOid = 16, ByteaOid = 17, NameOid = 19, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23,
             TextOid = 25, OidOid = 26, Float4Oid = 700, Float8Oid = 701, UnknownOid = 705,
             BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082, NumericOid = 1700 };

// Binary dates count days from 1 January 2000, julian day 2451545.
const int64_t Julian2000 = 2451545;

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

template <typename T> T bigEndian(const char *p) { return qFromBigEndian<T>(p); }

// A binary numeric: base-10000 digits with the weight of the first.
double numericValue(const char *p)
{
    // Layout: digit count, weight and sign at offsets 0, 2 and 4, then base-10000 digits from
    // offset 8. Digit i is worth 10000^(weight - i), so digits {12, 3400} with weight 0 give 12 +
    // 3400/10000 = 12.34.
    const int digits = bigEndian<qint16>(p), weight = bigEndian<qint16>(p + 2);
    const quint16 sign = bigEndian<quint16>(p + 4);
    double value = 0;
    for (int i = 0; i < digits; ++i) value += bigEndian<qint16>(p + 8 + 2 * i) * std::pow(10000.0, weight - i);
    return sign == 0x4000 ? -value : value;
}

QString serverText(const char *text) { return QString::fromUtf8(text).trimmed(); }

// Why libpq could not connect, said in Russian; its own words follow for the administrator.
QString connectionFailure(const char *message)
{
    // The first listed fragment found in libpq's message, ignoring case, picks the Russian reason,
    // so the order of the list decides between fragments that both match.
    const QString text = serverText(message);
    static const std::pair<const char *, const char *> reasons[] = {
        {"password authentication failed", "неверный пароль"},
        {"no password supplied", "не указан пароль"},
        {"does not exist", "нет такой базы данных или пользователя"},
        {"timeout expired", "сервер не ответил вовремя"},
        {"Connection refused", "сервер не принимает подключения"},
        {"could not translate host name", "не найден компьютер с таким именем"},
        {"No route to host", "компьютер сервера недоступен"},
        {"No such file or directory", "сервер не запущен"},
        {"no pg_hba.conf entry", "сервер не разрешает подключение с этого компьютера"},
        {"SSL", "не удалось установить защищенное соединение"},
    };
    for (const auto &[english, russian] : reasons)
        if (text.contains(QLatin1String(english), Qt::CaseInsensitive))
            return QString::fromUtf8(russian) + QStringLiteral(".\n(") + text + ')';
    return QStringLiteral("сервер отказал в подключении.\n(") + text + ')';
}

// Diagnostic fields the server did not send read as empty text, so callers can build strings from
// them without null checks.
const char *field(const PGresult *r, int code)
{
    const char *f = PQresultErrorField(r, code);
    return f ? f : "";
}

} // namespace

PgText translateParameters(const QString &sql)
{
    // Example: "A=:id AND B=:ID AND C=?" becomes "A=$1 AND B=$1 AND C=$2" with names {"id", ""}. A
    // name is matched to its first spelling ignoring case, and each '?' is a new parameter with an
    // empty name.
    PgText out;
    QString text;
    text.reserve(sql.size() + 8);
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {              // quoted text and names as they stand
            // An unclosed quote runs to the end of the text, so nothing after it is rewritten.
            const int end = sql.indexOf(c, i + 1);
            const int stop = end < 0 ? int(sql.size()) : end + 1;
            text += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // A line comment is copied up to its newline, so a ":x" or "?" inside it stays as
            // written.
            const int end = sql.indexOf('\n', i);
            const int stop = end < 0 ? int(sql.size()) : end;
            text += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            text += QStringLiteral("::");
            ++i;
        } else if (c == ':' && i + 1 < sql.size() && isNameChar(sql[i + 1])) {
            int j = i + 1;
            while (j < sql.size() && isNameChar(sql[j])) ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            int k = 0;
            while (k < out.names.size() && out.names[k].compare(name, Qt::CaseInsensitive) != 0) ++k;
            if (k == out.names.size()) out.names << name;
            text += '$' + QString::number(k + 1);
            i = j - 1;
        } else if (c == '?') {
            out.names << QString();
            text += '$' + QString::number(out.names.size());
        } else {
            text += c;
        }
    }
    out.sql = text.toUtf8();
    return out;
}

// ---- PgConnection ----

PgConnection::PgConnection(const QString &address) : m_address(address)
{
    // With expand_dbname set to 1 (the last argument of the call below), the address in dbname may
    // be a whole connection string or URI, not only a database name.
    const QByteArray dbname = address.toUtf8();
    // Dates come as ISO text to psql users too; a lost network is noticed within minutes.
    const char *keys[] = {"dbname", "client_encoding", "options", "keepalives_idle", "connect_timeout", nullptr};
    const char *values[] = {dbname.constData(), "UTF8", "-c datestyle=ISO", "60", "10", nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = connectionFailure(PQerrorMessage(m_conn));
        // The message prefers the host libpq tried; without one, the address is shown through
        // shownAddress.
        const QString host = QString::fromUtf8(PQhost(m_conn) ? PQhost(m_conn) : "");
        PQfinish(m_conn);
        m_conn = nullptr;
        throw AppError(QStringLiteral("Не удается подключиться к серверу базы данных «%1»: %2")
                           .arg(host.isEmpty() ? shownAddress(address) : host, why));
    }
    listen();
}

PgConnection::~PgConnection()
{
    // The notifier watches the connection's socket, so it goes before PQfinish closes that socket.
    m_notifier.reset();
    if (m_conn) PQfinish(m_conn);
}

QString PgConnection::shownAddress(const QString &address)
{
    // Who, where and which database; never the password, and not the connection options.
    QUrl url(address);
    if (!url.isValid()) return address;
    url.setPassword(QString());
    url.setQuery(QString());
    return url.toString();
}

void PgConnection::listen()
{
    // Subscribing after every connect and reconnect is what lets collectNotifications hear of
    // other sessions' changes; the command's result is discarded.
    PQclear(PQexec(m_conn, "LISTEN domlar_changed"));
    watchSocket();
}

// Between statements the socket tells when a notice comes (only where someone
// listens: a thread without an event loop has no use for it).
void PgConnection::watchSocket()
{
    m_notifier.reset();
    // Without a listener nothing would use the notices, so no notifier is made; setChangeListener
    // calls this again once one is set.
    if (!m_listener) return;
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_conn), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        // While a statement reads, the socket carries its rows; notices are collected by end()
        // instead.
        if (!m_reading) collectNotifications();
    });
}

bool PgConnection::reconnect()
{
    m_notifier.reset();
    // PQreset reopens the session with the same parameters, and its socket may differ, so the
    // notifier is dropped first and made again by listen. The catalogue is marked stale, so it is
    // read again on the new session.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK) return false;
    m_catalogueRead = false;
    listen();
    // What other desks changed meanwhile was told to nobody: everything is to be read again.
    if (m_listener) m_listener({});
    return true;
}

void PgConnection::setChangeListener(std::function<void(const QSet<QString> &)> listener)
{
    m_listener = std::move(listener);
    watchSocket();
}

void PgConnection::collectNotifications()
{
    if (!PQconsumeInput(m_conn) && broken()) {
        // The server went away: whoever listens reads everything again, which reconnects.
        m_notifier.reset();
        if (m_listener) m_listener({});
        return;
    }
    // Notices sent by this session itself are skipped by comparing backend pids. Each payload is
    // lower-cased and names what changed; duplicates merge in the set.
    const int self = PQbackendPID(m_conn);
    while (PGnotify *n = PQnotifies(m_conn)) {
        if (n->be_pid != self) m_pendingChanges.insert(QString::fromUtf8(n->extra).toLower());
        PQfreemem(n);
    }
    if (!m_pendingChanges.isEmpty() && m_listener) {
        // The set is emptied before the listener runs, so statements the listener issues, which
        // collect again, start from an empty set.
        const QSet<QString> changed = std::exchange(m_pendingChanges, {});
        m_listener(changed);
    }
}

bool PgConnection::inTransaction() const
{
    const auto s = PQtransactionStatus(m_conn);
    // A failed transaction still counts as open: its work is lost, so retrying elsewhere must not
    // happen silently.
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

void PgConnection::begin(PgStatement *statement)
{
    // Another statement still reading has its remaining results pulled into its own queue, so this
    // one can be sent.
    if (m_reading && m_reading != statement) m_reading->readAhead();
    if (!m_reading) PQconsumeInput(m_conn);   // notices whether the server ended the session meanwhile
    if (broken() && !reconnect())
        throw AppError(QStringLiteral("Нет связи с сервером базы данных «%1». Проверьте сеть и повторите действие; "
                                      "введенные данные не потеряны.").arg(QString::fromUtf8(PQhost(m_conn))));
    if (!m_catalogueRead) loadCatalogue();
    // Until end(this), this statement owns the socket, and the notifier callback leaves it alone.
    m_reading = statement;
}

void PgConnection::end(PgStatement *statement)
{
    // A statement that no longer owns the connection only collects notices here.
    if (m_reading == statement) m_reading = nullptr;
    collectNotifications();
}

void PgConnection::execute(const QString &sql)
{
    if (m_reading) m_reading->readAhead();
    // The result of reconnect is not checked here: on a session still broken, run yields a failed
    // result, and describe reports the lost connection.
    if (broken()) reconnect();
    PGresult *r = run(sql.toUtf8().constData());
    const auto status = PQresultStatus(r);
    const QString error = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? QString() : describe(r);
    PQclear(r);
    if (!error.isEmpty()) throw AppError(error);
    // A schema change makes the cached catalogue stale; it is read again before the next statement
    // or catalogue lookup.
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (ddl.match(sql).hasMatch()) m_catalogueRead = false;
    collectNotifications();
}

// Runs a text without parameters; a session the server ended meanwhile is connected
// again and the text run once more, unless a transaction was open (its work is gone).
PGresult *PgConnection::run(const char *sql)
{
    const bool inTransaction = this->inTransaction();
    PGresult *r = PQexec(m_conn, sql);
    // The transaction state is taken before the run, because once the session drops, the status no
    // longer shows whether work was lost.
    if (broken() && !inTransaction && reconnect()) {
        PQclear(r);
        r = PQexec(m_conn, sql);
    }
    return r;
}

void PgConnection::loadCatalogue()
{
    PGresult *r = run(
        "SELECT c.oid, c.relname, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod) "
        "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
        "WHERE c.relnamespace = to_regnamespace(current_schema())::oid AND c.relkind IN ('r', 'v') "
        "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.oid, a.attnum");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString error = describe(r);
        PQclear(r);
        throw AppError(error);
    }
    m_columns.clear();
    m_tables.clear();
    for (int i = 0; i < PQntuples(r); ++i) {
        // The key packs the table oid above the column number: table 16384, column 3 gives 16384
        // << 16 | 3. PostgreSQL tables hold at most 1600 columns, well inside 16 bits.
        const Oid table = Oid(strtoul(PQgetvalue(r, i, 0), nullptr, 10));
        const QString tableName = QString::fromUtf8(PQgetvalue(r, i, 1));
        const int number = atoi(PQgetvalue(r, i, 2));
        Column column{QString::fromUtf8(PQgetvalue(r, i, 3)), QString::fromUtf8(PQgetvalue(r, i, 4))};
        // The server folds names to lower case: the program's own spelling is shown.
        if (const TableDef *def = Schema::table(tableName))
            if (const ColumnDef *c = def->column(column.name)) column.name = c->name;
        // Relation names are kept as the server stores them; hasTable and tableColumns lower-case
        // the name they are given before looking it up.
        m_tables.insert(tableName, table);
        m_columns.insert(quint64(table) << 16 | quint64(number), column);
    }
    PQclear(r);
    m_catalogueRead = true;
}

const PgConnection::Column *PgConnection::resultColumn(Oid table, int column)
{
    if (table == InvalidOid) return nullptr;
    const auto it = m_columns.constFind(quint64(table) << 16 | quint64(column));
    return it == m_columns.cend() ? nullptr : &*it;
}

std::vector<PgConnection::Column> PgConnection::tableColumns(const QString &table)
{
    if (m_reading) m_reading->readAhead();
    if (!m_catalogueRead) loadCatalogue();
    std::vector<Column> columns;
    const Oid oid = m_tables.value(table.toLower(), InvalidOid);
    // Columns are taken in number order from 1 until one has no entry, with rowid left out. An
    // unknown table maps to InvalidOid, for which resultColumn finds nothing, so the list comes
    // back empty.
    for (int number = 1; const Column *c = resultColumn(oid, number); ++number)
        if (c->name != QLatin1String("rowid")) columns.push_back(*c);
    return columns;
}

bool PgConnection::hasTable(const QString &table)
{
    if (m_reading) m_reading->readAhead();
    if (!m_catalogueRead) loadCatalogue();
    return m_tables.contains(table.toLower());
}

QString PgConnection::describe(const PGresult *r, const QByteArray &sql) const
{
    const QString state = QString::fromLatin1(field(r, PG_DIAG_SQLSTATE));
    const QString table = QString::fromUtf8(field(r, PG_DIAG_TABLE_NAME));
    const QString host = QString::fromUtf8(PQhost(m_conn) ? PQhost(m_conn) : "");
    // A lost session, an SQLSTATE of class 08, or no result with no code all read as a lost
    // connection, telling the user that nothing was saved.
    if (broken() || state.startsWith(QLatin1String("08")) || (!r && state.isEmpty()))
        return QStringLiteral("Нет связи с сервером базы данных «%1»: изменения не сохранены. "
                              "Проверьте сеть и повторите действие.").arg(host);
    if (state == QLatin1String("23505")) {
        // A duplicate-key detail reads like "Key (idtown)=(5) already exists."; the pattern takes
        // the column and the value, and the schema supplies the column's own spelling.
        static const QRegularExpression key(QStringLiteral("\\((\\w+)\\)=\\((.*)\\)"));
        const auto m = key.match(QString::fromUtf8(field(r, PG_DIAG_MESSAGE_DETAIL)));
        const TableDef *def = Schema::table(table);
        const ColumnDef *column = def && m.hasMatch() ? def->column(m.captured(1)) : nullptr;
        return QStringLiteral("Номер %1 уже занят другим рабочим местом (поле «%2» таблицы «%3»). Повторите действие.")
            .arg(m.captured(2), column ? column->name : m.captured(1), def ? def->name : table);
    }
    if (state == QLatin1String("23502"))
        return QStringLiteral("Поле «%2» таблицы «%1» должно быть заполнено. Заполните его и повторите действие.")
            .arg(table, QString::fromUtf8(field(r, PG_DIAG_COLUMN_NAME)));
    // Checked after 23505 and 23502, this covers the remaining integrity errors of class 23 and
    // text too long for its column.
    if (state == QLatin1String("22001") || state.startsWith(QLatin1String("23")))
        return QStringLiteral("Значение не подходит для таблицы «%1» (например, текст длиннее допустимого). "
                              "Исправьте введенные данные.").arg(table);
    // Serialization failure, deadlock and lock not available all mean another session held the
    // rows.
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03"))
        return QStringLiteral("База данных занята другим рабочим местом: изменения не сохранены. Повторите действие.");
    if (state == QLatin1String("42501") || state.startsWith(QLatin1String("28")))
        return QStringLiteral("Нет прав на работу с базой данных на сервере «%1». Обратитесь к администратору сервера.")
            .arg(host);
    if (state == QLatin1String("53100"))
        return QStringLiteral("На сервере базы данных нет места на диске: изменения не сохранены.");
    if (state == QLatin1String("42P01") || state == QLatin1String("42703")) {
        // The server names it in lower case; the statement has it as the program wrote it.
        static const QRegularExpression word(QStringLiteral("^[\\w.]+"));
        // The statement position counts characters from 1. The word found at that place in the
        // statement, dots included, is the name as the program wrote it.
        const int at = atoi(field(r, PG_DIAG_STATEMENT_POSITION)) - 1;
        const QString name = at >= 0 ? word.match(QString::fromUtf8(sql).mid(at)).captured()
                                     : serverText(field(r, PG_DIAG_MESSAGE_PRIMARY));
        return (state == QLatin1String("42P01") ? QStringLiteral("В базе данных нет таблицы «%1». ")
                                                : QStringLiteral("В базе данных нет поля «%1». "))
                   .arg(name)
               + QStringLiteral("Возможно, выбрана база данных другой программы: подключитесь к базе данных "
                                "Домлар или восстановите ее из резервной копии.");
    }
    return QStringLiteral("Ошибка в запросе к базе данных. Сообщите о ней разработчику программы.\n%1")
        .arg(serverText(r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn)));
}

// ---- PgStatement ----

PgStatement::PgStatement(PgConnection &connection, const QString &sql)
    : m_connection(connection), m_text(translateParameters(sql))
{
    // Every parameter starts as NULL; bind fills the ones it is given, and reset makes them all
    // NULL again.
    m_values.resize(size_t(m_text.names.size()));
    m_isNull.assign(m_values.size(), 1);
    m_isBinary.assign(m_values.size(), 0);
}

PgStatement::~PgStatement()
{
    try { reset(); } catch (...) {}
    PQclear(m_description);
}

void PgStatement::bind(int index, const QVariant &v)
{
    const size_t i = size_t(index - 1);
    if (i >= m_values.size()) throw AppError(QStringLiteral("Нет параметра номер %1 в запросе.").arg(index));
    m_isNull[i] = isNullValue(v);
    m_isBinary[i] = 0;
    if (m_isNull[i]) return;
    QByteArray &out = m_values[i];
    if (v.metaType() == QMetaType::fromType<Money>()) {
        // Money is sent as its integer unit count, in text.
        out = QByteArray::number(qlonglong(v.value<Money>().units()));
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDate d = v.toDate();
        // An invalid date is sent as NULL.
        m_isNull[i] = !d.isValid();
        out = d.toString(Qt::ISODate).toLatin1();
        break;
    }
    // '1' and '0' read as yes/no for a boolean column and as numbers for an integer one.
    case QMetaType::Bool: out = v.toBool() ? "1" : "0"; break;
    // Seventeen significant digits bring any double back exactly.
    case QMetaType::Double: case QMetaType::Float: out = QByteArray::number(v.toDouble(), 'g', 17); break;
    // Bytes go in binary format with the bytea type, so they need no escaping.
    case QMetaType::QByteArray: out = v.toByteArray(); m_isBinary[i] = 1; break;
    default: out = v.toString().toUtf8();
    }
}

void PgStatement::start()
{
    m_connection.begin(this);
    PGconn *conn = m_connection.conn();
    m_inTransaction = m_connection.inTransaction();
    // Inside a transaction, when the connection uses savepoints, each statement gets its own
    // savepoint. finish can then roll back only the failed statement, not the whole transaction.
    m_savepoint = m_connection.savepoints() && m_inTransaction;
    if (m_savepoint) PQclear(PQexec(conn, "SAVEPOINT domlar_statement"));
    const size_t n = m_values.size();
    std::vector<const char *> values(n);
    std::vector<int> lengths(n), formats(n);
    std::vector<Oid> types(n);
    for (size_t i = 0; i < n; ++i) {
        values[i] = m_isNull[i] ? nullptr : m_values[i].constData();
        lengths[i] = int(m_values[i].size());
        formats[i] = m_isBinary[i];
        types[i] = m_isBinary[i] ? Oid(ByteaOid) : Oid(0);   // 0: the server infers the type from its place
    }
    m_changes = 0;
    // The last argument asks for results in binary format, which is the form cell() decodes.
    auto send = [&] {
        return PQsendQueryParams(m_connection.conn(), m_text.sql.constData(), int(n), types.data(), values.data(),
                                 lengths.data(), formats.data(), 1);
    };
    bool sent = send();
    // A send that fails on a dropped session is tried once more after reconnecting, but only
    // outside a transaction.
    if (!sent && m_connection.broken() && !m_inTransaction && m_connection.reconnect()) sent = send();
    if (!sent) {
        m_state = State::Done;
        // With no result to read, describe reports from the connection's own error message.
        const QString error = m_connection.describe(nullptr);
        m_connection.end(this);
        throw AppError(error);
    }
    // Single-row mode gives each row a PGresult of its own, so step hands rows out as they arrive
    // instead of waiting for the whole set.
    PQsetSingleRowMode(conn);
    m_state = State::Reading;
}

PGresult *PgStatement::next()
{
    // Results drained earlier by readAhead or described are served first, in order, before the
    // socket is read.
    if (!m_ahead.empty()) {
        PGresult *r = m_ahead.front();
        m_ahead.pop_front();
        return r;
    }
    // Once the statement is done, only queued results remain, and the socket is not read.
    return m_state == State::Reading ? PQgetResult(m_connection.conn()) : nullptr;
}

void PgStatement::readAhead()
{
    if (m_state != State::Reading) return;
    while (PGresult *r = PQgetResult(m_connection.conn())) m_ahead.push_back(r);
    finish();
}

// The server has sent everything: the savepoint is let go (or rolled back to after
// an error), and the connection is free for the next statement.
void PgStatement::finish()
{
    if (m_state == State::Reading)
        while (PGresult *r = PQgetResult(m_connection.conn())) m_ahead.push_back(r);
    m_state = State::Done;
    if (m_savepoint) {
        bool failed = false;
        // Any fatal result among the drained ones means the statement failed; rolling back to the
        // savepoint keeps the enclosing transaction usable.
        for (const PGresult *r : m_ahead) failed = failed || PQresultStatus(r) == PGRES_FATAL_ERROR;
        PQclear(PQexec(m_connection.conn(), failed ? "ROLLBACK TO SAVEPOINT domlar_statement"
                                                   : "RELEASE SAVEPOINT domlar_statement"));
        m_savepoint = false;
    }
    m_connection.end(this);
}

bool PgStatement::step()
{
    // The first step sends the statement; after reset the statement is Idle again and is sent
    // anew.
    if (m_state == State::Idle) start();
    PQclear(m_row);
    m_row = nullptr;
    while (PGresult *r = next()) {
        switch (PQresultStatus(r)) {
        case PGRES_SINGLE_TUPLE:
            m_row = r;
            return true;
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            // PQcmdTuples gives empty text for a command without a count, which atoll reads as 0.
            m_changes = std::atoll(PQcmdTuples(r));
            // The first completion result is kept for described(), so column details remain
            // available even when no row came back.
            if (!m_description) m_description = r; else PQclear(r);
            finish();
            break;
        default: {
            const QString error = m_connection.describe(r, m_text.sql);
            PQclear(r);
            finish();
            // Results queued after the error are dropped, so a retry or a later step starts with
            // an empty queue.
            for (PGresult *rest : m_ahead) PQclear(rest);
            m_ahead.clear();
            // A session the server ended meanwhile: outside a transaction nothing is lost
            // by connecting again and running the statement once more.
            if (m_connection.broken() && !m_inTransaction && !m_retried && m_connection.reconnect()) {
                // m_retried allows one retry per run; reset clears it.
                m_retried = true;
                m_state = State::Idle;
                return step();
            }
            throw AppError(error);
        }
        }
    }
    // No results are left: the savepoint and the connection are let go.
    if (m_state == State::Reading) finish();
    return false;
}

void PgStatement::reset()
{
    m_retried = false;
    // A statement left mid-read is drained first, because libpq takes no new query until the old
    // one's results are consumed.
    if (m_state == State::Reading) finish();
    for (PGresult *r : m_ahead) PQclear(r);
    m_ahead.clear();
    PQclear(m_row);
    m_row = nullptr;
    m_state = State::Idle;
    m_isNull.assign(m_values.size(), 1);
}

const PGresult *PgStatement::described()
{
    // A current row or a kept completion result already describes the columns, so the socket is
    // not touched.
    if (m_row) return m_row;
    if (m_description) return m_description;
    if (m_state == State::Idle) start();
    if (m_ahead.empty() && m_state == State::Reading)
        if (PGresult *r = PQgetResult(m_connection.conn())) m_ahead.push_back(r);
    // A statement the server refuses fails here, as one the file cannot prepare.
    // (Or it is run again on a new session: its first row then waits to be stepped to.)
    if (!m_ahead.empty() && PQresultStatus(m_ahead.front()) == PGRES_FATAL_ERROR && step()) {
        // The row that step fetched is put back at the head of the queue, so the caller's first
        // step still sees it.
        m_ahead.push_front(std::exchange(m_row, nullptr));
    }
    if (m_ahead.empty() && m_state == State::Reading)
        if (PGresult *r = PQgetResult(m_connection.conn())) m_ahead.push_back(r);
    // When nothing came back, m_description is returned and may be null; columnCount then gives 0.
    return m_ahead.empty() ? m_description : m_ahead.front();
}

int PgStatement::columnCount()
{
    const PGresult *r = described();
    return r ? PQnfields(r) : 0;
}

QString PgStatement::columnName(int column)
{
    const PGresult *r = described();
    // The catalogue entry for the source table's column gives the name as the schema spells it; a
    // computed column keeps the name the server gives it.
    if (const auto *c = m_connection.resultColumn(PQftable(r, column), PQftablecol(r, column))) return c->name;
    return QString::fromUtf8(PQfname(r, column));
}

QString PgStatement::declaredType(int column)
{
    const PGresult *r = described();
    const auto *c = m_connection.resultColumn(PQftable(r, column), PQftablecol(r, column));
    return c ? c->type : QString();
}

Cell PgStatement::cell(int column) const
{
    Cell c;
    // NULL and the absence of a current row both give the default Cell.
    if (!m_row || PQgetisnull(m_row, 0, column)) return c;
    const char *p = PQgetvalue(m_row, 0, column);
    const int n = PQgetlength(m_row, 0, column);
    switch (PQftype(m_row, column)) {
    // A binary bool is one byte, nonzero for true.
    case BoolOid: c.kind = Cell::Integer; c.integer = *p ? 1 : 0; break;
    case Int2Oid: c.kind = Cell::Integer; c.integer = bigEndian<qint16>(p); break;
    case Int4Oid: c.kind = Cell::Integer; c.integer = bigEndian<qint32>(p); break;
    case OidOid: c.kind = Cell::Integer; c.integer = bigEndian<quint32>(p); break;
    case Int8Oid: c.kind = Cell::Integer; c.integer = bigEndian<qint64>(p); break;
    case Float4Oid: {
        c.kind = Cell::Real;
        const quint32 bits = bigEndian<quint32>(p);
        float f;
        // memcpy reinterprets the bits as a float without breaking aliasing rules.
        std::memcpy(&f, &bits, sizeof f);
        c.real = f;
        break;
    }
    case Float8Oid: {
        c.kind = Cell::Real;
        const quint64 bits = bigEndian<quint64>(p);
        std::memcpy(&c.real, &bits, sizeof c.real);
        break;
    }
    case NumericOid: c.kind = Cell::Real; c.real = numericValue(p); break;
    // Days counted from 1 January 2000 become a julian day number: day 0 becomes 2451545.
    case DateOid: c.kind = Cell::Day; c.integer = Julian2000 + bigEndian<qint32>(p); break;
    // Text and bytes point into the row's PGresult, which stays valid only until the next step or
    // reset clears it.
    case ByteaOid: c.kind = Cell::Blob; c.bytes = p; c.size = n; break;
    case TextOid: case VarcharOid: case BpcharOid: case NameOid: case UnknownOid:
        c.kind = Cell::Text; c.bytes = p; c.size = n; break;
    default:
        throw AppError(QStringLiteral("Значение типа %1 сервера базы данных программа не читает (поле «%2»).")
                           .arg(PQftype(m_row, column)).arg(QString::fromUtf8(PQfname(m_row, column))));
    }
    return c;
}
