#include "monitor/EntryLineList.h"

#include <algorithm>

namespace pellaro {

void EntryLineList::Add(std::string line) {
    keys_.push_back(comparer_->IdentityKey(line));
    lines_.push_back(std::move(line));
    index_[keys_.back()].push_back(lines_.size() - 1);
}

void EntryLineList::EraseAt(std::vector<size_t> positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    while (!positions.empty() && positions.back() >= lines_.size()) positions.pop_back();
    if (positions.empty()) return;
    size_t kept = 0;
    size_t next = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (next < positions.size() && positions[next] == i) {
            ++next;
            continue;
        }
        if (kept != i) {
            lines_[kept] = std::move(lines_[i]);
            keys_[kept] = std::move(keys_[i]);
        }
        ++kept;
    }
    lines_.resize(kept);
    keys_.resize(kept);
    BuildIndex();
}

void EntryLineList::Clear() {
    lines_.clear();
    keys_.clear();
    index_.clear();
}

void EntryLineList::Assign(std::vector<std::string> lines) {
    Clear();
    lines_.reserve(lines.size());
    keys_.reserve(lines.size());
    for (std::string& line : lines) Add(std::move(line));
}

void EntryLineList::BuildIndex() {
    index_.clear();
    for (size_t i = 0; i < keys_.size(); ++i) index_[keys_[i]].push_back(i);
}

size_t EntryLineList::FindWithKey(std::string_view line, const std::string& key) const {
    const auto found = index_.find(key);
    if (found == index_.end()) return npos;
    for (const size_t position : found->second) {
        if (lines_[position] == line || comparer_->SameText(lines_[position], line)) {
            return position;
        }
    }
    return npos;
}

std::vector<size_t> EntryLineList::FindEach(const std::vector<std::string>& lines) const {
    std::vector<size_t> found;
    found.reserve(lines.size());
    std::vector<bool> taken(lines_.size(), false);
    // Per key, how many leading candidates are taken: a batch of equal
    // lines walks its candidates once, not once per line.
    std::unordered_map<std::string, size_t> skip;
    for (const std::string& line : lines) {
        const std::string key = KeyOf(line);
        const auto candidates = index_.find(key);
        size_t match = npos;
        if (candidates != index_.end()) {
            const std::vector<size_t>& positions = candidates->second;
            size_t& first = skip[key];
            while (first < positions.size() && taken[positions[first]]) ++first;
            for (size_t i = first; i < positions.size(); ++i) {
                const size_t position = positions[i];
                if (taken[position]) continue;
                if (lines_[position] == line || comparer_->SameText(lines_[position], line)) {
                    match = position;
                    taken[position] = true;
                    break;
                }
            }
        }
        found.push_back(match);
    }
    return found;
}

}  // namespace pellaro
