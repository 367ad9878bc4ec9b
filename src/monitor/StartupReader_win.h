// Reads the watched locations into entry lines, each through the adapter of
// its kind (EntryKind), and gives what to watch and how Windows starts an
// entry.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "actions/CommandLine.h"
#include "app/U_Log.h"
#include "monitor/RecurringProblems.h"
#include "monitor/PloFct.h"

namespace pellaro {

// What to hand to the shell for an entry: a Startup file itself, with its
// Startup folder looked up now; a registry command with its variables
// expanded, split into the program and its parameters as Windows splits it.
SplitCommandLine EntryLaunch(const TSuEntry& entry);
// The program Windows starts for an unquoted registry command when it is
// not the one the command spells out ("C:\Program Files\Acme.exe" planted
// before "C:\Program Files\Acme Tool\tool.exe"); empty otherwise.
std::string PlantedProgram(const TSuEntry& entry);

// Every string value (REG_SZ and REG_EXPAND_SZ, as stored) of one key, in
// its view, as entry lines.
void ReadRunKey(const std::string& tag, HKEY root, const std::string& keyPath, bool wow64,
                TKLog* log, std::vector<std::string>& lines, RecurringProblems* problems = nullptr);
// Appends tag, TAB, name, TAB, data for each string value of the list, read
// one by one. A value gone since it was listed is skipped with one log line.
void AppendStringValues(const std::string& tag, HKEY key, const std::string& keyText,
                        const std::vector<std::wstring>& names, TKLog* log,
                        std::vector<std::string>& lines);

// A sign of a Startup folder's files as ReadStartupFolder walks them: each
// one's path below it, size, last-write time and attributes. None while a
// time is later than `settledBefore` (a FILETIME number).
std::optional<std::string> StartupFolderSign(const std::string& folderPath, uint64_t settledBefore);
// One Startup folder and its subfolders; entries in a subfolder carry their
// path relative to the Startup folder in their name.
void ReadStartupFolder(const std::string& tag, const std::string& folderPath, TKLog* log,
                       std::vector<std::string>& lines, RecurringProblems* problems = nullptr);
// Both in one walk: the lines, and the sign of the listing they were read
// from (a file changed after it was listed changes the next sign).
std::optional<std::string> ReadSignedStartupFolder(const std::string& tag,
                                                   const std::string& folderPath,
                                                   uint64_t settledBefore, TKLog* log,
                                                   std::vector<std::string>& lines,
                                                   RecurringProblems* problems = nullptr);

}  // namespace pellaro
