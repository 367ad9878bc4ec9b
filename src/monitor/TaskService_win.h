// The Task Scheduler and the task files it keeps: finding a task, switching
// it on or off, and a task's definition as its file holds it.
#pragma once

#include <windows.h>
#include <taskschd.h>

#include <functional>
#include <optional>
#include <string>

#include "monitor/TaskRules.h"
#include "win32/Handles.h"

namespace pellaro {

// The system's Tasks folder as this process reads it with redirection off.
std::string TasksFolder();

// A task's file text ("\Folder\Name"): UTF-16LE with or without its
// byte-order mark, or UTF-8 after its mark (as Wine writes a task it
// registers again); none when it cannot be read. Turns redirection off.
std::optional<std::wstring> TaskFileText(const std::string& taskPath);

// A task's definition and what it says.
struct TaskDefinition {
    std::wstring text;
    TaskFacts facts;
};

// Reads a definition's text: none, with the reason in `problem`, for text
// that is no task definition.
using DefinitionParse =
    std::function<std::optional<TaskFacts>(const std::wstring& text, std::string* problem)>;

class TaskService {
public:
    // Connects; Status() says why not.
    TaskService();

    HRESULT Status() const { return status_; }
    ITaskService* Service() const { return service_.get(); }
    // The task at "\Folder\Name", and its folder (which may be found when
    // the task is not).
    HRESULT Find(const std::string& path, ComPtr<ITaskFolder>& folder,
                 ComPtr<IRegisteredTask>& task) const;
    // Switches a task on or off, and reads it back as the scheduler and as
    // a read of its definition see it. Where the task's own switch does not
    // show in both (Wine's scheduler calls a definition without settings
    // disabled, though it runs enabled), the definition's settings do,
    // through registering it again.
    HRESULT SetEnabled(const std::string& path, bool enabled) const;
    // A task's definition as the guard reads it: its file's where that
    // holds one (Wine's scheduler loses the triggers and actions when it
    // hands the text out), else the one the scheduler gives, of `task` when
    // known (a file that cannot be read, or that is no definition: Wine
    // writes one it registers again over the old without truncating it).
    std::optional<TaskDefinition> Definition(const std::string& path, IRegisteredTask* task,
                                             const DefinitionParse& parse,
                                             std::string* problem = nullptr) const;
    // The same, each text parsed with a document of its own.
    std::optional<TaskDefinition> Definition(const std::string& path) const;

private:
    // Whether the scheduler and a read of the definition both say so.
    bool Is(const std::string& path, bool enabled) const;

    ComPtr<ITaskService> service_;
    HRESULT status_ = E_FAIL;
};

// "Folder\Name" of "\Folder\Name": the name a task folder takes.
std::wstring TaskName(const std::string& path);

}  // namespace pellaro
