/*
 * Keeps a table's rows in memory column by column and puts a cursor, a filtered and sorted view,
 * and in-place editing on top of them. Rows come from a Statement into one StoredColumn per stored
 * field, with a row id and a deleted flag per physical row; lookup fields follow the stored fields
 * in m_fields and take their values from another dataset whenever they are read. m_view lists the
 * physical rows shown, in view order, and m_current is a position in it, so navigation and value
 * reads speak view positions while the store speaks physical rows. Editing works on one physical
 * row between edit/insert and post/cancel, calling storeInsert, storeUpdate or storeDelete to keep
 * a change. The aboutTo… and …Done signals bracket every change of the view, and Field is a
 * dataset-and-index handle on the current row.
 */
#include "data/Dataset.h"
#include "data/ColumnStore.h"
#include "data/FieldValue.h"
#include "data/FilterText.h"
#include "data/RowView.h"
#include "data/SortKeys.h"
#include "data/Statement.h"
#include "platform/AppError.h"
#include <QFile>
#include <algorithm>
#include <unordered_map>

// ---- Field ----

const FieldInfo &Field::info() const { return m_ds->fieldInfo(m_index); }
QVariant Field::value() const { return m_ds->currentValue(m_index); }
// The text is the stored form of the value for this field's type, as FieldValue makes it, not a
// plain QVariant conversion.
QString Field::asString() const { return FieldValue::storedText(info(), value()); }

// No value gives 0; Money and numeric text are rounded to a whole number, and text that does not
// parse as Money gives 0 too.
int Field::asInteger() const
{
    const QVariant v = value();
    if (isNullValue(v)) return 0;
    if (v.metaType() == QMetaType::fromType<Money>()) return int(v.value<Money>().roundedToInteger());
    if (v.typeId() == QMetaType::QString) return int(Money::parse(v.toString()).value_or(Money()).roundedToInteger());
    return v.toInt();
}

// No value, or text that does not parse, gives a zero Money; any other type is read as a whole
// number of money.
Money Field::asMoney() const
{
    const QVariant v = value();
    if (isNullValue(v)) return Money();
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    if (v.typeId() == QMetaType::QString) return Money::parse(v.toString()).value_or(Money());
    return Money::fromInteger(v.toLongLong());
}

// No value and a value that is not a valid date both give the schema's zero date, so callers never
// see an invalid QDate.
QDate Field::asDate() const
{
    const QVariant v = value();
    return isNullValue(v) || !v.toDate().isValid() ? Schema::zeroDate() : v.toDate();
}

bool Field::asBool() const
{
    const QVariant v = value();
    return !isNullValue(v) && v.toBool();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    return isNullValue(v) ? QByteArray() : v.toByteArray();
}

// Goes through setCurrentValue, so it throws unless the dataset is editing or inserting, and the
// value is converted to the field's type there.
void Field::setValue(const QVariant &value) const { m_ds->setCurrentValue(m_index, value); }

// The whole file becomes the field's value as bytes; a file that cannot be opened throws before
// anything is written.
void Field::loadFromFile(const QString &path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, f.errorString()));
    setValue(f.readAll());
}

// ---- Dataset ----

Dataset::Dataset(QObject *parent) : QObject(parent) {}
Dataset::~Dataset() = default;

void Dataset::requireActive() const
{
    if (!active())
        throw AppError(QStringLiteral("База данных не открыта: данные недоступны."));
}

// action is put into the message after the dataset's description, so the user learns what was not
// done.
void Dataset::requireEditing(const char *action) const
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        throw AppError(QStringLiteral("Набор данных «%1» не в режиме редактирования: %2.")
                           .arg(describe(), QString::fromUtf8(action)));
}

// Emits only on a real change, so setting the same state twice sends no signal.
void Dataset::setState(State s)
{
    if (m_state == s) return;
    m_state = s;
    emit stateChanged();
}

// Drops fields, columns and rows alike but leaves m_state as it is; the callers that close the
// dataset set the state themselves.
void Dataset::clearStore()
{
    m_fields.clear();
    m_columns.clear();
    m_storedCount = 0;
    m_rowIds.clear();
    m_deleted.clear();
    m_view.clear();
    m_current = -1;
}

// Returns the new field's index, which is also the index of its column, since stored fields come
// first and in order.
int Dataset::addStoredField(const FieldInfo &field)
{
    m_fields.push_back(field);
    m_columns.push_back(std::make_unique<StoredColumn>(field));
    return m_storedCount++;
}

// A deferred column is not read with the rows: its values are fetched one by one through
// readDeferred when a row does not hold one.
void Dataset::deferField(int fieldIndex)
{
    m_columns.at(fieldIndex)->deferred = true;
}

bool Dataset::holdsValue(int physicalRow, int fieldIndex) const
{
    return m_columns.at(fieldIndex)->holds(size_t(physicalRow));
}

// Nothing is deferred here, so a value not held reads as no value.
QVariant Dataset::readDeferred(int, int) const { return QVariant(); }

