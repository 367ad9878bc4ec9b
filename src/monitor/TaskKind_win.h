// Scheduled tasks that run a program: every enabled task with an Exec
// action, in every task folder, whatever its triggers. Read from the task
// files of the system's Tasks folder (only files that changed are parsed
// again). Removing one disables it through the Task Scheduler, never deletes
// it; the journal keeps its definition, and restoring enables it again, or
// registers the kept definition again when the task is gone.
#pragma once

#include <map>
#include <string>

#include "monitor/EntryKind_win.h"
#include "monitor/TaskRules.h"

namespace pellaro {

class TaskKind : public EntryKind {
public:
    void Read(const StartupLocation& location, bool wow64, TKLog* log, RecurringProblems* problems,
              std::vector<std::string>& lines) const override;
    WatchTarget Watch(const StartupLocation& location, bool wow64) const override;
    RemovalResult Remove(const StartupLocation& location, const TSuEntry& entry,
                         RemovalRecord record, const JournalFile& journal, TKLog* log,
                         bool wow64) const override;
    RestoreResult Restore(const StartupLocation& location, const RemovalRecord& record,
                          const JournalFile& journal, TKLog* log,
                          const AllowOverwrite& allowOverwrite) const override;

private:
    // A task file as last parsed: kept while its size and time stay.
    struct Parsed {
        uint64_t size = 0;
        uint64_t time = 0;
        std::optional<TaskFacts> facts;
    };
    mutable std::map<std::string, Parsed> parsed_;  // by the task's path
};

// When a task runs, for the status bar: "Runs at logon, daily"; "Runs when
// started" without a trigger; empty when the task cannot be read.
std::string TaskSchedule(const std::string& taskPath);

// "\Folder\Task": a task's path from its file's path below the Tasks folder.
std::string TaskPathOf(const std::string& relativeFile);

}  // namespace pellaro
