/*
 * Runs a removal or a restore for one entry and leaves the work itself to the entry kind's own
 * Remove or Restore, chosen through KindOf on the location. RemoveEntry fills a record with the
 * time, reason, tag, name, command, kind and approval value before that call. RestoreRecord checks
 * the record first, writes the approval value back only after a successful restore, and then
 * forgets the record.
 */
#include "actions/Removal_win.h"

#include <algorithm>
#include <cstdio>

#include "actions/FileUtils_win.h"
#include "app/U_ZaltUtils.h"
#include "monitor/EntryKinds_win.h"
#include "monitor/StartupApproval_win.h"
#include "win32/FileIo.h"
#include "win32/FolderWalk.h"
#include "win32/WideText.h"
#include "win32/Wow64.h"

namespace pellaro {

namespace {

// Local time in the record's "YYYY-MM-DD hh:mm:ss" form; the 19 characters fit the buffer.
std::string NowText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
}

}  // namespace

RemovalResult RemoveEntry(const TSuEntry& entry, RemovalReason reason, const JournalFile& journal,
                          TKLog* log, bool wow64) {
    LogAdd(log, "Removing : " + EntryToLine(entry), kLogInfo);
    const StartupLocation* location = FindLocation(entry.Location);  // exact tag
    // An unknown tag is kept, and only the "Removing" line above shows it in the log.
    if (!location) return RemovalResult::kKept;
    RemovalRecord record;
    record.time = NowText();
    record.reason = reason;
    record.location = entry.Location;
    record.name = entry.Name;
    record.command = entry.Command;
    record.kind = KindName(location->kind);
    record.approval = ReadApproval(entry.Location, entry.Name, wow64);
    return KindOf(*location).Remove(*location, entry, std::move(record), journal, log, wow64);
}

RestoreResult RestoreRecord(const RemovalRecord& record, const JournalFile& journal, TKLog* log,
                            const std::function<bool(const RemovalRecord&)>& allowOverwrite) {
    if (const std::string fault = RecordFault(record); !fault.empty()) {
        LogAdd(log, "Removal journal : damaged record not restored (" + fault + ")", kLogError);
        return RestoreResult::kFailed;
    }
    // Cannot be null here, because RecordFault returns empty only for a known location tag.
    const StartupLocation& location = *FindLocation(record.location);
    const RestoreResult result =
        KindOf(location).Restore(location, record, journal, log, allowOverwrite);
    // Task Manager's switch of the entry comes back with it.
    if (result == RestoreResult::kRestored && !record.approval.empty() &&
        !WriteApproval(record.location, record.name, record.approval, IsWow64())) {
        LogAdd(log, "Unable to restore Task Manager's state of " + EntryToLine(RecordEntry(record)),
               kLogInfo);
    }
    // A moved file is back in its place: forgetting deletes nothing.
    if (result == RestoreResult::kRestored) journal.Forget({record}, log);
    return result;
}

}  // namespace pellaro