// Columns before firstColumn (such as a leading row id) are not fields; each later column becomes
// a stored field in statement order.
void Dataset::fieldsFromStatement(Statement &st, int firstColumn)
{
    const int n = st.columnCount();
    for (int i = firstColumn; i < n; ++i) {
        FieldInfo f;
        f.name = st.columnName(i);
        const QString decl = st.declaredType(i);
        // An expression has no declared type: it is typed by its values when the rows are read.
        f.type = decl.isEmpty() ? FieldType::Text : Schema::typeFromSql(decl, &f.width);
        addStoredField(f);
    }
}

// A stored value that is not what its column holds would turn into "no value"
// and be written back so on the row's next store: refused with what to do.
QString Dataset::unreadableValue(const Cell &value, const FieldInfo &field) const
{
    const QString text = value.kind == Cell::Real ? QString::number(value.real)
                         : value.kind == Cell::Integer ? QString::number(value.integer)
                                                       : QString::fromUtf8(value.bytes, value.size);
    return QStringLiteral("В «%1» поле «%2» хранит «%3», что не является %4. Исправьте значение в базе данных "
                          "или восстановите ее из архива.")
        .arg(describe(), field.name, text,
             field.type == FieldType::Date ? QStringLiteral("датой") : QStringLiteral("числом"));
}

void Dataset::readRows(Statement &st, int firstColumn, const std::function<void(const Statement &)> &eachRow)
{
    // Expression columns (Max(...) as MaxX) carry no declared type: each takes the
    // type of its first value that is not NULL, and integers when all are NULL.
    std::vector<int> untyped;
    for (int i = 0; i < m_storedCount; ++i)
        if (st.declaredType(firstColumn + i).isEmpty() && !m_columns[i]->deferred) untyped.push_back(i);
    // Read errors are rethrown with the dataset's description in front, so the message names which
    // register failed.
    auto next = [&] {
        try {
            return st.step();
        } catch (const AppError &e) {
            throw AppError(QStringLiteral("Ошибка чтения «%1»: %2").arg(describe(), e.text()));
        }
    };
    while (next()) {
        // A column is typed by the first row where its cell is not NULL and leaves the list then;
        // until then its NULLs are kept as nulls.
        std::erase_if(untyped, [&](int i) { return typeExpressionColumn(i, st.cell(firstColumn + i).kind); });
        for (int i = 0; i < m_storedCount; ++i) {
            const Cell value = st.cell(firstColumn + i);
            // A value the column cannot hold stops the whole read rather than being kept as no
            // value.
            if (!m_columns[i]->read(value)) throw AppError(unreadableValue(value, m_fields[i]));
        }
        // With a leading column that column is the row id; without one the row ids are 0, 1, 2… in
        // reading order.
        m_rowIds.push_back(firstColumn >= 1 ? st.cell(0).integer : int64_t(m_rowIds.size()));
        if (eachRow) eachRow(st);
        m_deleted.push_back(0);
    }
    // The interning tables only help while reading; clearing them frees their memory once all rows
    // are in.
    for (auto &c : m_columns) c->interned.clear();
    // A column that was NULL in every row, or read no rows, ends up Integer.
    for (int i : untyped) typeExpressionColumn(i, Cell::Integer);
}

