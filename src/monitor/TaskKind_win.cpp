#include "monitor/TaskKind_win.h"

#include <taskschd.h>

#include <cstring>

#include "actions/FileUtils_win.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/StartupReader_win.h"
#include "monitor/TaskXml_win.h"
#include "win32/FileIo.h"
#include "win32/FolderWalk.h"
#include "win32/Handles.h"
#include "win32/SystemError.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// The system's Tasks folder as this process reads it: redirection is off
// around every read, so System32 is the 64-bit one.
std::string TasksFolder() { return SystemFolder() + "\\Tasks"; }

// A task file's text: UTF-16LE, with or without a byte-order mark.
std::optional<std::wstring> TaskFileText(const std::string& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes, 1 << 20) || bytes.size() % 2 != 0) return std::nullopt;
    std::wstring text(bytes.size() / 2, L'\0');
    std::memcpy(text.data(), bytes.data(), bytes.size());
    return text;
}

uint64_t TimeOf(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The Task Scheduler, connected; empty with the reason when it cannot be.
struct Scheduler {
    ComPtr<ITaskService> service;
    HRESULT status = E_FAIL;

    Scheduler() {
        status = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ITaskService, service.out());
        if (FAILED(status)) return;
        VARIANT empty;
        VariantInit(&empty);
        status = service->Connect(empty, empty, empty, empty);
    }

    // The task at "\Folder\Name", and its folder.
    HRESULT Find(const std::string& path, ComPtr<ITaskFolder>& folder,
                 ComPtr<IRegisteredTask>& task) const {
        if (FAILED(status)) return status;
        const size_t slash = path.rfind('\\');
        const std::string folderPath = slash == 0 ? "\\" : path.substr(0, slash);
        HRESULT result = service->GetFolder(Bstr(Widen(folderPath)).get(), folder.put());
        if (FAILED(result)) return result;
        return folder->GetTask(Bstr(Widen(path.substr(slash + 1))).get(), task.put());
    }
};

bool IsEnabled(const Scheduler& scheduler, const std::string& path) {
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> task;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    return SUCCEEDED(scheduler.Find(path, folder, task)) &&
           SUCCEEDED(task->get_Enabled(&enabled)) && enabled == VARIANT_TRUE;
}

// Switches a task on or off, and reads it back. Where the task's own switch
// does not take (Wine's does nothing), the definition's settings do, through
// registering it again.
HRESULT SetEnabled(const Scheduler& scheduler, const std::string& path, bool enabled) {
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> task;
    HRESULT result = scheduler.Find(path, folder, task);
    if (FAILED(result)) return result;
    const VARIANT_BOOL wanted = enabled ? VARIANT_TRUE : VARIANT_FALSE;
    result = task->put_Enabled(wanted);
    if (FAILED(result)) return result;
    if (IsEnabled(scheduler, path) == enabled) return S_OK;
    ComPtr<ITaskDefinition> definition;
    ComPtr<ITaskSettings> settings;
    if (FAILED(result = task->get_Definition(definition.put())) ||
        FAILED(result = definition->get_Settings(settings.put())) ||
        FAILED(result = settings->put_Enabled(wanted))) {
        return result;
    }
    VARIANT empty;
    VariantInit(&empty);
    ComPtr<IRegisteredTask> updated;
    const size_t slash = path.rfind('\\');
    result = folder->RegisterTaskDefinition(Bstr(Widen(path.substr(slash + 1))).get(),
                                            definition.get(), TASK_UPDATE, empty, empty,
                                            TASK_LOGON_NONE, empty, updated.put());
    if (FAILED(result)) return result;
    return IsEnabled(scheduler, path) == enabled ? S_OK : E_FAIL;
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

std::string TaskPathOf(const std::string& relativeFile) { return "\\" + relativeFile; }

std::string TaskSchedule(const std::string& taskPath) {
    if (!IsTaskPath(taskPath)) return {};
    std::optional<std::wstring> text;
    {
        FsRedirectionOff redirectionOff;
        text = TaskFileText(TasksFolder() + taskPath);
    }
    const std::optional<TaskFacts> facts = text ? ParseTaskXml(*text) : std::nullopt;
    if (!facts) return {};
    if (facts->triggers.empty()) return "Runs when started";
    std::string schedule = "Runs ";
    for (size_t i = 0; i < facts->triggers.size(); ++i) {
        schedule += (i ? ", " : "") + facts->triggers[i];
    }
    return schedule;
}

void TaskKind::Read(const StartupLocation& location, bool, TKLog* log, RecurringProblems* problems,
                    std::vector<std::string>& lines) const {
    FsRedirectionOff redirectionOff;
    const std::string folder = TasksFolder();
    if (!WideDirectoryExists(folder)) {
        LogProblem(log, problems, "Unable to open " + folder);
        return;
    }
    std::map<std::string, Parsed> seen;
    WalkFolder(folder, true, [&](const FolderEntry& file) {
        if (file.IsFolder()) return true;
        const std::string path = TaskPathOf(file.relative);
        const uint64_t size =
            (static_cast<uint64_t>(file.data.nFileSizeHigh) << 32) | file.data.nFileSizeLow;
        const uint64_t time = TimeOf(file.data.ftLastWriteTime);
        Parsed parsed;
        const auto earlier = parsed_.find(path);
        if (earlier != parsed_.end() && earlier->second.size == size &&
            earlier->second.time == time) {
            parsed = earlier->second;
        } else {
            parsed = {size, time, std::nullopt};
            std::string problem = "not UTF-16 text";
            if (const std::optional<std::wstring> text = TaskFileText(file.path)) {
                parsed.facts = ParseTaskXml(*text, &problem);
            }
            if (!parsed.facts) {
                LogProblem(log, problems, "Unable to read the task " + path + " (" + problem + ")");
            }
        }
        if (parsed.facts && IsTaskEntry(*parsed.facts)) {
            lines.push_back(EntryToLine({location.tag, path, TaskCommand(parsed.facts->actions)}));
        }
        seen.emplace(path, std::move(parsed));
        return true;
    });
    parsed_ = std::move(seen);
}

// The Tasks folder and what is below it. From a 32-bit process on 64-bit
// Windows the watcher's thread, which keeps redirection on, reaches it as
// Sysnative.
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
    return target;
}

