// The rule that tells an installed copy from a portable one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/AppInfo.h"

namespace pellaro {

// Whether any uninstall entry's name begins with the prefix, the ASCII
// letters compared without case.
bool AnyNameStartsWith(const std::vector<std::string>& names, std::string_view prefix);

}  // namespace pellaro
