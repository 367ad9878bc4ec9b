// Reads the watched locations into entry lines, each through the adapter of
// its kind (EntryKind), and gives what to watch and how Windows starts an
// entry.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "actions/CommandLine.h"
#include "app/U_Log.h"
#include "monitor/ChangeWatcher_win.h"
#include "monitor/PloFct.h"

namespace pellaro {

// What a scan cannot read (a key that cannot be opened, a shortcut that
// cannot be loaded) is logged once per appearance, not at every scan: a
// missing RunOnce key every 2000 ms would push the log's history out within
// hours. A problem that a scan no longer meets is forgotten, so it is logged
// again when it comes back.
class RecurringProblems {
public:
    // True when the previous scan did not meet this problem.
    bool IsNew(const std::string& problem);
    // Ends a scan: what it did not meet is forgotten.
    void EndScan();

private:
    std::set<std::string> previous_;
    std::set<std::string> current_;
};

// Logs the problem unless the previous scan met it too (or with no
// `problems`, always).
void LogProblem(TKLog* log, RecurringProblems* problems, const std::string& text);

// Every location in table order; the two "HKLM64" keys only on 64-bit
// Windows. Each location's text is logged (Verbose) before it is read.
std::vector<std::string> ReadStartupLocations(TKLog* log, bool wow64,
                                              RecurringProblems* problems = nullptr);

// Every location of this system as a target of change notifications, in
// the view and folder its reading uses.
std::vector<WatchTarget> StartupWatchTargets(bool wow64);

// What to hand to the shell for an entry: a Startup file itself, with the
// two Startup folders looked up now; a registry command with its variables
// expanded, split into the program and its parameters as Windows splits it.
SplitCommandLine EntryLaunch(const TSuEntry& entry);
// The program Windows starts for an unquoted registry command when it is
// not the one the command spells out ("C:\Program Files\Acme.exe" planted
// before "C:\Program Files\Acme Tool\tool.exe"); empty otherwise.
std::string PlantedProgram(const TSuEntry& entry);

void ReadRunKey(const std::string& tag, HKEY root, const std::string& keyPath, bool wow64,
                TKLog* log, std::vector<std::string>& lines, RecurringProblems* problems = nullptr);
// Appends tag, TAB, name, TAB, data for each REG_SZ value of the list, read
// one by one. A value gone since it was listed is skipped with one log line.
void AppendStringValues(const std::string& tag, HKEY key, const std::string& keyText,
                        const std::vector<std::wstring>& names, TKLog* log,
                        std::vector<std::string>& lines);

// One Startup folder and its subfolders; entries in a subfolder carry their
// path relative to the Startup folder in their name.
void ReadStartupFolder(const std::string& tag, const std::string& folderPath, TKLog* log,
                       std::vector<std::string>& lines, RecurringProblems* problems = nullptr);

}  // namespace pellaro
