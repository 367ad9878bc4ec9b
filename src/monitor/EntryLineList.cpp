#include "monitor/EntryLineList.h"

namespace pellaro {

void EntryLineList::Add(std::string line) {
    keys_.push_back(comparer_->IdentityKey(line));
    lines_.push_back(std::move(line));
    if (indexValid_) index_[keys_.back()].push_back(lines_.size() - 1);
}

void EntryLineList::DeleteAt(size_t index) {
    if (index >= lines_.size()) return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
    indexValid_ = false;
}

void EntryLineList::Clear() {
    lines_.clear();
    keys_.clear();
    index_.clear();
    indexValid_ = true;
}

void EntryLineList::Assign(std::vector<std::string> lines) {
    Clear();
    lines_.reserve(lines.size());
    keys_.reserve(lines.size());
    for (std::string& line : lines) Add(std::move(line));
}

void EntryLineList::BuildIndex() const {
    index_.clear();
    for (size_t i = 0; i < keys_.size(); ++i) index_[keys_[i]].push_back(i);
    indexValid_ = true;
}

size_t EntryLineList::FindWithKey(std::string_view line, const std::string& key) const {
    if (!indexValid_) BuildIndex();
    const auto found = index_.find(key);
    if (found == index_.end()) return npos;
    for (const size_t position : found->second) {
        if (lines_[position] == line || comparer_->SameText(lines_[position], line)) {
            return position;
        }
    }
    return npos;
}

}  // namespace pellaro
