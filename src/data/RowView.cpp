/*
 * Chooses and orders the physical rows of a stored table that a view shows. A row must not be
 * deleted, must match the master's link value when the view is linked, and must match the filter
 * value when a filter field is set; the rows are then sorted by the sort fields. The link and
 * filter values are converted once into Wanted and compared with each row's stored numbers or
 * texts. build makes the whole view, accepts tests one row, and position finds where a row belongs
 * in a view that is already sorted.
 */
#include "data/RowView.h"
#include "data/ColumnStore.h"
#include "data/FieldValue.h"
#include "data/SortKeys.h"
#include "data/TextCompare.h"
#include "platform/AppError.h"
#include <algorithm>
#include <optional>

// The master's value and the filter's value, read once for the whole view.
struct RowView::Wanted {
    qlonglong linkNumber = 0;
    QString linkText;
    std::optional<QVariant> filter;   // the filter text as the field's type; none: compared as stored text
    std::optional<int64_t> filterNumber;   // the same, as a number column keeps it
};

RowView::Wanted RowView::wanted(const ViewRows &rows) const
{
    Wanted wanted;
    wanted.linkNumber = linkValue.toLongLong();
    wanted.linkText = linkValue.toString();
    if (filterField >= 0) {
        // A filter text that cannot be read as the field's type leaves filter and filterNumber
        // empty, so filterAccepts falls back to comparing stored text.
        try {
            wanted.filter = FieldValue::convert(rows.fields[size_t(filterField)], filterValue);
            const FieldInfo &f = rows.fields[size_t(filterField)];
            if (f.type != FieldType::Lookup && usesNumbers(f.type) && !isNullValue(*wanted.filter))
                wanted.filterNumber = rows.columns[size_t(filterField)]->number(*wanted.filter);
        } catch (const AppError &) {
        }
    }
    return wanted;
}

bool RowView::accepts(const ViewRows &rows, int physical) const
{
    // Wanted is worked out again on each call, so accepts suits testing one row, not looping over
    // many.
    const Wanted w = wanted(rows);
    return !rows.deleted[size_t(physical)] && linkAccepts(rows, w, physical) && filterAccepts(rows, w, physical);
}

std::vector<int> RowView::build(const ViewRows &rows) const
{
    const Wanted wanted = this->wanted(rows);
    std::vector<int> view;
    const StoredColumn *link = linked && linkField >= 0 ? rows.columns[size_t(linkField)].get() : nullptr;
    // The index path is taken only for a number link column with a non-null master value; rowsWith
    // gets the deleted flags, and only the filter is checked here.
    if (link && usesNumbers(link->type) && !isNullValue(linkValue)) {
        // A detail shows a few rows of many: they come from the link column's key index.
        link->rowsWith(wanted.linkNumber, rows.deleted, [&](int p) {
            if (filterAccepts(rows, wanted, p)) view.push_back(p);
            return true;
        });
    } else {
        view.reserve(rows.deleted.size());
        for (size_t p = 0; p < rows.deleted.size(); ++p)
            if (!rows.deleted[p] && linkAccepts(rows, wanted, int(p)) && filterAccepts(rows, wanted, int(p)))
                view.push_back(int(p));
    }
    if (!sortFields.empty()) sortView(rows, view);
    return view;
}

// A few rows are compared directly; many are ordered by sort keys, one stable
// pass per field from the last to the first, never comparing two texts.
void RowView::sortView(const ViewRows &rows, std::vector<int> &view) const
{
    if (view.size() <= 64) {
        std::stable_sort(view.begin(), view.end(), [&](int a, int b) { return compare(rows, a, b) < 0; });
        return;
    }
    // Stable sorting from the last field to the first leaves rows ordered by the first field, then
    // by the second on ties: for fields (A, B), sorting by B and then by A gives (1,b), (1,c),
    // (2,a).
    for (auto f = sortFields.rbegin(); f != sortFields.rend(); ++f) sortByField(rows, *f, view);
}

