#include "monitor/TaskRules.h"

#include <algorithm>

namespace pellaro {

bool IsTaskPath(std::string_view path) {
    if (!path.starts_with('\\') || path.size() < 2 || path.size() > 1024) return false;
    size_t start = 1;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('\\', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (const char c : part) {
            if (c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsTaskEntry(const TaskFacts& facts) { return facts.enabled && !facts.actions.empty(); }

std::string TaskCommand(const std::vector<TaskExec>& actions) {
    std::string command;
    for (const TaskExec& action : actions) {
        if (!command.empty()) command += " | ";
        const bool quote =
            action.command.find(' ') != std::string::npos && !action.command.starts_with('"');
        command += quote ? "\"" + action.command + "\"" : action.command;
        if (!action.arguments.empty()) command += " " + action.arguments;
    }
    return command;
}

std::string TriggerText(const std::string& element, const std::string& schedule) {
    if (element == "LogonTrigger") return "at logon";
    if (element == "BootTrigger") return "at boot";
    if (element == "TimeTrigger") return "once";
    if (element == "IdleTrigger") return "when idle";
    if (element == "EventTrigger") return "on an event";
    if (element == "RegistrationTrigger") return "when registered";
    if (element == "SessionStateChangeTrigger") return "on a session change";
    if (element == "CalendarTrigger") {
        if (schedule == "ScheduleByDay") return "daily";
        if (schedule == "ScheduleByWeek") return "weekly";
        if (schedule == "ScheduleByMonth" || schedule == "ScheduleByMonthDayOfWeek") {
            return "monthly";
        }
        return "on a schedule";
    }
    return "other";
}

}  // namespace pellaro
