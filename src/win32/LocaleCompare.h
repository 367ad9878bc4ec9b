// The user's locale decides which texts are equal without regard to case.
#pragma once

#include "ui/C_TextStorage.h"

namespace pellaro {

class LocaleTextComparer : public TextComparer {
public:
    bool SameText(std::string_view a, std::string_view b) const override;
};

}  // namespace pellaro
