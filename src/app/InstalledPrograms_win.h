// The system's uninstall entries, and the test that tells an installed copy
// of the program from a portable one.
#pragma once

#include <string>
#include <vector>

#include "app/Installed.h"

namespace pellaro {

struct InstalledProgramList {
    std::vector<std::string> names;   // header lines and display names
    std::vector<std::string> errors;  // "Unable to open ..." lines
};

InstalledProgramList ListInstalledPrograms();
// Whether any listed name begins with the text (ASCII letters without case).
bool IsProgramInstalled(const std::string& prefix);
// Portable mode: no uninstall entry knows this program. Decided anew on
// every call, as the entries may change while the program runs.
bool IsPortableMode();

}  // namespace pellaro
