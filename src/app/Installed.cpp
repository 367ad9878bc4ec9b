/*
 * Returns true at the first name StartsText matches; an empty list gives false.
 */
#include "app/Installed.h"

#include "app/U_ZaltUtils.h"

namespace pellaro {

bool AnyNameStartsWith(const std::vector<std::string>& names, std::string_view prefix) {
    for (const std::string& name : names) {
        if (StartsText(name, prefix)) return true;
    }
    return false;
}

}  // namespace pellaro
