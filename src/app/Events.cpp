/*
 * Maps each GuardEvent to its message id and event type. Every record carries the entry's
 * location, name, command and the detail, in that order.
 */
#include "app/Events.h"

namespace pellaro {

EventRecord EventFor(GuardEvent event, const TSuEntry& entry, const std::string& detail) {
    EventRecord record;
    record.strings = {entry.Location, entry.Name, entry.Command, detail};
    // The type stays information unless a case sets it: black list and policy removals are
    // warnings, and a failure is an error.
    switch (event) {
        case GuardEvent::kNewEntry: record.id = 1000; break;
        case GuardEvent::kRemovedByUser: record.id = 1001; break;
        case GuardEvent::kRemovedByBlackList:
            record.id = 1002;
            record.type = kEventWarning;
            break;
        case GuardEvent::kRestored: record.id = 1003; break;
        case GuardEvent::kRemovedByPolicy:
            record.id = 1004;
            record.type = kEventWarning;
            break;
        case GuardEvent::kAllowedByPolicy: record.id = 1005; break;
        case GuardEvent::kFailed:
            record.id = 2000;
            record.type = kEventError;
            break;
    }
    return record;
}

}  // namespace pellaro
