// Small registry helpers shared by the parts that walk keys.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pellaro {

// The names of an open key's subkeys, in the registry's order.
std::vector<std::wstring> SubkeyNames(HKEY key);

enum class StringValue { kFound, kOtherType, kMissing };
// A REG_SZ value (REG_EXPAND_SZ too when `expandToo`, unexpanded) read
// whole, up to its first NUL; retries when it grows between the size query
// and the read. `text` is left alone unless the value is found.
StringValue ReadStringValue(HKEY key, const std::wstring& name, std::string& text,
                            bool expandToo = false);

}  // namespace pellaro
