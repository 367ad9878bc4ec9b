#include "monitor/TaskKind_win.h"

#include "app/U_ZaltUtils_win.h"
#include "monitor/StartupReader_win.h"
#include "monitor/TaskService_win.h"
#include "monitor/TaskXml_win.h"
#include "actions/FileUtils_win.h"
#include "win32/FolderWalk.h"
#include "win32/Handles.h"
#include "win32/Wow64.h"
#include "win32/SystemError.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// Every task file's path, size and last-write time, in one text; none when
// any task folder cannot be listed to its end. A user without
// administrator rights may not list the Tasks folder at all, though the
// Task Scheduler shows them tasks (and takes theirs): an empty listing
// would then be a sign that never changes.
std::optional<std::string> TaskFilesSign() {
    FsRedirectionOff redirectionOff;
    if (!WideDirectoryExists(TasksFolder())) return std::nullopt;
    std::string sign;
    const bool listed = WalkFolder(TasksFolder(), true, [&](const FolderEntry& file) {
        sign += file.relative + '\t' + std::to_string(file.data.nFileSizeLow) + '\t' +
                std::to_string(file.data.ftLastWriteTime.dwLowDateTime) + '\t' +
                std::to_string(file.data.ftLastWriteTime.dwHighDateTime) + '\n';
        return true;
    });
    if (!listed) return std::nullopt;
    return sign;
}

RemovalResult Refused(const std::string& path, HRESULT result, TKLog* log) {
    if (result == E_ACCESSDENIED) {
        LogAdd(log, "Administrator rights needed to disable the task : " + path, kLogInfo);
        return RemovalResult::kNeedsAdministrator;
    }
    LogAdd(log, Win32Error("Unable to disable the task " + path, static_cast<DWORD>(result)).what(),
           kLogInfo);
    return RemovalResult::kKept;
}

}  // namespace

bool RunTaskNow(const std::string& path, TKLog* log) {
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> task;
    HRESULT result = IsTaskPath(path) ? TaskService().Find(path, folder, task) : E_INVALIDARG;
    if (SUCCEEDED(result)) {
        VARIANT none;
        VariantInit(&none);
        ComPtr<IRunningTask> running;
        result = task->Run(none, running.put());
    }
    if (SUCCEEDED(result)) return true;
    if (result == E_NOTIMPL) {
        const std::optional<TaskDefinition> definition = TaskService().Definition(path);
        if (definition && !definition->facts.actions.empty()) {
            bool started = true;
            for (const TaskExec& exec : definition->facts.actions) {
                started =
                    ShellRun(ExpandVariables(exec.command), ExpandVariables(exec.arguments)) &&
                    started;
            }
            return started;
        }
    }
    LogAdd(log, Win32Error("Unable to run the task " + path, static_cast<DWORD>(result)).what(),
           kLogInfo);
    return false;
}

std::string TaskSchedule(const std::string& taskPath) {
    if (!IsTaskPath(taskPath)) return {};
    // The file alone where it holds the definition: no connection to the
    // scheduler at each selection.
    const std::optional<std::wstring> text = TaskFileText(taskPath);
    std::optional<TaskFacts> facts = text ? ParseTaskXml(*text) : std::nullopt;
    if (!facts) {
        if (std::optional<TaskDefinition> definition = TaskService().Definition(taskPath)) {
            facts = std::move(definition->facts);
        }
    }
    if (!facts) return {};
    if (facts->triggers.empty()) return "Runs when started";
    std::string schedule = "Runs ";
    for (size_t i = 0; i < facts->triggers.size(); ++i) {
        schedule += (i ? ", " : "") + facts->triggers[i];
    }
    return schedule;
}

// The tasks are read again only after a change: the change watcher watches
// every task folder and counts what it sees. Without it, the task files'
// names, sizes and times tell; where they cannot be listed either (or after
// this adapter's own change), every read is a full one.
void TaskKind::Read(const StartupLocation& location, bool, TKLog* log, RecurringProblems* problems,
                    std::vector<std::string>& lines) const {
    const unsigned changes = changes_->changes;
    const bool watched = changes_->watched && changes == seenChanges_;
    std::optional<std::string> files = watched ? filesSign_ : TaskFilesSign();
    if (!stale_ && (watched || (files && files == filesSign_))) {
        // The changes counted so far touched no task file: the next poll
        // trusts the watch again instead of listing the files at every poll.
        seenChanges_ = changes;
        lines.insert(lines.end(), cached_.begin(), cached_.end());
        return;
    }
    seenChanges_ = changes;
    filesSign_ = std::move(files);
    stale_ = false;
    cached_.clear();
    for (const ReadTask& task : reader_.ReadAll(log, problems)) {
        if (IsTaskEntry(task.facts)) {
            cached_.push_back(
                EntryToLine({location.tag, task.path, TaskCommand(task.facts.actions)}));
        }
    }
    lines.insert(lines.end(), cached_.begin(), cached_.end());
}

