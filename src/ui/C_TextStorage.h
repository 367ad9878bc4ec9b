// The translatable texts of a form, handed out by the wording stored with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/U_ZaltUtils.h"

namespace pellaro {

class TTextStorage {
public:
    explicit TTextStorage(const TextComparer& comparer) : comparer_(comparer) {}

    // The texts as stored with the form; they become the look-up keys too.
    void Load(std::vector<std::string> items);
    // A translation at run time: the keys stay as loaded.
    void SetItems(std::vector<std::string> items) { items_ = std::move(items); }
    const std::vector<std::string>& Items() const { return items_; }

    // The text stored for the key; the key itself when it is not stored or
    // its line is marked "unused".
    std::string Lookup(std::string_view key) const;

private:
    const TextComparer& comparer_;
    std::vector<std::string> items_;
    std::vector<std::string> keys_;
};

}  // namespace pellaro
