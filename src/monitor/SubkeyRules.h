// The entries that are a value in a subkey of a row's key (RunOnceEx's
// lines, Active Setup's stub paths, debuggers, Winlogon's notification
// packages): their names, and what a removal keeps to put them back. Pure
// rules; the registry is read by the adapter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/PloFct.h"

namespace pellaro {

struct KeptValue {
    std::string name;
    uint32_t type = 0;
    std::string data;  // raw bytes

    bool operator==(const KeptValue&) const = default;
};

// A subkey's values as a removal keeps them: the removed value, or every
// value of a subkey removed whole.
struct KeptSubkey {
    std::string path;  // below the row's key: "Name", or "0001\Depend"
    std::vector<KeptValue> values;

    bool operator==(const KeptSubkey&) const = default;
};

// Length-prefixed fields, so that any byte of a name or data survives.
std::string KeptSubkeyText(const KeptSubkey& kept);
// None for text that is not exactly one kept subkey.
std::optional<KeptSubkey> ParseKeptSubkey(std::string_view text);

// The subkey paths a row lists: one key name, and for a row that reads
// every value (RunOnceEx) also "<name>\Depend". No empty, "." or ".." part.
bool IsListedSubkeyPath(const StartupLocation& location, std::string_view path);

// The entry's name: the subkey path, then "\" and the value's name for a
// row that reads every value; with the subkey's display name in
// parentheses after it where the row is named by it and there is one.
std::string SubkeyEntryName(const StartupLocation& location, std::string_view path,
                            std::string_view valueName, std::string_view displayName);

// Why a kept subkey cannot be put back by this row ("" when it can): the
// path is not one the row lists, or it holds no value the row lists.
std::string KeptSubkeyFault(const StartupLocation& location, const KeptSubkey& kept);

}  // namespace pellaro
