#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

struct sqlite3_stmt;
class Connection;
class PgStatement;

// One value of a result row, as either database hands it over.
struct Cell {
    enum Kind { Null, Integer, Real, Text, Blob, Day };
    Kind kind = Null;
    int64_t integer = 0;          // Integer (yes/no as 0/1); Day: the julian day number
    double real = 0;
    const char *bytes = nullptr;  // Text (UTF-8) and Blob; valid until the next step
    int size = 0;
};

// One prepared SQL statement; finalized when it goes out of scope. Runs on the
// database file or on a database server, whichever the connection holds.
class Statement {
public:
    Statement(Connection &connection, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // The file's own statement (nullptr on a server), for work only the file knows.
    sqlite3_stmt *handle() const { return m_stmt; }
    // Binds by 1-based index with the storage conventions: money as a count of
    // ten-thousandths, dates as ISO text, yes/no as 0/1, an invalid QVariant as NULL.
    void bind(int index, const QVariant &value);
    // Parameters: ":Name" gives the name without its colon, "?" an empty name.
    int parameterCount() const;
    QString parameterName(int index) const;
    // Steps once; true while a row is there. Throws AppError on failure.
    bool step();
    void reset();
    Connection &connection() const { return m_connection; }

    // The result's columns, known before the first step.
    int columnCount() const;
    QString columnName(int column) const;
    // The column's declared SQL type ("VARCHAR(30)", "money4" ...); empty for an expression.
    QString declaredType(int column) const;
    // The current row's value.
    Cell cell(int column) const;
    // Rows changed by the statement just run.
    int64_t changes() const;

private:
    Connection &m_connection;
    sqlite3_stmt *m_stmt = nullptr;
    std::unique_ptr<PgStatement> m_pg;
};

inline bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }
