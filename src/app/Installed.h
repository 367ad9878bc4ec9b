// The rule that tells an installed copy from a portable one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellaro {

inline constexpr char kInstalledPrefix[] = "Dunmere Pellaro";

// Whether any uninstall entry's name begins with the prefix, the ASCII
// letters compared without case.
bool AnyNameStartsWith(const std::vector<std::string>& names, std::string_view prefix);

}  // namespace pellaro
