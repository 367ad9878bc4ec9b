#include "actions/RemovalRules.h"

#include "app/U_ZaltUtils.h"

namespace pellaro {

bool IsSafeStartupName(std::string_view name) {
    if (name.empty() || name.front() == '\\' || name.front() == '/') return false;
    if (name.find(':') != std::string_view::npos) return false;
    // No control character (a NUL would end the name early at the system's
    // call, and Windows allows none in file names).
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    const int parts = FieldCount(name, "\\/");
    for (int i = 0; i < parts; ++i) {
        const std::string part = TrimBlanks(GetField(name, i, "\\/"));
        // Windows drops trailing dots and blanks: ". ." is "..".
        if (!part.empty() && part.find_first_not_of(". ") == std::string::npos) return false;
    }
    return true;
}

}  // namespace pellaro