void Dataset::mergeRows(Statement &st, int firstColumn, const std::vector<int64_t> &gone,
                        const std::function<void(const Statement &)> &eachRow)
{
    // The rows read come in as new stored rows; the rows they replace, and the rows
    // gone, are then found in one pass.
    const size_t before = m_rowIds.size();
    std::unordered_map<int64_t, int> incoming;
    while (st.step()) {
        const int64_t id = st.cell(0).integer;
        // The new row starts with every column NULL and is marked live; its id is set just below.
        const int p = newPhysicalRow();
        m_rowIds[size_t(p)] = id;
        for (int i = 0; i < m_storedCount; ++i) {
            StoredColumn &column = *m_columns[size_t(i)];
            // A deferred column is not read here: releasing the row makes it fetch the value again
            // when it is asked for.
            if (column.deferred) { column.release(size_t(p)); continue; }
            StoredColumn read(m_fields[size_t(i)]);   // converts the value as opening does
            const Cell value = st.cell(firstColumn + i);
            if (!read.read(value)) throw AppError(unreadableValue(value, m_fields[size_t(i)]));
            column.set(size_t(p), read.get(0));
        }
        if (eachRow) eachRow(st);
        // The same id twice in one read keeps only its last row; the earlier new row is marked
        // deleted and never shown.
        if (const auto twice = incoming.find(id); twice != incoming.end()) m_deleted[size_t(twice->second)] = 1;
        incoming[id] = p;
    }
    std::unordered_map<int64_t, int> replaced;   // old stored row -> its new one (-1: gone)
    // Rows gone are mapped to -1 and then overwritten by any incoming row of the same id, so an id
    // both gone and read counts as replaced.
    for (int64_t id : gone) replaced.emplace(id, -1);
    for (const auto &[id, p] : incoming) replaced[id] = p;
    std::vector<std::pair<int, int>> changes;    // old stored row, new stored row
    // Only rows that existed before this merge are looked at; the new rows have their own entries
    // in incoming.
    for (size_t p = 0; p < before && !replaced.empty(); ++p) {
        if (m_deleted[p]) continue;
        const auto it = replaced.find(m_rowIds[p]);
        if (it != replaced.end()) changes.emplace_back(int(p), it->second);
    }
    std::vector<int> added;
    for (const auto &[id, p] : incoming)
        if (!m_deleted[size_t(p)]) added.push_back(p);
    // The current row is followed to its replacement; when it is gone, current becomes -1 and is
    // settled after the insertions.
    const int keep = currentPhysical();
    int current = keep;
    for (const auto &[old, now] : changes) {
        if (old == keep) current = now;
        removeFromView(old);
    }
    // A few rows take their places one by one; many lay the view out anew.
    if (added.size() > 64) {
        // With more than 64 added rows, e.g. 65, one reset is sent instead of 65 insertions, and
        // the view is rebuilt with the current row kept.
        resetView(current);
        return;
    }
    const RowView view = rowView();
    for (int p : added) {
        // A row the filter or master link rejects is stored but not shown.
        if (!view.accepts(viewRows(), p)) continue;
        // Without an order the rows are shown as stored: by their ids.
        const int to = !m_sortFields.empty() ? int(view.position(viewRows(), m_view, p))
                       : int(std::partition_point(m_view.begin(), m_view.end(),
                                                  [&](int q) { return m_rowIds[size_t(q)] < m_rowIds[size_t(p)]; })
                             - m_view.begin());
        emit aboutToInsertRow(to);
        m_view.insert(m_view.begin() + to, p);
        emit rowInserted(to);
    }
    const auto at = std::find(m_view.begin(), m_view.end(), current);
    // When the followed row is not in the view, the old position is clamped into the view; an
    // empty view gives -1, as min(0, -1) is -1.
    m_current = at != m_view.end() ? int(at - m_view.begin()) : std::min(std::max(m_current, 0), int(m_view.size()) - 1);
    m_bof = m_current <= 0;
    m_eof = m_view.empty();
    emit currentChanged(m_current);
}

// Gives an untyped column the type of a value of this storage kind, keeping the
// NULLs read so far; false while the value is NULL.
bool Dataset::typeExpressionColumn(int i, int kind)
{
    if (kind == Cell::Null) return false;
    // Reals become Money, days Date, blobs Binary; any other non-NULL kind becomes Text.
    m_fields[i].type = kind == Cell::Integer ? FieldType::Integer
                     : kind == Cell::Real    ? FieldType::Money
                     : kind == Cell::Day     ? FieldType::Date
                     : kind == Cell::Blob    ? FieldType::Binary : FieldType::Text;
    // Every row read so far was NULL in this column, so the new column gets exactly that many
    // nulls before the current row is read.
    const size_t nullsRead = m_columns[i]->nulls.size();
    m_columns[i] = std::make_unique<StoredColumn>(m_fields[i]);
    for (size_t r = 0; r < nullsRead; ++r) m_columns[i]->pushNull();
    return true;
}

void Dataset::reserveRows(size_t rows)
{
    // Room for the rows a user adds later too: growing a column past its room
    // moves every value of it, which a large register would feel on "Добавить".
    // Room not written to costs no memory.
    rows += rows / 16 + 64;
    // For 1600 rows: 1600 + 100 + 64 = 1764 places; numbers, blobs and texts each reserve only in
    // the vector their column uses.
    for (auto &c : m_columns) {
        c->nulls.reserve(rows);
        if (usesNumbers(c->type)) c->nums.reserve(rows);
        else if (c->type == FieldType::Binary) c->blobs.reserve(rows);
        else c->texts.reserve(rows);
    }
    m_rowIds.reserve(rows);
    m_deleted.reserve(rows);
}

int64_t Dataset::rowId(int physicalRow) const { return m_rowIds.at(physicalRow); }

// Used to write a counter the database assigned into the row without going through editing; the
// value is stored as an int QVariant.
void Dataset::setCounter(int physicalRow, int fieldIndex, int64_t value)
{
    m_columns.at(fieldIndex)->set(size_t(physicalRow), QVariant(int(value)));
}
void Dataset::setRowId(int physicalRow, int64_t id) { m_rowIds.at(physicalRow) = id; }

// Reads fields and rows; on failure the dataset is left closed and empty.
void Dataset::reloadRows()
{
    try {
        // Rows already read ahead are used as they are, once; the flag is cleared whatever happens
        // next.
        if (!std::exchange(m_readAhead, false)) {
            clearStore();
            load();
        }
        // Lookup fields are added again after each read because clearStore drops them with the
        // stored fields.
        for (const auto &[keyName, pending] : m_pendingLookups) {
            FieldInfo f = pending;
            f.keyField = fieldIndex(keyName);
            if (f.keyField < 0)
                throw AppError(QStringLiteral("Для поля подстановки «%1» нет поля «%2».").arg(f.name, keyName));
            m_fields.push_back(f);
        }
        resolveNames();
    } catch (...) {
        // The dataset is left closed and empty on any failure, so no half-read rows are shown.
        clearStore();
        const bool wasActive = active();
        m_state = State::Inactive;
        // stateChanged is sent only when the state really changed; resetDone always closes the
        // aboutToReset that open or requery sent.
        if (wasActive) emit stateChanged();
        emit resetDone();
        throw;
    }
}

