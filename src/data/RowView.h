#pragma once
#include "data/FieldInfo.h"
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct StoredColumn;

// The rows a view is built over: the fields, one stored column per stored
// field (in field order), the deleted marks, and a reader of any field's value
// (lookup fields are computed, not stored). lookupRanks, when given, works out
// the sort keys of a lookup field for these rows from the source's values
// (as SortKeys::rankTexts ranks them); otherwise they come from value.
struct ViewRows {
    const std::vector<FieldInfo> &fields;
    const std::vector<std::unique_ptr<StoredColumn>> &columns;
    const std::vector<uint8_t> &deleted;
    std::function<QVariant(int physical, int field)> value;
    std::function<std::vector<uint32_t>(int field, const std::vector<int> &rows)> lookupRanks = {};
};

// Which rows a dataset shows, and in what order: rows not deleted, whose link
// field equals the master's current value, that pass the F='V' filter, stably
// sorted by the ordering fields (rows without a value first, texts without case).
struct RowView {
    bool linked = false;         // a detail: only rows whose linkField equals linkValue
    int linkField = -1;
    QVariant linkValue;
    int filterField = -1;        // -1: no filter in force
    QString filterValue;
    std::vector<int> sortFields;

    // The physical rows shown, in order.
    std::vector<int> build(const ViewRows &rows) const;
    // Where a row not in the sorted view belongs: where a full stable sort puts it
    // (rows of equal keys stay in their stored order).
    size_t position(const ViewRows &rows, const std::vector<int> &view, int physical) const;
    // Whether a row belongs in the view (not deleted, linked, passing the filter).
    bool accepts(const ViewRows &rows, int physical) const;

private:
    struct Wanted;
    Wanted wanted(const ViewRows &rows) const;
    bool linkAccepts(const ViewRows &rows, const Wanted &wanted, int physical) const;
    bool filterAccepts(const ViewRows &rows, const Wanted &wanted, int physical) const;
    int compare(const ViewRows &rows, int a, int b) const;
    void sortView(const ViewRows &rows, std::vector<int> &view) const;
    void sortByField(const ViewRows &rows, int field, std::vector<int> &view) const;
};
