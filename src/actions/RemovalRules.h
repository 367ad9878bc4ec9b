// What a removal may touch: a Startup-folder entry names a file inside its
// folder, never one outside it.
#pragma once

#include <string_view>

namespace pellaro {

// A name relative to its Startup folder: not empty, no drive, no leading
// backslash, no ":" (which also rules out alternate streams), no control
// character, no ".." part.
bool IsSafeStartupName(std::string_view name);

}  // namespace pellaro