// A failed read ahead is swallowed and leaves the store empty; the flag stays false, so open reads
// the rows itself.
void Dataset::readAhead(const std::function<void()> &read)
{
    try {
        clearStore();
        read();
        // Set only after read succeeded, so the next reloadRows skips load and keeps these rows.
        m_readAhead = true;
    } catch (...) {
        clearStore();
    }
}

void Dataset::open()
{
    if (active()) return;
    emit aboutToReset();
    // Throws when reading fails, leaving the dataset inactive after a matching resetDone.
    reloadRows();
    // The state is set directly and stateChanged sent in all cases, since the dataset was inactive
    // until now.
    m_state = State::Browse;
    emit stateChanged();
    rebuildView();
    m_current = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    emit resetDone();
    emit currentChanged(m_current);
}

// Turns the names given while the dataset was closed into indices of the fields just read; an
// unknown sort or link field throws, which closes the dataset in reloadRows.
void Dataset::resolveNames()
{
    m_sortFields.clear();
    for (const QString &n : m_sortNames) {
        const int i = fieldIndex(n);
        if (i < 0) throw AppError(QStringLiteral("Поле «%1» не найдено в «%2».").arg(n, describe()));
        m_sortFields.push_back(i);
    }
    if (m_master) {
        m_detailField = fieldIndex(m_detailFieldName);
        if (m_detailField < 0)
            throw AppError(QStringLiteral("Поле «%1» не найдено в «%2».").arg(m_detailFieldName, describe()));
    }
    parseFilter();
}

void Dataset::close()
{
    // Rows read ahead are dropped even when the dataset was never opened.
    if (std::exchange(m_readAhead, false)) clearStore();
    if (!active()) return;
    emit aboutToReset();
    clearStore();
    m_state = State::Inactive;
    emit stateChanged();
    emit resetDone();
    emit currentChanged(-1);
}

void Dataset::requery()
{
    requireActive();
    // A pending edit is stored first, so the reread reflects it; if storing fails, the exception
    // ends the requery before anything is reread.
    checkBrowseMode();
    const int keepPos = m_current;
    // The current row is found again by its id after the reread; a row without a current position
    // keeps -1.
    const int64_t keepId = currentPhysical() >= 0 ? m_rowIds[currentPhysical()] : -1;
    emit aboutToReset();
    reloadRows();
    rebuildView();
    m_current = -1;
    for (size_t i = 0; i < m_view.size() && keepId >= 0; ++i)
        if (m_rowIds[m_view[i]] == keepId) { m_current = int(i); break; }
    // When that id is gone, the old position is kept, clamped into the new view, e.g. position 9
    // in a view of 5 rows becomes 4.
    if (m_current < 0 && !m_view.empty()) m_current = std::clamp(keepPos, 0, int(m_view.size()) - 1);
    // Unlike open, both flags are false when rows remain.
    m_bof = m_eof = m_view.empty();
    emit resetDone();
    emit currentChanged(m_current);
}

// Case-insensitive and linear; with two names alike, the first field wins.
int Dataset::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

Field Dataset::fieldByName(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw AppError(QStringLiteral("Поле «%1» не найдено в «%2».").arg(name, describe()));
    return Field(this, i);
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields) names << f.name;
    return names;
}

// -1 for no current row, including m_current of -1 or a position past the view.
int Dataset::currentPhysical() const
{
    return m_current >= 0 && m_current < int(m_view.size()) ? m_view[m_current] : -1;
}

// physical is a store row, not a view position.
QVariant Dataset::cellValue(int physical, int fieldIndex) const
{
    const FieldInfo &f = m_fields[fieldIndex];
    if (f.type != FieldType::Lookup) {
        const StoredColumn &c = *m_columns[fieldIndex];
        // A deferred value not held by the row is read on demand.
        return c.holds(size_t(physical)) ? c.get(size_t(physical)) : readDeferred(physical, fieldIndex);
    }
    // A lookup value is found anew on every read: its key from this row, the first live source row
    // with that key, and that row's result field.
    const Dataset *src = lookupSourceOf(f);
    if (!src) return QVariant();
    const QVariant key = m_columns[f.keyField]->get(size_t(physical));
    const int row = src->findByKey(f.lookupKeyField, key);
    return row < 0 ? QVariant() : src->cellValue(row, f.lookupResultField);
}

// The source's field indices are found lazily and kept in the field info; an inactive source, or a
// name it lacks, gives no source.
const Dataset *Dataset::lookupSourceOf(const FieldInfo &f)
{
    const Dataset *src = f.lookupSource.data();
    if (!src || !src->active()) return nullptr;
    // Resolved only while one index is still missing, so a reopened source keeps the indices found
    // before.
    if (f.lookupKeyField < 0 || f.lookupResultField < 0) {
        f.lookupKeyField = src->fieldIndex(f.lookupKeyName);
        f.lookupResultField = src->fieldIndex(f.lookupResultName);
    }
    return f.lookupKeyField < 0 || f.lookupResultField < 0 ? nullptr : src;
}

