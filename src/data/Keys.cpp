/*
 * Computes Max+1 keys with short-lived queries and positions datasets on a key.
 * insertUnderFreeNumber checks, appends and posts a row inside one immediate transaction after
 * lockKeys. If the post fails, the appended row is cancelled. If the commit fails, the dataset is
 * read again.
 */
#include "data/Keys.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Query.h"

namespace Keys {

QString maxKeySql(const QString &table, const QString &keyField)
{
    return QStringLiteral("SELECT Max(%1) as Max%1 FROM %2").arg(keyField, table);
}

int nextKey(Connection &connection, const QString &table, const QString &keyField)
{
    Query q(connection, maxKeySql(table, keyField));
    q.open();
    return q.fieldByName("Max" + keyField).asInteger() + 1;   // no rows or no maximum: 0
}

bool stored(Connection &connection, const QString &table, const QString &keyField, int number)
{
    Query q(connection, QStringLiteral("SELECT * FROM %1 WHERE %2=").arg(table, keyField) + QString::number(number));
    q.open();
    return !q.isEmpty();
}

int currentKey(const Dataset &dataset, const QString &keyField)
{
    // A closed dataset or one with no current row reads as key 0. recNo is a view row, which
    // value() takes directly.
    if (!dataset.active() || dataset.recNo() < 0) return 0;
    return dataset.value(dataset.recNo(), dataset.fieldIndex(keyField)).toInt();
}

bool positionOn(Dataset &dataset, const QString &keyField, int number)
{
    if (!dataset.active() || number <= 0) return false;
    // A current row already on the number needs no search.
    if (currentKey(dataset, keyField) == number) return true;
    // locate leaves the dataset where it was when nothing matches
    return dataset.locate(keyField, number) && currentKey(dataset, keyField) == number;
}

int insertUnderFreeNumber(Table &t, const QString &table, const QString &keyField, int number,
                          const std::function<void(int)> &fill)
{
    Connection &c = t.connection();
    Transaction transaction(c, Transaction::Kind::Immediate);
    c.lockKeys(table);
    // A number stored meanwhile is replaced by Max+1, which is read inside the same transaction,
    // after the lock.
    if (stored(c, table, keyField, number)) number = nextKey(c, table, keyField);
    t.append();
    try {
        fill(number);
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
    try {
        transaction.commit();
    } catch (...) {
        t.requery();   // the dataset holds a row the database does not
        throw;
    }
    return number;
}

} // namespace Keys
