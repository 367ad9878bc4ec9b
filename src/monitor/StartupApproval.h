// Task Manager's "disabled": Windows does not start a Run value or a
// Startup file whose value of the same name under
// ...\CurrentVersion\Explorer\StartupApproved\Run, Run32 or StartupFolder
// (HKCU and HKLM) says so. Such an entry is listed, marked, and judged only
// when it is switched back on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/PloFct.h"

namespace pellaro {

struct ApprovalPlace {
    RegistryRoot root;
    const char* keyPath;
};

// Where Task Manager keeps the state of a location's entries; none for a
// location it does not manage.
std::optional<ApprovalPlace> ApprovalPlaceOf(std::string_view tag);

// A REG_BINARY value of 12 bytes: a flags DWORD (2 or 6 when enabled, 3 or
// 7 when disabled: its lowest bit), then the FILETIME of the change (zero
// while enabled). Only a binary value with that bit set says disabled;
// anything else, or no value, leaves the entry enabled.
bool SaysDisabled(uint32_t type, std::string_view bytes);

// An entry line marked as disabled: the scan keeps it out of the snapshot
// (Windows does not start it) and the list shows it marked.
inline constexpr char kDisabledMark[] =
    "\t\x1B"
    "disabled";
bool IsDisabledLine(std::string_view line);
std::string EnabledLineOf(std::string_view disabledLine);

}  // namespace pellaro
