// Every watched location at once, each through the adapter of its kind:
// what a scan reads, and what the change watcher watches.
#pragma once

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

// Every location of this system as a target of change notifications, in
// the view and folder its reading uses, then Task Manager's approval keys.
std::vector<WatchTarget> StartupWatchTargets(bool wow64);

}  // namespace pellaro