// The sort keys of a lookup field from the source's rows: each key's value (from
// the first live row holding it, as findByKey finds it) is ranked once, and the
// rows take the rank of their key.
std::vector<uint32_t> Dataset::lookupRanks(int field, const std::vector<int> &rows) const
{
    const FieldInfo &f = m_fields[size_t(field)];
    const Dataset *src = lookupSourceOf(f);
    std::vector<uint32_t> ranks(rows.size(), 0);
    if (!src) return ranks;
    const StoredColumn &key = *m_columns[size_t(f.keyField)];
    // The fast way needs the source key to be a stored number column of the same type, so raw
    // numbers can be matched without converting.
    const bool sameNumbers = f.lookupKeyField < src->m_storedCount && usesNumbers(key.type)
                             && src->m_fields[size_t(f.lookupKeyField)].type == key.type;
    if (!sameNumbers) {
        // Keys that need converting go the way cellValue goes, row by row.
        SortKeys::DistinctTexts texts;
        std::vector<uint32_t> ids(rows.size(), UINT32_MAX);
        for (size_t i = 0; i < rows.size(); ++i) {
            const QVariant v = cellValue(rows[i], field);
            if (!isNullValue(v)) ids[i] = texts.id(v.toString());
        }
        const std::vector<uint32_t> rank = SortKeys::rankTexts(texts.distinct());
        // Rows showing no value get rank 0.
        for (size_t i = 0; i < rows.size(); ++i) ranks[i] = ids[i] == UINT32_MAX ? 0 : rank[ids[i]];
        return ranks;
    }
    const StoredColumn &sourceKey = *src->m_columns[size_t(f.lookupKeyField)];
    std::unordered_map<int64_t, uint32_t> idOfKey;   // UINT32_MAX: the key's row shows no value
    SortKeys::DistinctTexts texts;
    for (size_t p = 0; p < src->m_deleted.size(); ++p) {
        // Deleted rows, NULL keys and keys seen before are skipped, so each key keeps its first
        // live row, as findByKey picks it.
        if (src->m_deleted[p] || sourceKey.nulls[p] || idOfKey.count(sourceKey.nums[p])) continue;
        const QVariant v = src->cellValue(int(p), f.lookupResultField);
        idOfKey.emplace(sourceKey.nums[p], isNullValue(v) ? UINT32_MAX : texts.id(v.toString()));
    }
    const std::vector<uint32_t> rank = SortKeys::rankTexts(texts.distinct());
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t p = size_t(rows[i]);
        // A row with no key, a key the source lacks, or a result with no value keeps rank 0.
        if (key.nulls[p]) continue;
        const auto at = idOfKey.find(key.nums[p]);
        if (at != idOfKey.end() && at->second != UINT32_MAX) ranks[i] = rank[at->second];
    }
    return ranks;
}

// Both names are fields of this dataset; an unknown name gives no value instead of throwing.
QVariant Dataset::lookupValue(const QString &keyField, const QVariant &key, const QString &resultField) const
{
    const int result = fieldIndex(resultField);
    const int row = findByKey(fieldIndex(keyField), key);
    return row < 0 || result < 0 ? QVariant() : cellValue(row, result);
}

// row is a view position; anything outside the view or the fields gives no value.
QVariant Dataset::value(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QVariant();
    return cellValue(m_view[row], fieldIndex);
}

QVariant Dataset::currentValue(int fieldIndex) const
{
    return value(m_current, fieldIndex);
}

int Dataset::findByKey(int fieldIndex, const QVariant &key) const
{
    // Only stored fields can be searched; lookup fields, no value and a closed dataset all give
    // -1.
    if (!active() || isNullValue(key) || fieldIndex < 0 || fieldIndex >= m_storedCount) return -1;
    const StoredColumn &c = *m_columns[fieldIndex];
    // A number key is first converted to the field's type, so a text or other numeric key matches
    // the stored number; the result is a physical row.
    return c.firstRowWith(usesNumbers(c.type) ? FieldValue::convert(m_fields[fieldIndex], key) : key, m_deleted);
}

// ---- view: master link, filter, order ----

void Dataset::parseFilter()
{
    m_filterField = -1;
    m_filterValue.clear();
    // A blank condition, or a dataset with no fields yet, means no filter field; setFilterText
    // parses again once fields exist.
    if (m_filterText.trimmed().isEmpty() || m_fields.empty()) return;
    const FilterCondition condition = FilterCondition::parse(m_filterText);
    m_filterValue = condition.value;
    m_filterField = fieldIndex(condition.field);
    // The value is set before the field is checked, but an unknown field throws and the caller
    // decides what to keep.
    if (m_filterField < 0)
        throw AppError(QStringLiteral("Неверное условие отбора: поле «%1» не найдено в «%2».").arg(condition.field, describe()));
}

