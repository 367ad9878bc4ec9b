// What makes a scheduled task an entry, and what its command says: pure
// rules over what its definition holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellaro {

struct TaskExec {
    std::string command;  // as written, variables unexpanded
    std::string arguments;
};

struct TaskFacts {
    bool enabled = true;                // Settings/Enabled
    std::vector<std::string> triggers;  // "at logon", "at boot", "daily", ...
    std::vector<TaskExec> actions;      // the Exec actions, in their order
};

// A task's path as the Task Scheduler names it: "\Folder\Name", no empty
// or ".." part, no control character or slash.
bool IsTaskPath(std::string_view path);

// An enabled task that runs a program, whatever its triggers.
bool IsTaskEntry(const TaskFacts& facts);

// The programs a task runs, as one command: each Exec action as Windows
// starts it (a command with a blank and no quotes is quoted), its
// arguments after it, and several actions joined by " | " in their order.
std::string TaskCommand(const std::vector<TaskExec>& actions);

// The name of a trigger element of the task schema ("LogonTrigger",
// "CalendarTrigger" with its "ScheduleByWeek" ...), as the list shows it.
std::string TriggerText(const std::string& element, const std::string& schedule = {});

}  // namespace pellaro
