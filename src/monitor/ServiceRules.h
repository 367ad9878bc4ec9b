// What makes a service an entry, and what its removal keeps: pure rules over
// the values of its key under HKLM\SYSTEM\CurrentControlSet\Services.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellaro {

// The start types of a service's "Start" value.
inline constexpr uint32_t kBootStart = 0;
inline constexpr uint32_t kSystemStart = 1;
inline constexpr uint32_t kAutoStart = 2;
inline constexpr uint32_t kDemandStart = 3;
inline constexpr uint32_t kDisabledStart = 4;

struct ServiceFacts {
    std::string name;  // the service's key name
    uint32_t start = kDemandStart;
    bool delayed = false;    // "DelayedAutostart" = 1
    uint32_t type = 0;       // "Type": 1 and 2 are drivers
    std::string imagePath;   // as stored, variables unexpanded
    std::string serviceDll;  // "Parameters\ServiceDll", as stored
};

// A service or driver that starts by itself: boot, system or automatic
// (delayed or not).
bool StartsByItself(uint32_t start);

// The entry's command: the image path, and for a service in a shared
// process the DLL it loads, which is what really runs:
// "C:\Windows\system32\svchost.exe -k netsvcs | ServiceDll: C:\x.dll". A
// driver without an image path is the one Windows loads by default,
// "System32\drivers\<name>.sys".
std::string ServiceCommand(const ServiceFacts& facts);

// A valid service key name: not empty, no backslash or slash, no control
// character, at most 256 characters.
bool IsServiceName(std::string_view name);

// What a removal keeps of a service and restore puts back: its start type,
// "0", "1", "2" or "2 delayed".
std::string StartTypeText(uint32_t start, bool delayed);
struct StartType {
    uint32_t start = kAutoStart;
    bool delayed = false;
};
// None for any text StartTypeText cannot give.
std::optional<StartType> ParseStartType(std::string_view text);

}  // namespace pellaro
