#pragma once
// How a dataset keeps its rows: one column of values per field (numbers as
// int64, texts as numbers into a table of the column's texts), read straight
// from result columns. The dataset's code and its tests include this.
#include "data/FieldInfo.h"
#include "data/Money.h"
#include "data/Statement.h"
#include <QDate>
#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

inline constexpr int64_t ZeroDateJulian = 2415019;   // 30.12.1899

inline bool usesNumbers(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Counter || t == FieldType::Money
           || t == FieldType::Date || t == FieldType::Bool;
}


// Reads "YYYY-MM-DD" (a time of day after it is ignored) as a Julian day; -1 if not a date.
inline int64_t julianFromIso(const unsigned char *s, int n)
{
    if (n < 10 || s[4] != '-' || s[7] != '-')
        return -1;
    auto num = [s](int from, int len) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const int y = num(0, 4), m = num(5, 2), d = num(8, 2);
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > monthDays[m - 1]) return -1;
    if (m == 2 && d == 29 && !QDate::isLeapYear(y)) return -1;
    // The Julian day number of a Gregorian date (Fliegel and Van Flandern).
    const int64_t a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// The numbers of a column: 4 bytes a row while every value fits in them (keys,
// counts, dates, most amounts), 8 from the first value that does not.
class NumberColumn {
public:
    int64_t operator[](size_t row) const { return m_wide ? m_wideValues[row] : m_narrow[row]; }
    size_t size() const { return m_wide ? m_wideValues.size() : m_narrow.size(); }
    void reserve(size_t rows) { m_wide ? m_wideValues.reserve(rows) : m_narrow.reserve(rows); }
    void push_back(int64_t v)
    {
        if (!m_wide && fits(v)) { m_narrow.push_back(int32_t(v)); return; }
        widen();
        m_wideValues.push_back(v);
    }
    void set(size_t row, int64_t v)
    {
        if (!m_wide && !fits(v)) widen();
        if (m_wide) m_wideValues[row] = v;
        else m_narrow[row] = int32_t(v);
    }

private:
    static bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
    void widen()
    {
        if (m_wide) return;
        m_wideValues.reserve(m_narrow.capacity());
        m_wideValues.assign(m_narrow.begin(), m_narrow.end());
        std::vector<int32_t>().swap(m_narrow);
        m_wide = true;
    }
    bool m_wide = false;
    std::vector<int32_t> m_narrow;
    std::vector<int64_t> m_wideValues;
};

// The texts of a column. A row holds the number of its text (4 bytes), so a text
// that many rows share (attribute words, names of towns) is kept once; text 0 is
// the row without a value.
class TextColumn {
public:
    const QString &operator[](size_t row) const { return m_texts[m_ids[row]]; }
    size_t size() const { return m_ids.size(); }
    void reserve(size_t rows) { m_ids.reserve(rows); }
    void pushNull() { m_ids.push_back(0); }
    void push(uint32_t text) { m_ids.push_back(text); }
    // A text of its own; returns its number.
    uint32_t add(QString text)
    {
        m_texts.push_back(std::move(text));
        return uint32_t(m_texts.size() - 1);
    }
    // An edited row gets a text of its own unless it keeps the one it has.
    void set(size_t row, const QString &text)
    {
        if (text.isNull()) m_ids[row] = 0;
        else if (m_ids[row] == 0 || m_texts[m_ids[row]] != text) m_ids[row] = add(text);
    }

private:
    std::vector<uint32_t> m_ids;
    std::vector<QString> m_texts{QString()};
};

// While a column is read: its distinct texts so far, found by their UTF-8 bytes
// (open addressing over one byte buffer: no allocation per text).
class TextInterner {
public:
    bool empty() const { return m_entries.empty(); }
    void clear() { *this = TextInterner(); }
    // The number of a text seen before, or 0.
    uint32_t find(std::string_view utf8, size_t hash) const
    {
        if (m_slots.empty()) return 0;
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const uint32_t e = m_slots[i];
            if (e == 0) return 0;
            const Entry &entry = m_entries[e - 1];
            if (entry.hash == hash && std::string_view(m_bytes.data() + entry.offset, entry.length) == utf8) return entry.text;
        }
    }
    void insert(std::string_view utf8, size_t hash, uint32_t text)
    {
        if ((m_entries.size() + 1) * 2 > m_slots.size()) grow();
        m_entries.push_back({hash, m_bytes.size(), utf8.size(), text});
        m_bytes.append(utf8);
        place(m_entries.size());
    }

