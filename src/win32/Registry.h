// Small registry helpers shared by the parts that walk keys.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pellaro {

// The names of an open key's subkeys, in the registry's order.
std::vector<std::wstring> SubkeyNames(HKEY key);

}  // namespace pellaro
