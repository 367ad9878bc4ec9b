// Removing one startup entry from its location; every outcome goes to the
// log, nothing to the user.
#pragma once

#include <windows.h>

#include <string>

#include "app/U_Log.h"
#include "monitor/PloFct.h"

namespace pellaro {

// Registry access for deleting a watched value: the 64-bit view on 64-bit
// Windows.
REGSAM RemovalKeyAccess(bool wow64);

// True when the entry is no longer in its place: deleted now, or already
// gone. False (and logged) when it stays: refused, or the delete failed.
bool RemoveEntry(const TSuEntry& entry, TKLog* log, bool wow64);
bool DeleteRunValue(HKEY root, const std::string& keyPath, const std::string& valueName, TKLog* log,
                    bool wow64);

}  // namespace pellaro
