// Which texts are equal without regard to case: Windows' own case table
// decides, so the portable core asks through this interface.
#pragma once

#include <string>
#include <string_view>

namespace pellaro {

class TextComparer {
public:
    virtual ~TextComparer() = default;
    virtual bool SameText(std::string_view a, std::string_view b) const = 0;
    // A key with which equal texts always agree: SameText(a, b) implies
    // IdentityKey(a) == IdentityKey(b). Indexes use it to find candidates;
    // SameText has the last word.
    virtual std::string IdentityKey(std::string_view text) const = 0;
};

// Folds the ASCII letters only; for tests and for texts that are ASCII by
// construction.
class AsciiTextComparer : public TextComparer {
public:
    bool SameText(std::string_view a, std::string_view b) const override;
    std::string IdentityKey(std::string_view text) const override;
};

}  // namespace pellaro
