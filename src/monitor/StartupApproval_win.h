// Task Manager's approval values in the registry (StartupApproval): read
// for the scan, kept with a removal and put back with its restore.
#pragma once

#include <string>

#include "monitor/StartupApproval.h"
#include "win32/Handles.h"

namespace pellaro {

// The approval key of a place, in the native view; empty when it cannot be
// opened with these rights (or made, with `create`).
RegKey OpenApprovalKey(const ApprovalPlace& place, REGSAM rights, bool wow64, bool create = false);

// The raw bytes of an entry's approval value; empty when it has none.
std::string ReadApproval(const std::string& tag, const std::string& name, bool wow64);
// Puts an approval value back as REG_BINARY; false when it cannot.
bool WriteApproval(const std::string& tag, const std::string& name, const std::string& bytes,
                   bool wow64);

}  // namespace pellaro
