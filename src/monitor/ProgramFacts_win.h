// Reads what Windows can say about a program file: its version resource and
// its Authenticode signature (embedded, or through the system's catalogs),
// verified offline. Slow for large files: called off the window's thread.
#pragma once

#include "monitor/ProgramFacts.h"

namespace pellaro {

// Redirection is off around every read: a path into System32 is the
// 64-bit one, as Windows runs it.
ProgramFacts ReadProgramFacts(const std::string& path);

}  // namespace pellaro