void TaskKind::ForgetKept() const {
    stale_ = true;
    reader_ = TaskReader();
}

// Every task folder, watched as one tree (FolderTreeWatch: under Wine,
// each folder with a watch of its own). From a 32-bit process on
// 64-bit Windows the watcher's thread, which keeps redirection on, reaches
// the Tasks folder as Sysnative.
WatchTarget TaskKind::Watch(const StartupLocation& location, bool wow64) const {
    WatchTarget target;
    target.tag = location.tag;
    std::string folder = TasksFolder();
    if (wow64) {
        wchar_t windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        folder = Narrow(windows) + "\\Sysnative\\Tasks";
    }
    target.folder = Widen(folder);
    target.treeWatch = true;
    target.count = changes_;
    return target;
}

// Remove means disable: the definition as it is read goes into the journal
// first, then the Task Scheduler switches the task off, and both the
// scheduler and a read of the definition must then say so.
RemovalResult TaskKind::Remove(const StartupLocation&, const TSuEntry& entry, RemovalRecord record,
                               const JournalFile& journal, TKLog* log, bool) const {
    if (!IsTaskPath(entry.Name)) {
        LogAdd(log, "Refused to change what is not a task : " + entry.Name, kLogInfo);
        return RemovalResult::kKept;
    }
    const TaskService scheduler;
    const std::optional<TaskDefinition> definition = scheduler.Definition(entry.Name);
    if (!definition || !IsTaskEntry(definition->facts)) {
        LogAdd(log, "Task not found, or not enabled : " + entry.Name, kLogInfo);
        return RemovalResult::kGone;
    }
    if (TaskCommand(definition->facts.actions) != entry.Command) {
        LogAdd(log, "Changed since it was listed, not removed : " + EntryToLine(entry), kLogInfo);
        return RemovalResult::kKept;
    }
    // The definition without its byte-order mark: what registering it again
    // takes.
    const std::wstring& text = definition->text;
    record.data = Narrow(text.starts_with(L'\xFEFF') ? text.substr(1) : text);
    stale_ = true;
    const auto recorded = SaveRecordFirst(journal, std::move(record), entry, log);
    if (!recorded) return RemovalResult::kNotJournaled;
    if (const HRESULT result = scheduler.SetEnabled(entry.Name, false); FAILED(result)) {
        recorded->RemovalFailed();
        return Refused(entry.Name, result, log);
    }
    LogAdd(log, "Task disabled : " + entry.Name, kLogInfo);
    recorded->RemovalDone();
    return RemovalResult::kRemoved;
}

// Restore enables the task again; a task that is gone is registered again
// from the definition the journal kept.
RestoreResult TaskKind::Restore(const StartupLocation&, const RemovalRecord& record,
                                const JournalFile&, TKLog* log, const AllowOverwrite&) const {
    // The kept definition must run what the record says: the user restores
    // the command the list showed, nothing else.
    const std::optional<TaskFacts> kept = ParseTaskXml(Widen(record.data));
    if (!kept || TaskCommand(kept->actions) != record.command) {
        LogAdd(log,
               "Removal journal : a task whose definition is not its command, not restored : " +
                   record.name,
               kLogError);
        return RestoreResult::kFailed;
    }
    const TaskService scheduler;
    LogAdd(log, "Restoring : " + EntryToLine(RecordEntry(record)), kLogInfo);
    stale_ = true;
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> task;
    HRESULT result = scheduler.Find(record.name, folder, task);
    if (SUCCEEDED(result)) {
        result = scheduler.SetEnabled(record.name, true);
    } else if (folder) {
        VARIANT empty;
        VariantInit(&empty);
        ComPtr<IRegisteredTask> registered;
        result = folder->RegisterTask(Bstr(TaskName(record.name)).get(),
                                      Bstr(Widen(record.data)).get(), TASK_CREATE, empty, empty,
                                      TASK_LOGON_NONE, empty, registered.put());
    }
    if (FAILED(result)) {
        LogAdd(log,
               Win32Error("Unable to restore the task " + record.name, static_cast<DWORD>(result))
                   .what(),
               kLogInfo);
        return RestoreResult::kFailed;
    }
    return RestoreResult::kRestored;
}

}  // namespace pellaro