private:
    struct Entry { size_t hash, offset, length; uint32_t text; };
    void place(size_t entry)
    {
        size_t i = m_entries[entry - 1].hash & (m_slots.size() - 1);
        while (m_slots[i] != 0) i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = uint32_t(entry);
    }
    void grow()
    {
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), 0);
        for (size_t e = 1; e <= m_entries.size(); ++e) place(e);
    }
    std::vector<uint32_t> m_slots;   // entry + 1, 0 when free
    std::vector<Entry> m_entries;
    std::string m_bytes;
};

// The values of one stored field, row by row (physical rows, deleted ones included).
struct StoredColumn {
    FieldType type;
    NumberColumn nums;
    TextColumn texts;
    std::vector<QByteArray> blobs;
    std::vector<bool> nulls;   // one bit a row
    // A deferred column (a table's pictures) is not read with the rows: a row's
    // bytes are held only while the row is edited; otherwise they stay in the database.
    bool deferred = false;
    std::vector<uint8_t> held;
    // Short texts repeat (attribute words, names of towns): share one copy while
    // reading. A column whose texts turn out mostly distinct stops trying.
    TextInterner interned;
    bool intern = false;
    int seen = 0, distinct = 0;

    explicit StoredColumn(const FieldInfo &f) : type(f.type), intern(f.type == FieldType::Text && f.width > 0 && f.width <= 50) {}

    void pushNull()
    {
        if (deferred) held.push_back(1);
        nulls.push_back(true);
        if (usesNumbers(type)) nums.push_back(0);
        else if (type == FieldType::Binary) blobs.emplace_back();
        else texts.pushNull();
        if (!ranks.empty()) ranks.push_back(0);   // no value sorts first
    }

    QVariant get(size_t i) const
    {
        if (nulls[i]) return QVariant();
        switch (type) {
        case FieldType::Integer:
        case FieldType::Counter: return QVariant(int(nums[i]));
        case FieldType::Money: return QVariant::fromValue(Money::fromUnits(nums[i]));
        case FieldType::Date: return QVariant(QDate::fromJulianDay(nums[i]));
        case FieldType::Bool: return QVariant(nums[i] != 0);
        case FieldType::Binary: return QVariant(blobs[i]);
        default: return QVariant(texts[i]);
        }
    }

    bool holds(size_t i) const { return !deferred || held[i]; }
    // Back to "in the database": the row's stored value is what counts now.
    void release(size_t i)
    {
        if (!deferred) return;
        held[i] = 0;
        nulls[i] = true;
        blobs[i] = QByteArray();
    }

    // The value has been converted to the column's type already. The key index
    // and the sort ranks follow: an unchanged value keeps both.
    void set(size_t i, const QVariant &v)
    {
        if (deferred) held[i] = 1;
        const bool null = isNullValue(v);
        if (type == FieldType::Binary) {
            nulls[i] = null;
            blobs[i] = null ? QByteArray() : v.toByteArray();
            return;
        }
        if (usesNumbers(type)) {
            const int64_t n = null ? 0 : number(v);
            if (nulls[i] == null && nums[i] == n) return;
            unindex(i);
            nulls[i] = null;
            nums.set(i, n);
            index(i);
        } else {
            const QString t = null ? QString() : v.toString();
            if (nulls[i] == null && texts[i] == t) return;
            nulls[i] = null;
            texts.set(i, t);
        }
        ranks.clear();
    }

    // Appends the value of a result column; false when the stored value does not
    // read as the column's type (kept as no value, and the caller refuses the data).
    bool read(const Cell &v)
    {
        if (deferred) {
            held.push_back(0);
            nulls.push_back(true);
            blobs.emplace_back();
            return true;
        }
        if (v.kind == Cell::Null) { pushNull(); return true; }
        nulls.push_back(false);
        switch (type) {
        case FieldType::Integer:
        case FieldType::Counter:
        case FieldType::Bool: {
            // A whole number only: a text, a blob or a fraction is no count and no yes/no.
            const double d = v.kind == Cell::Real ? v.real : 0;
            const bool integer = v.kind == Cell::Integer;
            const bool whole = integer || (v.kind == Cell::Real && d == std::trunc(d) && std::abs(d) < 9.2e18);
            nums.push_back(integer ? v.integer : whole ? int64_t(d) : 0);
            nulls.back() = !whole;
            return whole;
        }
        case FieldType::Money:
            if (v.kind == Cell::Integer) nums.push_back(v.integer);
            else if (v.kind == Cell::Real) nums.push_back(Money::fromDouble(v.real).units());
            else {
                const auto m = Money::parse(QString::fromUtf8(v.bytes, v.size));
                nums.push_back(m ? m->units() : 0);
                nulls.back() = !m;
                return m.has_value();
            }
            break;
        case FieldType::Date: {
            int64_t jd;
            if (v.kind == Cell::Day)
                jd = v.integer;
            else if (v.kind == Cell::Text)
                jd = julianFromIso(reinterpret_cast<const unsigned char *>(v.bytes), v.size);
            else   // a day count from 30.12.1899
                jd = ZeroDateJulian + int64_t(v.kind == Cell::Real ? v.real : double(v.integer));
            nums.push_back(jd < 0 ? 0 : jd);
            nulls.back() = jd < 0;
            return jd >= 0;
        }
        case FieldType::Binary:
            blobs.emplace_back(v.bytes, v.size);
            break;
        default:
            readText(v.bytes, v.size);
        }
        return true;
    }

