/*
 * Checks which rows a RowView shows and in what order. Each fixture holds field descriptions, one
 * stored column per stored field, per-row deletion flags and a callback that serves the lookup
 * field from a string list. shown() and viewRows() hand these to RowView::build as ViewRows. Small
 * helpers make views that only link, only filter or only sort. The last test checks that
 * position() places each row where build() does.
 */
#include "data/ColumnStore.h"
#include "data/RowView.h"
#include <gtest/gtest.h>

namespace {

// Five rows: a kind, a name, a price, a date and a computed town (a lookup).
struct FiveRows {
    std::vector<FieldInfo> fields;
    std::vector<std::unique_ptr<StoredColumn>> columns;
    // One flag per row; a nonzero flag hides the row from every view.
    std::vector<uint8_t> deleted = std::vector<uint8_t>(5, 0);
    const QStringList towns{"Тверь", "Клин", "", "тверь", "Клин"};

    FiveRows()
    {
        add("Kind", FieldType::Integer, {2, 1, 2, QVariant(), 1});
        add("Name", FieldType::Text, {"дом", "Квартира", "Дом", "квартира", QVariant()});
        add("Price", FieldType::Money, {money(15000000000), money(9000005000), QVariant(), money(15000000000), money(1)});
        add("Since", FieldType::Date, {QDate(2027, 6, 1), QVariant(), QDate(2026, 1, 31), QDate(2027, 6, 1), QVariant()});
        // Town gets a field but no column, so columns has four entries. Its values come only from
        // towns, through the callback in shown().
        fields.push_back(FieldInfo::stored("Town", FieldType::Lookup, 20));
    }
    static QVariant money(int64_t units) { return QVariant::fromValue(Money::fromUnits(units)); }
    void add(const char *name, FieldType type, const QVariantList &values)
    {
        fields.push_back(FieldInfo::stored(name, type, 20));
        columns.push_back(std::make_unique<StoredColumn>(fields.back()));
        for (int p = 0; p < values.size(); ++p) {
            // Each value first appends a null row and then sets it, so a QVariant() entry stays
            // null.
            columns.back()->pushNull();
            columns.back()->set(size_t(p), values[p]);
        }
    }
    std::vector<int> shown(const RowView &view) const
    {
        return view.build(ViewRows{fields, columns, deleted, [this](int p, int f) {
                                       // The lookup check must come first: indexing columns with
                                       // Town's index 4 would run past its end.
                                       return fields[size_t(f)].type == FieldType::Lookup ? QVariant(towns[p])
                                                                                          : columns[size_t(f)]->get(size_t(p));
                                   }});
    }
};

enum Field { Kind, Name, Price, Since, Town };

RowView linkedTo(int field, const QVariant &value)
{
    RowView v;
    v.linked = true;
    v.linkField = field;
    v.linkValue = value;
    return v;
}

RowView filteredBy(int field, const QString &value)
{
    RowView v;
    v.filterField = field;
    v.filterValue = value;
    return v;
}

RowView sortedBy(std::vector<int> fields)
{
    RowView v;
    v.sortFields = std::move(fields);
    return v;
}

} // namespace

TEST(RowView, WhichRowsAndInWhatOrder)
{
    struct Case { const char *name; RowView view; std::vector<int> rows; };
    // Linking compares exactly: Kind 2 keeps rows 0 and 2, and Name "Дом" keeps row 2 but not row
    // 0's "дом". A null link value or field -1 shows nothing. A money filter reads its text as a
    // price, so "1500000" meets the 15000000000 units of rows 0 and 3. "дорого" reads as no value
    // and matches no row, not even row 2's null.
    const Case cases[] = {
        {"everything", RowView(), {0, 1, 2, 3, 4}},
        {"linked by number", linkedTo(Kind, 2), {0, 2}},
        {"linked by text, exactly", linkedTo(Name, "Дом"), {2}},
        {"master without a value", linkedTo(Kind, QVariant()), {}},
        {"link field unknown", linkedTo(-1, 2), {}},
        {"text filter, exactly", filteredBy(Name, "квартира"), {3}},
        {"money filter as typed", filteredBy(Price, "1500000"), {0, 3}},
        {"date filter", filteredBy(Since, "01.06.2027"), {0, 3}},
        {"filter on a lookup", filteredBy(Town, "Клин"), {1, 4}},
        {"filter that reads as no value", filteredBy(Price, "дорого"), {}},
        {"numbers, no value first, stable", sortedBy({Kind}), {3, 1, 4, 0, 2}},
        {"texts without case, then money", sortedBy({Name, Price}), {4, 2, 0, 1, 3}},
        {"money", sortedBy({Price}), {2, 4, 1, 0, 3}},
        {"dates, then number", sortedBy({Since, Kind}), {1, 4, 2, 3, 0}},
        {"lookup", sortedBy({Town}), {2, 1, 4, 0, 3}},
    };
    FiveRows rows;
    // Sorts put nulls first and keep row order on ties. By Kind: row 3 (null), then 1 and 4 (kind
    // 1), then 0 and 2 (kind 2). By Name then Price: row 4 (null), then "Дом" and "дом", tied
    // without case, with 2 (null price) before 0. Then 1 before 3, as 9000005000 is below
    // 15000000000.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows.shown(c.view), c.rows);
    }
}