// The master's current value is taken at the moment the view is built, so a detail view changes
// only when it is rebuilt.
RowView Dataset::rowView() const
{
    RowView view;
    if (m_master) {
        view.linked = true;
        view.linkField = m_detailField;
        view.linkValue = m_master->currentValue(m_masterField);
    }
    // The filter applies only while filtering is switched on; the parsed condition is kept either
    // way.
    if (m_filtered) {
        view.filterField = m_filterField;
        view.filterValue = m_filterValue;
    }
    view.sortFields = m_sortFields;
    return view;
}

void Dataset::rebuildView()
{
    m_view = rowView().build(viewRows());
}

ViewRows Dataset::viewRows() const
{
    // The lambdas let the view read lookup values and sort ranks through this dataset's own
    // methods.
    return ViewRows{m_fields, m_columns, m_deleted, [this](int p, int f) { return cellValue(p, f); },
                    [this](int f, const std::vector<int> &rows) { return lookupRanks(f, rows); }};
}

// The kept row stays current when it is still shown; otherwise the first row, or -1 for an empty
// view, becomes current.
void Dataset::resetView(int keepPhysical)
{
    emit aboutToReset();
    rebuildView();
    auto it = std::find(m_view.begin(), m_view.end(), keepPhysical);
    m_current = it != m_view.end() ? int(it - m_view.begin()) : (m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
    emit resetDone();
    emit currentChanged(m_current);
}

// A stored row moves to where the sort puts it, announced as a removal and an
// insertion, and stays current; the other rows keep their places.
void Dataset::placeInOrder(int physical)
{
    // Without an order rows keep their places, so a stored row never moves.
    if (m_sortFields.empty()) return;
    const auto it = std::find(m_view.begin(), m_view.end(), physical);
    if (it == m_view.end()) return;
    const int from = int(it - m_view.begin());
    m_view.erase(it);
    RowView order;
    order.sortFields = m_sortFields;
    // The place is found among the other rows, so it is the row's final index directly.
    const int to = int(order.position(viewRows(), m_view, physical));
    // The row is put back first so that the removal below is announced with the view still as the
    // model knows it.
    m_view.insert(m_view.begin() + from, physical);
    if (to == from) return;
    emit aboutToRemoveRow(from);
    m_view.erase(m_view.begin() + from);
    // m_current stays inside the smaller view between the two signals, in case a listener reads
    // it.
    m_current = std::min(from, int(m_view.size()) - 1);
    emit rowRemoved(from);
    emit aboutToInsertRow(to);
    m_view.insert(m_view.begin() + to, physical);
    emit rowInserted(to);
    m_current = to;
}

// Every name is checked before anything changes, so an unknown field leaves the old order in
// place.
void Dataset::setSort(const QStringList &fields)
{
    std::vector<int> resolved;
    for (const QString &n : fields) {
        // While closed, only the names are kept; resolveNames turns them into indices at open.
        if (!active()) break;
        const int i = fieldIndex(n);
        if (i < 0) throw AppError(QStringLiteral("Поле «%1» не найдено в «%2».").arg(n, describe()));
        resolved.push_back(i);
    }
    // A pending edit is stored first, because relaying the view would move the row being edited.
    if (active()) checkBrowseMode();
    m_sortNames = fields;
    m_sortFields = resolved;
    if (active()) resetView(currentPhysical());
}

void Dataset::setFilterText(const QString &text)
{
    const QString old = m_filterText;
    m_filterText = text;
    if (!active()) return;
    try {
        parseFilter();
    } catch (...) {
        // The old condition parsed before, so parsing it again restores the old filter field and
        // value before the error goes up.
        m_filterText = old;
        parseFilter();
        throw;
    }
    if (m_filtered) { checkBrowseMode(); resetView(currentPhysical()); }
}

// Posts a pending edit and relays the view only when the dataset is open and the setting really
// changes.
void Dataset::setFiltered(bool on)
{
    if (m_filtered == on) return;
    if (active()) checkBrowseMode();
    m_filtered = on;
    if (active()) resetView(currentPhysical());
}

void Dataset::setMasterLink(Dataset *master, const QString &masterField, const QString &detailField)
{
    // Every connection from the old master to this dataset is dropped, so it no longer moves this
    // view.
    if (m_master) disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterFieldName = masterField;
    m_detailFieldName = detailField;
    m_masterField = -1;
    if (!master) return;
    // A master that is read anew may have its fields anew; the current-row
    // signal that always follows a reset is what makes the detail follow.
    connect(master, &Dataset::resetDone, this, [this] { m_masterField = m_master->fieldIndex(m_masterFieldName); });
    connect(master, &Dataset::currentChanged, this, [this] { followMaster(); });
    // May be -1 while the master is closed; the master's resetDone and followMaster find the index
    // again later.
    m_masterField = master->fieldIndex(masterField);
    // While closed, the detail field is found by resolveNames at open.
    if (active()) { m_detailField = fieldIndex(detailField); followMaster(); }
}

// Called on each current-row change of the master.
void Dataset::followMaster()
{
    if (!active()) return;
    // A row being edited keeps its place; the view follows the master once it is stored or dropped.
    m_followPending = m_state != State::Browse;
    if (m_followPending) return;
    if (m_masterField < 0) m_masterField = m_master->fieldIndex(m_masterFieldName);
    // The view is rebuilt for the master's new row, and its first row becomes current.
    resetView(-1);
}

void Dataset::addLookupField(const QString &name, const QString &keyField, const Dataset *source,
                             const QString &sourceKey, const QString &resultField, int width)
{
    FieldInfo f;
    f.name = name;
    f.type = FieldType::Lookup;
    f.width = width;
    f.lookupSource = source;
    f.lookupKeyName = sourceKey;
    f.lookupResultName = resultField;
    // Kept so that every reread adds the field again, with its key field found by name then.
    m_pendingLookups.emplace_back(keyField, f);
    // While open, the field is added at once, bracketed by a reset so attached views see the new
    // column.
    if (active()) {
        f.keyField = fieldIndex(keyField);
        emit aboutToReset();
        m_fields.push_back(f);
        emit resetDone();
    }
}

// ---- navigation ----

void Dataset::moveTo(int row)
{
    // Moves only, with no posting and no BOF/EOF change; callers do those.
    if (row == m_current) return;
    m_current = row;
    emit currentChanged(row);
}

void Dataset::checkBrowseMode()
{
    // Navigation and view changes go through here, so a failed store throws before the cursor
    // moves.
    if (m_state == State::Edit || m_state == State::Insert) post();
}

void Dataset::setRecNo(int row)
{
    requireActive();
    checkBrowseMode();
    if (m_view.empty()) return;
    // A position outside the view is clamped, e.g. 10 in a view of 3 rows goes to 2.
    moveTo(std::clamp(row, 0, int(m_view.size()) - 1));
    m_bof = m_eof = false;
}

void Dataset::first()
{
    requireActive();
    checkBrowseMode();
    moveTo(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
}

// With an empty view the cursor goes to -1 and both flags are set.
void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    moveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void Dataset::next()
{
    requireActive();
    checkBrowseMode();
    // At the last row the cursor stays and only EOF is set.
    if (m_current + 1 < int(m_view.size())) { moveTo(m_current + 1); m_bof = m_eof = false; }
    else m_eof = true;
}

// At the first row the cursor stays and only BOF is set.
void Dataset::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_current > 0) { moveTo(m_current - 1); m_bof = m_eof = false; }
    else m_bof = true;
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    requireActive();
    // An unknown field throws, and it is checked before a pending edit is stored.
    const int f = fieldByName(fieldName).index();
    checkBrowseMode();
    QVariant wanted;
    // A value that cannot be converted to the field's type cannot be in it, so it is reported as
    // not found.
    try { wanted = FieldValue::convert(m_fields[f], value); } catch (const AppError &) { return false; }
    const bool wantNull = isNullValue(wanted);
    if (f < m_storedCount && usesNumbers(m_fields[f].type) && !wantNull) {
        // Numbers are compared as kept: a number field is found in a large register at once.
        const StoredColumn &c = *m_columns[size_t(f)];
        const int64_t n = c.number(wanted);
        for (size_t i = 0; i < m_view.size(); ++i) {
            const size_t p = size_t(m_view[i]);
            if (!c.nulls[p] && c.nums[p] == n) {
                moveTo(int(i));
                m_bof = m_eof = false;
                return true;
            }
        }
        return false;
    }
    for (size_t i = 0; i < m_view.size(); ++i) {
        const QVariant v = cellValue(m_view[i], f);
        // No value is matched by no value; otherwise the converted value must equal the read one.
        // The first match in view order wins.
        if (wantNull ? isNullValue(v) : (!isNullValue(v) && v == wanted)) {
            moveTo(int(i));
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// ---- editing ----

int Dataset::newPhysicalRow()
{
    // Every column gets a NULL, the row id is -1 until the row is stored, and the row is live; the
    // index returned is the new physical row.
    for (auto &c : m_columns) c->pushNull();
    m_rowIds.push_back(-1);
    m_deleted.push_back(0);
    return int(m_deleted.size()) - 1;
}

// viewPos is where the new row appears in the view; it becomes the current row.
void Dataset::startInsert(int viewPos)
{
    requireActive();
    checkBrowseMode();
    if (!canModify())
        throw AppError(QStringLiteral("Набор данных «%1» только для чтения.").arg(describe()));
    const int p = newPhysicalRow();
    // A detail row starts linked to the master's current row, so it is shown under that master
    // row.
    if (m_master && m_detailField >= 0)
        m_columns[m_detailField]->set(size_t(p), FieldValue::convert(m_fields[m_detailField], m_master->currentValue(m_masterField)));
    emit aboutToInsertRow(viewPos);
    m_view.insert(m_view.begin() + viewPos, p);
    emit rowInserted(viewPos);
    m_beforeInsert = currentPhysical();
    m_editPhysical = p;
    m_current = viewPos;
    m_bof = m_eof = false;
    setState(State::Insert);
    emit currentChanged(m_current);
}

// Inserts before the current row, or at the top when there is none.
void Dataset::insert() { startInsert(std::max(m_current, 0)); }
// Adds at the end of the view.
void Dataset::append() { startInsert(int(m_view.size())); }

// No-op while already editing; without a current row it throws.
void Dataset::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert) return;
    if (!canModify())
        throw AppError(QStringLiteral("Набор данных «%1» только для чтения.").arg(describe()));
    if (currentPhysical() < 0)
        throw AppError(QStringLiteral("Нет выбранной записи для изменения."));
    m_editPhysical = currentPhysical();
    m_backup.clear();
    // Only stored fields are backed up; lookup fields follow their key when it is put back.
    for (int i = 0; i < m_storedCount; ++i) m_backup.push_back(m_columns[i]->get(size_t(m_editPhysical)));
    setState(State::Edit);
}

void Dataset::setCurrentValue(int fieldIndex, const QVariant &value)
{
    requireEditing("запись не изменена");
    const FieldInfo &f = m_fields.at(fieldIndex);
    if (f.readOnly())
        throw AppError(FieldValue::fieldError(f, QStringLiteral("значение нельзя изменить.")));
    // The value is converted to the field's type first, so a value that does not convert throws
    // and leaves the row as it was.
    m_columns[fieldIndex]->set(size_t(m_editPhysical), FieldValue::convert(f, value));
    emit rowChanged(m_current);
}

void Dataset::removeFromView(int physical)
{
    // The row is marked deleted even when it is not shown, so a filtered-out row is dropped too.
    m_deleted[physical] = 1;
    const auto it = std::find(m_view.begin(), m_view.end(), physical);
    if (it == m_view.end()) return;
    const int pos = int(it - m_view.begin());
    emit aboutToRemoveRow(pos);
    m_view.erase(it);
    emit rowRemoved(pos);
    // The row that took the removed one's place becomes current, or the new last row when the last
    // one went.
    m_current = m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1);
    m_eof = m_view.empty();
}

