// Scheduled tasks that run a program: every enabled task with an Exec
// action, in every task folder, whatever its triggers (TaskReader).
// Removing one disables it through the Task Scheduler, never deletes it;
// the journal keeps its definition, and restoring enables it again, or
// registers the kept definition again when the task is gone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "monitor/EntryKind_win.h"
#include "monitor/TaskReader_win.h"

namespace pellaro {

// "Run now" of a task: the Task Scheduler runs it, every action in the
// task's own account, as Windows does; its command run as one program would
// be something else. Where the scheduler cannot run tasks (Wine), each of
// its programs is started in its order instead. False, logged, when
// neither can be done.
bool RunTaskNow(const std::string& path, TKLog* log);

class TaskKind : public EntryKind {
public:
    void Read(const StartupLocation& location, bool wow64, TKLog* log, RecurringProblems* problems,
              std::vector<std::string>& lines) const override;
    WatchTarget Watch(const StartupLocation& location, bool wow64) const override;
    void ForgetKept() const override;
    RemovalResult Remove(const StartupLocation& location, const TSuEntry& entry,
                         RemovalRecord record, const JournalFile& journal, TKLog* log,
                         bool wow64) const override;
    RestoreResult Restore(const StartupLocation& location, const RemovalRecord& record,
                          const JournalFile& journal, TKLog* log,
                          const AllowOverwrite& allowOverwrite) const override;

private:
    mutable TaskReader reader_;
    // The lines of the last full read, kept while the change watcher's
    // count of changes in the task folders stays.
    mutable std::vector<std::string> cached_;
    std::shared_ptr<ChangeCount> changes_ = std::make_shared<ChangeCount>();
    mutable unsigned seenChanges_ = 0;
    mutable std::optional<std::string> filesSign_;  // TaskFilesSign at the last full read
    mutable bool stale_ = true;                     // changed by this adapter
};

// When a task runs, for the status bar: "Runs at logon, daily"; "Runs when
// started" without a trigger; empty when the task cannot be read.
std::string TaskSchedule(const std::string& taskPath);

}  // namespace pellaro