TEST(RowView, DeletedRowsAreNeverShown)
{
    FiveRows rows;
    // With rows 0 and 3 gone, the Name sort gives null row 4, then 2, then 1. The combined link
    // and filter keep row 2 only.
    rows.deleted[0] = rows.deleted[3] = 1;
    EXPECT_EQ(rows.shown(sortedBy({Name})), std::vector<int>({4, 2, 1}));
    RowView both = linkedTo(Kind, 2);
    both.filterField = Name;
    both.filterValue = "Дом";
    EXPECT_EQ(rows.shown(both), std::vector<int>({2}));
}

namespace {

// Enough rows that a sort goes by sort keys: numbers below and above zero, texts
// in both cases with "ё", empty and missing values, a lookup with gaps.
struct ManyRows : FiveRows {
    QStringList manyTowns;
    ManyRows()
    {
        // The inherited fields and columns are dropped and rebuilt for 300 rows; manyTowns takes
        // the place of towns in viewRows().
        fields.clear();
        columns.clear();
        const QStringList words{"дом", "Дом", "ёлка", "Елка", "еж", "", "квартира", "Квартира", "Ёж", "я"};
        const QStringList townNames{"Тверь", "Клин", "", "тверь", "Ёлкино"};
        QVariantList kinds, names, prices;
        // Kinds run from -11 to 11 and prices from -200 to 200 times 1000000000 units. Every 11th
        // kind, 13th name, 17th price and 7th town is missing.
        for (int p = 0; p < 300; ++p) {
            kinds << (p % 11 == 0 ? QVariant() : QVariant((p * 37) % 23 - 11));
            names << (p % 13 == 0 ? QVariant() : QVariant(words[(p * 7) % words.size()]));
            prices << (p % 17 == 0 ? QVariant() : money(int64_t((p * 7919) % 401 - 200) * 1000000000));
            manyTowns << (p % 7 == 0 ? QString() : townNames[(p * 3) % townNames.size()]);
        }
        add("Kind", FieldType::Integer, kinds);
        add("Name", FieldType::Text, names);
        add("Price", FieldType::Money, prices);
        add("Since", FieldType::Date, QVariantList(300));
        fields.push_back(FieldInfo::stored("Town", FieldType::Lookup, 20));
        // One flag per row, none deleted, so all 300 rows must be shown.
        deleted.assign(300, 0);
    }
    ViewRows viewRows() const
    {
        return ViewRows{fields, columns, deleted, [this](int p, int f) {
                            return fields[size_t(f)].type == FieldType::Lookup ? QVariant(manyTowns[p])
                                                                               : columns[size_t(f)]->get(size_t(p));
                        }};
    }
};

} // namespace

// A large view is ordered by sort keys, a stored row is placed by comparing it with its
// neighbours: both must agree, or a stored row would jump to another place than a sort gives.
TEST(RowView, SortKeysAgreeWithComparing)
{
    ManyRows rows;
    const std::vector<std::vector<int>> sorts{{Kind}, {Name}, {Price}, {Town}, {Name, Kind}, {Town, Price, Name}};
    for (const std::vector<int> &fields : sorts) {
        const RowView view = sortedBy(fields);
        const std::vector<int> shown = view.build(rows.viewRows());
        ASSERT_EQ(shown.size(), 300u);
        for (size_t i = 0; i < shown.size(); ++i) {
            std::vector<int> others = shown;
            others.erase(others.begin() + long(i));
            // For every row and each sort, removing row i and asking position() where it belongs
            // among the rest must give back i.
            ASSERT_EQ(view.position(rows.viewRows(), others, shown[i]), i) << "sort " << fields.front() << ", row " << shown[i];
        }
    }
}
