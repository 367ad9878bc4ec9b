// The registry in one line per step: open or create a key, walk its
// subkeys and values, read, write and delete a value. Nothing outside this
// folder calls the Reg...W functions that open, enumerate, write or delete.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/Handles.h"
#include "win32/Wow64.h"

namespace pellaro {

// An existing key, or an empty RegKey when it cannot be opened; `status`
// receives the system's answer when asked for. `access` carries the view
// (NativeView(), KEY_WOW64_32KEY) along with the rights.
RegKey OpenKey(HKEY root, const std::wstring& path, REGSAM access, LONG* status = nullptr);
RegKey OpenKey(HKEY root, const std::string& path, REGSAM access, LONG* status = nullptr);
// The key, made with its missing parents when it does not exist yet.
RegKey CreateKey(HKEY root, const std::string& path, REGSAM access, LONG* status = nullptr);

// The names of an open key's subkeys, in the registry's order.
std::vector<std::wstring> SubkeyNames(HKEY key);

enum class StringValue { kFound, kOtherType, kMissing };
// A REG_SZ value (REG_EXPAND_SZ too when `expandToo`, unexpanded) read
// whole (as ReadRawValue reads), up to its first NUL. `text` is left alone
// unless the value is found.
StringValue ReadStringValue(HKEY key, const std::wstring& name, std::string& text,
                            bool expandToo = false);

// A value by its exact name, of any type as stored: its type and raw
// bytes; false when it cannot be read. These three take any name a value
// can have: one that holds a NUL, which the Reg...W calls would cut short
// and so address another value, goes through the native calls that take a
// counted name.
bool ReadRawValue(HKEY key, const std::wstring& name, DWORD& type, std::string& data);
// The system's answer (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ...).
LONG WriteRawValue(HKEY key, const std::wstring& name, DWORD type, std::string_view data);
LONG DeleteValue(HKEY key, const std::wstring& name);
// A string value written whole with its closing NUL (REG_SZ unless told).
LONG WriteStringValue(HKEY key, const std::wstring& name, std::string_view text,
                      DWORD type = REG_SZ);
LONG WriteDwordValue(HKEY key, const std::wstring& name, DWORD number);

// Every value of an open key in one pass, in the registry's order, with its
// exact name (a NUL inside kept), type and raw data. A value whose data
// outgrows the pass's buffer comes with `whole` false and no data, to be
// read on its own (it may have gone by then). False when the listing
// failed before its end.
using ValueVisitor =
    std::function<void(std::wstring_view name, DWORD type, std::string_view data, bool whole)>;
bool ForEachValue(HKEY key, const ValueVisitor& visit);
// No values and no subkeys.
bool KeyIsEmpty(HKEY key);
// A FILETIME as one number (100 ns since 1601).
inline uint64_t FileTimeNumber(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
// A sign of what an open key holds: its last-write time and its counts of
// values and subkeys, which change whenever a value is set or deleted;
// with `subkeys`, each subkey's name and last-write time too. None when it
// cannot be had, or when a time is later than `settledBefore` (a FILETIME
// number): a second write within the same tick of the system's clock
// would leave such a time as it is.
std::optional<std::string> KeyChangeSign(HKEY key, bool subkeys, uint64_t settledBefore);
// The text of a string value's raw bytes as ReadStringValue gives it: up to
// the first NUL, an odd last byte left out.
std::string StringOfRawData(std::string_view bytes);
// The command a string value stands for: REG_SZ and REG_EXPAND_SZ as
// stored, REG_MULTI_SZ its strings joined by " | " in their order; none
// for another type.
std::optional<std::string> CommandOfRawData(DWORD type, std::string_view bytes);
// A REG_MULTI_SZ value's bytes holding the one string.
std::string MultiStringData(std::string_view text);

// The Uninstall key of the machine's own programs, or of the 32-bit
// programs on 64-bit Windows (`wow6432Node`), with its trailing backslash.
std::string UninstallKeyPath(bool wow6432Node);
// Walks the entries of an Uninstall key, read in the machine's own view:
// `visit` gets each entry's subkey name and the opened entry, `unopened`
// (when given) each entry that cannot be opened. False when the Uninstall
// key itself cannot be opened.
bool ForEachUninstallEntry(HKEY root, bool wow6432Node,
                           const std::function<void(const std::wstring&, HKEY)>& visit,
                           const std::function<void(const std::wstring&)>& unopened = {});

}  // namespace pellaro
