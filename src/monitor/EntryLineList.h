// An ordered, unsorted list of entry lines searched by the identity rule:
// the whole line, unit for unit with letters of any case folded (no
// locale's notion of equal text), first match wins. An index by identity key keeps each search near
// constant time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/U_ZaltUtils.h"

namespace pellaro {

class EntryLineList {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    explicit EntryLineList(const TextComparer& comparer) : comparer_(&comparer) {}

    const std::vector<std::string>& Lines() const { return lines_; }
    size_t Count() const { return lines_.size(); }
    const std::string& operator[](size_t index) const { return lines_[index]; }
    const std::string& KeyAt(size_t index) const { return keys_[index]; }
    std::string KeyOf(std::string_view line) const { return comparer_->IdentityKey(line); }

    void Add(std::string line);
    // Deletes the lines at these positions (any order, repeats and npos
    // ignored) in one pass: many deletes cost one rebuild of the index.
    void EraseAt(std::vector<size_t> positions);
    void Clear();
    void Assign(std::vector<std::string> lines);

    // The index of the first line equal to `line` under the identity rule,
    // or npos. The key, when given, must be KeyOf(line).
    size_t Find(std::string_view line) const { return FindWithKey(line, KeyOf(line)); }
    size_t FindWithKey(std::string_view line, const std::string& key) const;
    bool Contains(std::string_view line) const { return Find(line) != npos; }
    // For each line in turn, the first equal line that no earlier line of
    // the batch took, or npos: N equal rows stand for N equal lines.
    std::vector<size_t> FindEach(const std::vector<std::string>& lines) const;

private:
    void BuildIndex();

    const TextComparer* comparer_;
    std::vector<std::string> lines_;
    std::vector<std::string> keys_;  // parallel to lines_
    // Key -> ascending positions.
    std::unordered_map<std::string, std::vector<size_t>> index_;
};

}  // namespace pellaro
