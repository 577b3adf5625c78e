#pragma once
// How a dataset keeps its rows: one column of values per field (numbers as
// int64, texts as shared QStrings), read straight from SQLite result columns.
// The dataset's code and its tests include this.
#include "data/FieldInfo.h"
#include "data/Money.h"
#include "data/Statement.h"
#include <QDate>
#include <QHash>
#include <sqlite3.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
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

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The values of one stored field, row by row (physical rows, deleted ones included).
struct StoredColumn {
    FieldType type;
    std::vector<int64_t> nums;
    std::vector<QString> texts;
    std::vector<QByteArray> blobs;
    std::vector<uint8_t> nulls;
    // A deferred column (a table's pictures) is not read with the rows: a row's
    // bytes are held only while the row is edited; otherwise they stay in the database.
    bool deferred = false;
    std::vector<uint8_t> held;
    // Short texts repeat (attribute words, names of towns): share one copy while
    // reading. A column whose texts turn out mostly distinct stops trying.
    std::unordered_map<std::string, QString, StringHash, std::equal_to<>> interned;
    bool intern = false;
    int seen = 0, distinct = 0;

    explicit StoredColumn(const FieldInfo &f) : type(f.type), intern(f.type == FieldType::Text && f.width > 0 && f.width <= 50) {}

    void pushNull()
    {
        if (deferred) held.push_back(1);
        nulls.push_back(1);
        if (usesNumbers(type)) nums.push_back(0);
        else if (type == FieldType::Binary) blobs.emplace_back();
        else texts.emplace_back();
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
        nulls[i] = 1;
        blobs[i] = QByteArray();
    }

    // The value has been converted to the column's type already. The key index
    // and the sort ranks follow: an unchanged value keeps both.
    void set(size_t i, const QVariant &v)
    {
        if (deferred) held[i] = 1;
        const bool null = isNullValue(v);
        if (type == FieldType::Binary) {
            nulls[i] = null ? 1 : 0;
            blobs[i] = null ? QByteArray() : v.toByteArray();
            return;
        }
        if (usesNumbers(type)) {
            const int64_t n = null ? 0 : number(v);
            if (nulls[i] == (null ? 1 : 0) && nums[i] == n) return;
            unindex(i);
            nulls[i] = null ? 1 : 0;
            nums[i] = n;
            index(i);
        } else {
            QString t = null ? QString() : v.toString();
            if (nulls[i] == (null ? 1 : 0) && texts[i] == t) return;
            nulls[i] = null ? 1 : 0;
            texts[i] = std::move(t);
        }
        ranks.clear();
    }

    // Appends the value of a result column; false when the stored value does not
    // read as the column's type (kept as no value, and the caller refuses the data).
    bool read(sqlite3_stmt *st, int col)
    {
        if (deferred) {
            held.push_back(0);
            nulls.push_back(1);
            blobs.emplace_back();
            return true;
        }
        const int kind = sqlite3_column_type(st, col);
        if (kind == SQLITE_NULL) { pushNull(); return true; }
        nulls.push_back(0);
        switch (type) {
        case FieldType::Integer:
        case FieldType::Counter:
        case FieldType::Bool: {
            // A whole number only: a text, a blob or a fraction is no count and no yes/no.
            const double d = kind == SQLITE_FLOAT ? sqlite3_column_double(st, col) : 0;
            const bool whole = kind == SQLITE_INTEGER || (kind == SQLITE_FLOAT && d == std::trunc(d) && std::abs(d) < 9.2e18);
            nums.push_back(kind == SQLITE_INTEGER ? sqlite3_column_int64(st, col) : whole ? int64_t(d) : 0);
            nulls.back() = whole ? 0 : 1;
            return whole;
        }
        case FieldType::Money:
            if (kind == SQLITE_INTEGER) nums.push_back(sqlite3_column_int64(st, col));
            else if (kind == SQLITE_FLOAT) nums.push_back(Money::fromDouble(sqlite3_column_double(st, col)).units());
            else {
                const auto m = Money::parse(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col))));
                nums.push_back(m ? m->units() : 0);
                nulls.back() = m ? 0 : 1;
                return m.has_value();
            }
            break;
        case FieldType::Date: {
            int64_t jd;
            if (kind == SQLITE_TEXT)
                jd = julianFromIso(sqlite3_column_text(st, col), sqlite3_column_bytes(st, col));
            else   // a day count from 30.12.1899
                jd = ZeroDateJulian + int64_t(sqlite3_column_double(st, col));
            nums.push_back(jd < 0 ? 0 : jd);
            nulls.back() = jd < 0 ? 1 : 0;
            return jd >= 0;
        }
        case FieldType::Binary: {
            const void *b = sqlite3_column_blob(st, col);
            blobs.emplace_back(static_cast<const char *>(b), sqlite3_column_bytes(st, col));
            break;
        }
        default: {
            const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
            const int n = sqlite3_column_bytes(st, col);
            if (!intern) { texts.push_back(QString::fromUtf8(t, n)); break; }
            const std::string_view key(t, size_t(n));
            ++seen;
            auto it = interned.find(key);
            if (it != interned.end()) { texts.push_back(it->second); break; }
            QString s = QString::fromUtf8(t, n);
            interned.emplace(std::string(key), s);
            texts.push_back(std::move(s));
            if (++distinct > 4096 && distinct * 4 > seen) { intern = false; interned.clear(); }
        }
        }
        return true;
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