void Dataset::restoreBackup()
{
    // A cancelled insert removes its new row and goes back to the row that was current before, if
    // it is still shown.
    if (m_state == State::Insert) {
        removeFromView(m_editPhysical);
        const auto back = std::find(m_view.begin(), m_view.end(), m_beforeInsert);
        if (back != m_view.end()) m_current = int(back - m_view.begin());
    } else if (m_state == State::Edit) {
        // Every stored value of the row is put back from the backup taken by edit.
        for (int i = 0; i < m_storedCount; ++i) m_columns[i]->set(size_t(m_editPhysical), m_backup[size_t(i)]);
        emit rowChanged(m_current);
    }
    // Deferred values set while editing are dropped, so they are read from the database again.
    releaseDeferred(m_editPhysical);
    m_backup.clear();
    m_editPhysical = -1;
    setState(State::Browse);
    emit currentChanged(m_current);
}

// An edit has ended: what the database holds is the value again.
void Dataset::releaseDeferred(int physical)
{
    for (auto &c : m_columns) c->release(size_t(physical));
}

void Dataset::post()
{
    requireActive();
    if (m_state == State::Browse) return;
    try {
        // The base store methods do nothing, so a plain Dataset keeps its changes only in memory.
        if (m_state == State::Insert) storeInsert(m_editPhysical);
        else storeUpdate(m_editPhysical);
    } catch (...) {
        // The database kept the row as it was; so does the dataset.
        restoreBackup();
        throw;
    }
    // Rows stored keep no deferred values held, so later reads come from the database.
    releaseDeferred(m_editPhysical);
    m_backup.clear();
    const int stored = m_editPhysical;
    m_editPhysical = -1;
    // The state is back to Browse before the row moves, so listeners see a stored row being
    // placed.
    setState(State::Browse);
    // A stored row goes to where its new values sort it, and stays current.
    placeInOrder(stored);
    emit rowChanged(m_current);
    emit currentChanged(m_current);
    // A master change that came during the edit is followed now.
    if (m_followPending) followMaster();
}

// No-op in Browse; otherwise the row goes back to its state before edit or insert.
void Dataset::cancel()
{
    requireActive();
    if (m_state == State::Browse) return;
    restoreBackup();
    if (m_followPending) followMaster();
}

void Dataset::deleteRecord()
{
    requireActive();
    // An unstored new row is only cancelled; nothing is deleted in the store.
    if (m_state == State::Insert) { cancel(); return; }
    if (!canModify())
        throw AppError(QStringLiteral("Набор данных «%1» только для чтения.").arg(describe()));
    // Edits not stored are put back first, so the row deleted is the one the database holds.
    if (m_state == State::Edit) restoreBackup();
    const int p = currentPhysical();
    if (p < 0)
        throw AppError(QStringLiteral("Нет выбранной записи для удаления."));
    // When storing the delete throws, the row stays in the view and the store.
    storeDelete(p);
    removeFromView(p);
    emit currentChanged(m_current);
}

void Dataset::storeInsert(int) {}
void Dataset::storeUpdate(int) {}
void Dataset::storeDelete(int) {}
