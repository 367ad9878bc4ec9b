#include "monitor/TaskService_win.h"

#include <cstring>

#include "app/U_ZaltUtils_win.h"
#include "monitor/TaskXml_win.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"
#include "win32/Wow64.h"

namespace pellaro {

// Spelled as its folder lists it: Wine finds a name whose case differs from
// the disk's by listing the folder above it, which for System32 costs more
// than reading a task file, at every file of every read.
std::string TasksFolder() {
    static const std::string folder = [] {
        FsRedirectionOff redirectionOff;
        WIN32_FIND_DATAW data;
        const HANDLE find = FindFirstFileW(Widen(SystemFolder() + "\\Tasks").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return SystemFolder() + "\\Tasks";
        FindClose(find);
        return SystemFolder() + "\\" + Narrow(data.cFileName);
    }();
    return folder;
}

std::optional<std::wstring> TaskFileText(const std::string& taskPath) {
    std::string bytes;
    {
        FsRedirectionOff redirectionOff;
        if (!ReadFileBytes(TasksFolder() + taskPath, bytes, 1 << 20)) return std::nullopt;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) return Widen(bytes.substr(3));
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::wstring text(bytes.size() / 2, L'\0');
    std::memcpy(text.data(), bytes.data(), bytes.size());
    return text;
}

std::wstring TaskName(const std::string& path) { return Widen(path.substr(path.rfind('\\') + 1)); }

TaskService::TaskService() {
    status_ = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                               service_.out());
    if (FAILED(status_)) return;
    VARIANT empty;
    VariantInit(&empty);
    status_ = service_->Connect(empty, empty, empty, empty);
}

HRESULT TaskService::Find(const std::string& path, ComPtr<ITaskFolder>& folder,
                          ComPtr<IRegisteredTask>& task) const {
    if (FAILED(status_)) return status_;
    const size_t slash = path.rfind('\\');
    const std::string folderPath = slash == 0 ? "\\" : path.substr(0, slash);
    const HRESULT result = service_->GetFolder(Bstr(Widen(folderPath)).get(), folder.put());
    if (FAILED(result)) return result;
    return folder->GetTask(Bstr(TaskName(path)).get(), task.put());
}

HRESULT TaskService::SetEnabled(const std::string& path, bool enabled) const {
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> task;
    HRESULT result = Find(path, folder, task);
    if (FAILED(result)) return result;
    const VARIANT_BOOL wanted = enabled ? VARIANT_TRUE : VARIANT_FALSE;
    result = task->put_Enabled(wanted);
    if (FAILED(result)) return result;
    if (Is(path, enabled)) return S_OK;
    ComPtr<ITaskDefinition> definition;
    ComPtr<ITaskSettings> settings;
    if (FAILED(result = task->get_Definition(definition.put())) ||
        FAILED(result = definition->get_Settings(settings.put())) ||
        FAILED(result = settings->put_Enabled(wanted))) {
        return result;
    }
    // Registered again under its own logon type, the task runs as it did
    // (one that keeps a password cannot be registered again without it).
    TASK_LOGON_TYPE logon = TASK_LOGON_NONE;
    ComPtr<IPrincipal> principal;
    if (SUCCEEDED(definition->get_Principal(principal.put()))) principal->get_LogonType(&logon);
    VARIANT empty;
    VariantInit(&empty);
    ComPtr<IRegisteredTask> updated;
    result = folder->RegisterTaskDefinition(Bstr(TaskName(path)).get(), definition.get(),
                                            TASK_UPDATE, empty, empty, logon, empty, updated.put());
    if (FAILED(result)) return result;
    return Is(path, enabled) ? S_OK : E_FAIL;
}

// The task found once serves both: its switch, and its definition where
// its file holds none.
bool TaskService::Is(const std::string& path, bool enabled) const {
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> task;
    VARIANT_BOOL on = VARIANT_FALSE;
    if (FAILED(Find(path, folder, task)) || FAILED(task->get_Enabled(&on)) ||
        (on == VARIANT_TRUE) != enabled) {
        return false;
    }
    const std::optional<TaskDefinition> definition = Definition(path, task.get(), ParseTaskXml);
    return definition && definition->facts.enabled == enabled;
}

std::optional<TaskDefinition> TaskService::Definition(const std::string& path,
                                                      IRegisteredTask* task,
                                                      const DefinitionParse& parse,
                                                      std::string* problem) const {
    if (std::optional<std::wstring> text = TaskFileText(path)) {
        if (std::optional<TaskFacts> facts = parse(*text, problem)) {
            return TaskDefinition{std::move(*text), std::move(*facts)};
        }
    }
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> found;
    if (!task && SUCCEEDED(Find(path, folder, found))) task = found.get();
    Bstr xml;
    if (!task || FAILED(task->get_Xml(xml.out()))) return std::nullopt;
    std::wstring text = xml.Text();
    std::optional<TaskFacts> facts = parse(text, problem);
    if (!facts) return std::nullopt;
    return TaskDefinition{std::move(text), std::move(*facts)};
}

std::optional<TaskDefinition> TaskService::Definition(const std::string& path) const {
    return Definition(path, nullptr, ParseTaskXml);
}

}  // namespace pellaro
