#include "ui/C_TextStorage.h"

namespace pellaro {

void TTextStorage::Load(std::vector<std::string> items) {
    keys_ = items;
    items_ = std::move(items);
}

std::string TTextStorage::Lookup(std::string_view key) const {
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (!comparer_.SameText(keys_[i], key)) continue;
        // A translation shorter than the keys has no text for this line.
        if (i >= items_.size() || items_[i] == "unused") return std::string(key);
        return items_[i];
    }
    return std::string(key);
}

}  // namespace pellaro