    // Short texts that repeat are kept once: a text seen before in the column takes its number.
    void readText(const char *utf8, int n)
    {
        if (!intern) { texts.push(texts.add(QString::fromUtf8(utf8, n))); return; }
        const std::string_view key(utf8, size_t(n));
        const size_t hash = qHash(QByteArrayView(utf8, n));
        ++seen;
        if (const uint32_t known = interned.find(key, hash)) { texts.push(known); return; }
        const uint32_t text = texts.add(QString::fromUtf8(utf8, n));
        interned.insert(key, hash, text);
        texts.push(text);
        if (++distinct > 4096 && distinct * 4 > seen) { intern = false; interned.clear(); }
    }

    // The first live row whose value equals key (already converted to the
    // column's type), or -1. Numbers are looked up in the key index.
    int firstRowWith(const QVariant &key, const std::vector<uint8_t> &deleted) const
    {
        if (type == FieldType::Binary) return -1;   // bytes are no key
        if (!usesNumbers(type)) {
            const QString k = key.toString();
            for (size_t p = 0; p < deleted.size(); ++p)
                if (!deleted[p] && !nulls[p] && texts[p] == k) return int(p);
            return -1;
        }
        int found = -1;
        rowsWith(number(key), deleted, [&found](int p) { found = p; return false; });
        return found;
    }

    // How a number column keeps a value of its type.
    int64_t number(const QVariant &value) const
    {
        if (type == FieldType::Money) return value.value<Money>().units();
        if (type == FieldType::Date) return value.toDate().toJulianDay();
        if (type == FieldType::Bool) return value.toBool() ? 1 : 0;
        return value.toLongLong();
    }

    // Calls take(row) for each live row holding the number, in stored order, while it returns true.
    template<typename Take>
    void rowsWith(int64_t number, const std::vector<uint8_t> &deleted, Take take) const
    {
        const std::vector<int> &rows = keyIndex();
        for (auto it = std::lower_bound(rows.begin(), rows.end(), std::pair(number, 0), Before{this});
             it != rows.end() && nums[size_t(*it)] == number; ++it)
            if (!deleted[size_t(*it)] && !take(*it)) return;
    }

    // Sort keys of a text column: equal texts (but for case) share a rank, ranks
    // follow the program's order of texts, 0 is no value. Worked out once and
    // kept until a value changes.
    mutable std::vector<uint32_t> ranks;

private:
    // Orders rows by number, then by place: a row's entry is found by a binary search.
    struct Before {
        const StoredColumn *c;
        bool operator()(int a, std::pair<int64_t, int> b) const
        {
            const int64_t n = c->nums[size_t(a)];
            return n < b.first || (n == b.first && a < b.second);
        }
    };

    // The rows holding a number (deleted ones too), by number: built on first use,
    // then kept up to date by set.
    const std::vector<int> &keyIndex() const
    {
        if (!m_indexed) {
            m_byNumber.clear();
            for (size_t p = 0; p < nulls.size(); ++p)
                if (!nulls[p]) m_byNumber.push_back(int(p));
            std::sort(m_byNumber.begin(), m_byNumber.end(), [this](int a, int b) {
                return nums[size_t(a)] < nums[size_t(b)] || (nums[size_t(a)] == nums[size_t(b)] && a < b);
            });
            m_indexed = true;
        }
        return m_byNumber;
    }
    void unindex(size_t i)
    {
        if (!m_indexed || nulls[i]) return;
        const auto at = std::lower_bound(m_byNumber.begin(), m_byNumber.end(), std::pair(nums[i], int(i)), Before{this});
        if (at != m_byNumber.end() && size_t(*at) == i) m_byNumber.erase(at);
    }
    void index(size_t i)
    {
        if (!m_indexed || nulls[i]) return;
        m_byNumber.insert(std::lower_bound(m_byNumber.begin(), m_byNumber.end(), std::pair(nums[i], int(i)), Before{this}), int(i));
    }

    mutable std::vector<int> m_byNumber;
    mutable bool m_indexed = false;
};

