// Each kind of startup entry is one adapter: how a location of that kind is
// read, what is watched, what "remove" means (delete the value, write
// Windows' default back, move the file aside) and how a removal is put
// back. A location row names its kind (LocationKind); a new kind is one
// adapter and its rows, with no change to the scan or the window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actions/JournalFile_win.h"
#include "app/U_Log.h"
#include "monitor/ChangeWatcher_win.h"
#include "monitor/PloFct.h"
#include "monitor/RecurringProblems.h"

namespace pellaro {

using AllowOverwrite = std::function<bool(const RemovalRecord&)>;

class EntryKind {
public:
    virtual ~EntryKind() = default;
    // Appends the location's entry lines; what cannot be read is logged once
    // per appearance (`problems`).
    virtual void Read(const StartupLocation& location, bool wow64, TKLog* log,
                      RecurringProblems* problems, std::vector<std::string>& lines) const = 0;
    // Where a change of the location shows.
    virtual WatchTarget Watch(const StartupLocation& location, bool wow64) const = 0;
    // A cheap sign of what the location holds: while it stays the same, so
    // do the lines Read gives. None: read it every time (the kind may keep
    // its own cache). `settledBefore`: a FILETIME number; a change later
    // than it is too recent for a time to tell, and gives none.
    virtual std::optional<std::string> Sign(const StartupLocation& /*location*/, bool /*wow64*/,
                                            uint64_t /*settledBefore*/) const {
        return std::nullopt;
    }
    // Read and Sign at once, the sign taken no later than the read, so that
    // a change after it shows in the next sign. A kind that walks its
    // location for both does it once.
    virtual std::optional<std::string> ReadSigned(const StartupLocation& location, bool wow64,
                                                  uint64_t settledBefore, TKLog* log,
                                                  RecurringProblems* problems,
                                                  std::vector<std::string>& lines) const {
        std::optional<std::string> sign = Sign(location, wow64, settledBefore);
        Read(location, wow64, log, problems, lines);
        return sign;
    }
    // What the kind keeps between reads (caches, looked-up paths) goes: its
    // next read is a full one, as after a start.
    virtual void ForgetKept() const {}
    // Takes the entry away, its record in the journal first. `record`
    // holds the entry and the time; the adapter adds what restores it.
    virtual RemovalResult Remove(const StartupLocation& location, const TSuEntry& entry,
                                 RemovalRecord record, const JournalFile& journal, TKLog* log,
                                 bool wow64) const = 0;
    // Puts a checked record back where removal took it from.
    virtual RestoreResult Restore(const StartupLocation& location, const RemovalRecord& record,
                                  const JournalFile& journal, TKLog* log,
                                  const AllowOverwrite& allowOverwrite) const = 0;
};

}  // namespace pellaro