// Remove means disable: the definition as the file holds it goes into the
// journal first, then the Task Scheduler switches the task off, and a read
// back must say so.
RemovalResult TaskKind::Remove(const StartupLocation&, const TSuEntry& entry, RemovalRecord record,
                               const JournalFile& journal, TKLog* log, bool) const {
    if (!IsTaskPath(entry.Name)) {
        LogAdd(log, "Refused to change what is not a task : " + entry.Name, kLogInfo);
        return RemovalResult::kKept;
    }
    std::optional<std::wstring> text;
    {
        FsRedirectionOff redirectionOff;
        text = TaskFileText(TasksFolder() + entry.Name);
    }
    const std::optional<TaskFacts> facts = text ? ParseTaskXml(*text) : std::nullopt;
    if (!facts || !IsTaskEntry(*facts)) {
        LogAdd(log, "Task not found, or not enabled : " + entry.Name, kLogInfo);
        return RemovalResult::kGone;
    }
    if (TaskCommand(facts->actions) != entry.Command) {
        LogAdd(log, "Changed since it was listed, not removed : " + EntryToLine(entry), kLogInfo);
        return RemovalResult::kKept;
    }
    // The definition without its byte-order mark: what registering it again
    // takes.
    record.data = Narrow(text->starts_with(L'\xFEFF') ? text->substr(1) : *text);
    JournalText loaded;
    if (!journal.Load(loaded, log)) return NotJournaled(entry, log);
    const RecordFirst recorded(journal, std::move(loaded), std::move(record));
    if (!recorded.Saved()) return NotJournaled(entry, log);
    const Scheduler scheduler;
    if (const HRESULT result = SetEnabled(scheduler, entry.Name, false); FAILED(result)) {
        recorded.RemovalFailed();
        return Refused(entry.Name, result, log);
    }
    LogAdd(log, "Task disabled : " + entry.Name, kLogInfo);
    recorded.RemovalDone();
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
    const Scheduler scheduler;
    LogAdd(log, "Restoring : " + EntryToLine(RecordEntry(record)), kLogInfo);
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> task;
    HRESULT result = scheduler.Find(record.name, folder, task);
    if (SUCCEEDED(result)) {
        result = SetEnabled(scheduler, record.name, true);
    } else if (folder) {
        VARIANT empty;
        VariantInit(&empty);
        ComPtr<IRegisteredTask> registered;
        const size_t slash = record.name.rfind('\\');
        result = folder->RegisterTask(Bstr(Widen(record.name.substr(slash + 1))).get(),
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