void RowView::sortByField(const ViewRows &rows, int field, std::vector<int> &view) const
{
    const FieldInfo &info = rows.fields[size_t(field)];
    std::vector<uint64_t> keys(view.size());
    if (info.type != FieldType::Lookup && usesNumbers(info.type)) {
        const StoredColumn &c = *rows.columns[size_t(field)];
        bool anyNull = false;
        for (size_t i = 0; i < view.size(); ++i) {
            // Flipping the sign bit makes unsigned order match signed order: -1 becomes
            // 0x7FFF…FFFF and 0 becomes 0x8000…0000, so -1 still sorts first.
            keys[i] = uint64_t(c.nums[size_t(view[i])]) ^ (uint64_t(1) << 63);   // signed order as unsigned
            anyNull = anyNull || c.nulls[size_t(view[i])];
        }
        SortKeys::stableSortBy(view, keys);
        // Null rows move to the front and keep their sorted order, as compare puts a null before
        // any value.
        if (anyNull) std::stable_partition(view.begin(), view.end(), [&c](int p) { return c.nulls[size_t(p)] != 0; });
        return;
    }
    if (info.type == FieldType::Text) {
        const std::vector<uint32_t> &ranks = SortKeys::textRanks(*rows.columns[size_t(field)]);
        for (size_t i = 0; i < view.size(); ++i) keys[i] = ranks[size_t(view[i])];
    } else if (info.type == FieldType::Lookup && rows.lookupRanks) {
        const std::vector<uint32_t> ranks = rows.lookupRanks(field, view);
        std::copy(ranks.begin(), ranks.end(), keys.begin());
    } else {
        // Compared as the texts of their values, as compare does.
        SortKeys::DistinctTexts texts;
        for (size_t i = 0; i < view.size(); ++i) {
            const QVariant v = rows.value(view[i], field);
            // Here UINT64_MAX only marks a null, which becomes rank 0 below; each distinct text
            // gets an id that indexes the rank table.
            keys[i] = isNullValue(v) ? UINT64_MAX : texts.id(v.toString());
        }
        const std::vector<uint32_t> rank = SortKeys::rankTexts(texts.distinct());
        for (uint64_t &k : keys) k = k == UINT64_MAX ? 0 : rank[size_t(k)];
    }
    SortKeys::stableSortBy(view, keys);
}

size_t RowView::position(const ViewRows &rows, const std::vector<int> &view, int physical) const
{
    // view must already be ordered by compare, with ties in ascending physical number; the result
    // is the index of the first row that is neither smaller nor equal with a lower number, where
    // physical would be inserted.
    const auto at = std::partition_point(view.begin(), view.end(), [&](int p) {
        const int c = compare(rows, p, physical);
        return c < 0 || (c == 0 && p < physical);
    });
    return size_t(at - view.begin());
}

bool RowView::linkAccepts(const ViewRows &rows, const Wanted &wanted, int physical) const
{
    if (!linked) return true;
    // A linked view with no master value or no link field shows no rows.
    if (isNullValue(linkValue) || linkField < 0) return false;
    const StoredColumn &c = *rows.columns[size_t(linkField)];
    if (c.nulls[size_t(physical)]) return false;
    return usesNumbers(c.type) ? c.nums[size_t(physical)] == wanted.linkNumber
                               : c.texts[size_t(physical)] == wanted.linkText;
}

bool RowView::filterAccepts(const ViewRows &rows, const Wanted &wanted, int physical) const
{
    if (filterField < 0) return true;
    const FieldInfo &f = rows.fields[size_t(filterField)];
    // Stored values are compared as kept, without reading them as values.
    if (f.type == FieldType::Text) {
        const StoredColumn &c = *rows.columns[size_t(filterField)];
        const QString &t = c.texts[size_t(physical)];
        // Text must match exactly, letter case included; a null cell or a null string never
        // matches.
        return !c.nulls[size_t(physical)] && !t.isNull() && t == filterValue;
    }
    if (wanted.filterNumber) {
        const StoredColumn &c = *rows.columns[size_t(filterField)];
        return !c.nulls[size_t(physical)] && c.nums[size_t(physical)] == *wanted.filterNumber;
    }
    const QVariant v = rows.value(physical, filterField);
    if (isNullValue(v)) return false;
    if (f.type == FieldType::Text || f.type == FieldType::Lookup)
        return v.toString() == filterValue;
    // Both sides are compared as the field's type; if the row's value cannot be converted, the
    // stored texts are compared instead.
    if (wanted.filter) {
        try {
            return *wanted.filter == FieldValue::convert(f, v);
        } catch (const AppError &) {
        }
    }
    return FieldValue::storedText(f, v) == filterValue;
}

int RowView::compare(const ViewRows &rows, int a, int b) const
{
    for (int f : sortFields) {
        const FieldInfo &info = rows.fields[size_t(f)];
        if (info.type != FieldType::Lookup && usesNumbers(info.type)) {
            const StoredColumn &c = *rows.columns[size_t(f)];
            // A null sorts before any value, in every field type.
            if (c.nulls[a] != c.nulls[b]) return c.nulls[a] ? -1 : 1;
            if (c.nums[a] != c.nums[b]) return c.nums[a] < c.nums[b] ? -1 : 1;
            continue;
        }
        if (info.type == FieldType::Text) {
            const StoredColumn &c = *rows.columns[size_t(f)];
            if (c.nulls[a] != c.nulls[b]) return c.nulls[a] ? -1 : 1;
            const int r = c.nulls[a] ? 0 : compareText(c.texts[a], c.texts[b]);
            if (r != 0) return r;
            continue;
        }
        // Other fields, lookups included, compare as the texts of their values, the same way
        // sortByField's fallback does.
        const QVariant va = rows.value(a, f), vb = rows.value(b, f);
        const bool na = isNullValue(va), nb = isNullValue(vb);
        if (na != nb) return na ? -1 : 1;
        if (na) continue;
        const int r = compareText(va.toString(), vb.toString());
        if (r != 0) return r;
    }
    return 0;
}
