#pragma once
// Sort keys: a row's place in the order of one field as a number, worked out
// before a sort, so that sorting compares numbers and never texts.
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct StoredColumn;

namespace SortKeys {

// The rank of each text in the program's order of texts: texts equal but for
// case share a rank; ranks start at 1, leaving 0 for "no value".
std::vector<uint32_t> rankTexts(const std::vector<QString> &distinct);

// Collects texts: id(text) is the index in distinct() of a text equal to it.
// Texts are told apart by their copy, not by comparing them: repeated words
// share one copy, and the same text twice in distinct() only ranks the same.
// Every copy seen is held, so no other text can take its place in memory.
class DistinctTexts {
public:
    uint32_t id(const QString &text);
    const std::vector<QString> &distinct() const { return m_distinct; }

private:
    std::unordered_map<const QChar *, uint32_t> m_ids;
    std::vector<QString> m_distinct;
};

// The ranks of a text column's stored rows, kept in the column until a value changes.
const std::vector<uint32_t> &textRanks(const StoredColumn &column);

// Orders rows stably by their keys (keys[i] belongs to rows[i]); both are reordered.
void stableSortBy(std::vector<int> &rows, std::vector<uint64_t> &keys);

} // namespace SortKeys
