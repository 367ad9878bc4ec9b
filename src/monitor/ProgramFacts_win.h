// Reads what Windows can say about a program file: its version resource and
// its Authenticode signature (embedded, or through the system's catalogs),
// verified offline. Slow for large files: called off the window's thread.
#pragma once

#include <string>

#include "monitor/ProgramFacts.h"
#include "win32/Handles.h"

namespace pellaro {

// A program file opened for a check, shared for reading, writing and
// deletion: a check never stops the user or an installer from replacing or
// deleting the file (the system's own opening shares reading only).
FileHandle OpenProgramFile(const std::wstring& path);

// Redirection is off around every read: a path into System32 is the
// 64-bit one, as Windows runs it.
ProgramFacts ReadProgramFacts(const std::string& path);

}  // namespace pellaro
