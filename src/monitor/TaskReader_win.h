// Every scheduled task of every task folder, with its definition. The Task
// Scheduler names the folders and tasks, so a user who may not list the
// Tasks folder still sees the tasks the scheduler shows them. A task's
// definition is its file's text where that can be read (Wine's scheduler
// loses the triggers and actions when it hands the text out), else the
// text the scheduler gives. Without the scheduler, the files alone are read.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/U_Log.h"
#include "monitor/RecurringProblems.h"
#include "monitor/TaskRules.h"
#include "monitor/TaskXml_win.h"

namespace pellaro {

struct ReadTask {
    std::string path;  // "\Folder\Name"
    TaskFacts facts;
};

class TaskReader {
public:
    // What cannot be read is logged once per appearance (`problems`).
    std::vector<ReadTask> ReadAll(TKLog* log, RecurringProblems* problems);

private:
    class Visit;
    // A task's definition, parsed again only when its text changed.
    void Take(const std::string& path, std::wstring text, const TaskXmlParser& parser, TKLog* log,
              RecurringProblems* problems);

    struct Parsed {
        std::wstring text;
        std::optional<TaskFacts> facts;
    };
    std::map<std::string, Parsed> parsed_;  // by the task's path
    std::map<std::string, Parsed> seen_;    // this read's
    std::vector<ReadTask> read_;
};

}  // namespace pellaro
