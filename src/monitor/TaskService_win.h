// The Task Scheduler and the task files it keeps: finding a task, switching
// it on or off, and a task's definition as its file holds it.
#pragma once

#include <windows.h>
#include <taskschd.h>

#include <optional>
#include <string>

#include "win32/Handles.h"

namespace pellaro {

// The system's Tasks folder as this process reads it with redirection off.
std::string TasksFolder();

// A task's file text ("\Folder\Name"), UTF-16LE with or without its
// byte-order mark; none when it cannot be read. Turns redirection off.
std::optional<std::wstring> TaskFileText(const std::string& taskPath);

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
    // Switches a task on or off, and reads it back. Where the task's own
    // switch does not take (Wine's does nothing), the definition's settings
    // do, through registering it again.
    HRESULT SetEnabled(const std::string& path, bool enabled) const;
    // A task's definition: its file's text where that can be read (Wine's
    // scheduler loses the triggers and actions when it hands the text out),
    // else the text the scheduler gives, of `task` when known.
    std::optional<std::wstring> Definition(const std::string& path,
                                           IRegisteredTask* task = nullptr) const;

private:
    bool IsEnabled(const std::string& path) const;

    ComPtr<ITaskService> service_;
    HRESULT status_ = E_FAIL;
};

// "Folder\Name" of "\Folder\Name": the name a task folder takes.
std::wstring TaskName(const std::string& path);

}  // namespace pellaro
