// What the guard reports to the Windows event log, for the collectors of
// many PCs: one event per detection, removal (and why), restore and policy
// action, with the entry's location, name and command as separate strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/PloFct.h"

namespace pellaro {

enum class GuardEvent {
    kNewEntry,
    kRemovedByUser,
    kRemovedByBlackList,
    kRestored,
    kRemovedByPolicy,
    kAllowedByPolicy,
    kFailed,
};

// The event log's types.
inline constexpr uint16_t kEventError = 1;
inline constexpr uint16_t kEventWarning = 2;
inline constexpr uint16_t kEventInformation = 4;

struct EventRecord {
    uint32_t id = 0;  // as in the program's message table (res/PellaroEvents.mc)
    uint16_t type = kEventInformation;
    // %1 location, %2 name, %3 command, %4 the detail (a failure's reason).
    std::vector<std::string> strings;
    bool operator==(const EventRecord&) const = default;
};

EventRecord EventFor(GuardEvent event, const TSuEntry& entry, const std::string& detail = "");

// Where the guard's events go (the event log on Windows).
class GuardEventSink {
public:
    virtual ~GuardEventSink() = default;
    virtual void Report(const EventRecord& record) = 0;
};

}  // namespace pellaro
