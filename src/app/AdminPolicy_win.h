// Reads an administrator's policy from the registry: both keys, their
// values and their list subkeys, in the machine's own view.
#pragma once

#include <windows.h>

#include "app/AdminPolicy.h"
#include "app/U_Log.h"

namespace pellaro {

// A value of the wrong type, or a list value that is no entry line, is
// left out and logged. A key that is not there sets nothing.
PolicyKey ReadPolicyKey(HKEY root, TKLog* log);
AdminPolicy ReadAdminPolicy(TKLog* log);

}  // namespace pellaro
