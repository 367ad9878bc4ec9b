// The user's locale decides which texts are equal without regard to case.
#pragma once

#include "app/TextComparer.h"

namespace pellaro {

class LocaleTextComparer : public TextComparer {
public:
    bool SameText(std::string_view a, std::string_view b) const override;
    // The locale's sort key without case: what CompareString compares.
    std::string IdentityKey(std::string_view text) const override;
};

}  // namespace pellaro
