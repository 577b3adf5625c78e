/*
 * Turns texts into numeric ranks so that sorts compare integers. textRanks gathers a column's
 * texts through DistinctTexts, ranks the distinct texts with rankTexts, and keeps the per-row
 * ranks in the column. stableSortBy then orders rows by 64-bit keys with a byte-wise radix sort.
 */
#include "data/SortKeys.h"
#include "data/ColumnStore.h"
#include "data/TextCompare.h"
#include <algorithm>
#include <array>
#include <numeric>

namespace SortKeys {

// Indexes are sorted by text; walking them in that order, the rank goes up only when a text
// differs from the one before. So {"b","A","a"} gives {2,1,1}. An empty list gives no ranks.
std::vector<uint32_t> rankTexts(const std::vector<QString> &distinct)
{
    std::vector<uint32_t> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return compareText(distinct[a], distinct[b]) < 0; });
    std::vector<uint32_t> rank(distinct.size());
    uint32_t r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || compareText(distinct[order[i - 1]], distinct[order[i]]) != 0) ++r;
        rank[order[i]] = r;
    }
    return rank;
}

uint32_t DistinctTexts::id(const QString &text)
{
    const auto [at, added] = m_ids.try_emplace(text.constData(), uint32_t(m_distinct.size()));
    // A pointer already seen whose stored text has a different length is taken as a new text: it
    // is appended and gets the new index, while the map keeps its first entry.
    if (added || m_distinct[at->second].size() != text.size()) {
        m_distinct.push_back(text);
        return uint32_t(m_distinct.size() - 1);
    }
    return at->second;
}

const std::vector<uint32_t> &textRanks(const StoredColumn &column)
{
    std::vector<uint32_t> &ranks = column.ranks;
    const size_t n = column.nulls.size();
    // The cached ranks are reused while their size matches the row count; an empty column is
    // always rebuilt. Null rows keep rank 0.
    if (ranks.size() == n && n > 0) return ranks;
    DistinctTexts texts;
    ranks.assign(n, 0);
    for (size_t p = 0; p < n; ++p)
        if (!column.nulls[p]) ranks[p] = texts.id(column.texts[p]);
    const std::vector<uint32_t> rank = rankTexts(texts.distinct());
    for (size_t p = 0; p < n; ++p)
        if (!column.nulls[p]) ranks[p] = rank[ranks[p]];
    return ranks;
}

// A least-significant-digit radix sort by bytes, skipping the bytes all keys share.
void stableSortBy(std::vector<int> &rows, std::vector<uint64_t> &keys)
{
    const size_t n = rows.size();
    if (n < 2) return;
    // One pass counts every byte position of every key. A position where all n keys share one byte
    // value is skipped later, so keys {0x0102, 0x0101} are sorted by byte 0 only.
    std::array<std::array<size_t, 256>, 8> counts{};
    for (const uint64_t k : keys)
        for (size_t d = 0; d < 8; ++d) ++counts[d][(k >> (8 * d)) & 0xFF];
    std::vector<int> rowsOut(n);
    std::vector<uint64_t> keysOut(n);
    for (size_t d = 0; d < 8; ++d) {
        auto &count = counts[d];
        if (std::find(count.begin(), count.end(), n) != count.end()) continue;   // one value: nothing moves
        size_t at = 0;
        // Turns counts into starting offsets: counts {2,0,3} become {0,2,2}. Filling in input
        // order keeps equal keys in order, which makes the sort stable.
        for (size_t &c : count) at += std::exchange(c, at);
        for (size_t i = 0; i < n; ++i) {
            const size_t to = count[(keys[i] >> (8 * d)) & 0xFF]++;
            rowsOut[to] = rows[i];
            keysOut[to] = keys[i];
        }
        rows.swap(rowsOut);
        keys.swap(keysOut);
    }
}

} // namespace SortKeys
