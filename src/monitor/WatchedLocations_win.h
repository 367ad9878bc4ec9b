// Every watched location at once, each through the adapter of its kind:
// what a scan reads, and what the change watcher watches.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "app/U_Log.h"
#include "monitor/ChangeWatcher_win.h"
#include "monitor/RecurringProblems.h"

namespace pellaro {

// Every location in table order, the rows marked 64-bit only on 64-bit
// Windows alone. Each location's text is logged (Verbose) before it is read.
// A line Task Manager has disabled ends with kDisabledMark.
std::vector<std::string> ReadStartupLocations(TKLog* log, bool wow64,
                                              RecurringProblems* problems = nullptr);

// The scan's reading, which keeps what it read: a location is read again
// only when its sign (EntryKind::Sign, with Task Manager's approval key and
// a twin's sign where its lines depend on them) differs from the last
// read's; else its lines are those of the last read. A location without a
// sign is read every time.
class LocationReader {
public:
    // `settledBefore` gives the FILETIME number before which a change is
    // old enough for its time to tell (by default: four seconds ago).
    explicit LocationReader(std::function<uint64_t()> settledBefore = nullptr);
    std::vector<std::string> Read(TKLog* log, bool wow64, RecurringProblems* problems = nullptr);
    // The same, but none when every location gives exactly what it gave at
    // the last call: the scan has nothing to look at, and nothing is copied.
    // With `notifiedOnly` (a scan for a change notification), a location
    // whose sign was kept is taken as it was without asking its sign: only
    // what a notification named (ForgetWatched), and what has no sign, is
    // read. The poll asks every sign.
    std::optional<std::vector<std::string>> ReadIfChanged(TKLog* log, bool wow64,
                                                          RecurringProblems* problems = nullptr,
                                                          bool notifiedOnly = false);
    // The last pass asked every location's sign (not a notification's).
    bool LastPassAskedAll() const { return askedAll_; }
    // The Startup folders moved: what each location watches is found anew.
    void FoldersMoved() { watched_.clear(); }
    // The tags of the locations the last Read read (for the tests and
    // benchmarks).
    const std::vector<std::string>& LastRead() const { return read_; }
    // A change notification came for this target: the locations it watches
    // are read at the next Read whatever their signs say (a program could
    // set a key's time back, or swap a file for one of the same size and
    // time).
    void ForgetWatched(const WatchTarget& target, bool wow64);

private:
    // Every location's lines as its last read gave them, in table order.
    std::vector<std::string> Lines(bool wow64) const;

    struct Kept {
        std::optional<std::string> sign;  // none: read every time
        std::vector<std::string> lines;   // as the last read gave them
    };
    std::function<uint64_t()> settledBefore_;
    std::map<std::string, Kept> kept_;  // by tag
    std::vector<std::string> read_;
    std::vector<std::pair<std::string, WatchTarget>> watched_;  // by ForgetWatched
    bool passed_ = false;
    bool passWow64_ = false;
    bool askedAll_ = false;
};

// Every location of this system as a target of change notifications, in
// the view and folder its reading uses, then Task Manager's approval keys.
std::vector<WatchTarget> StartupWatchTargets(bool wow64);

}  // namespace pellaro
