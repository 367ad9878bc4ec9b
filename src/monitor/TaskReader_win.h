// Every scheduled task of every task folder, with its definition. The Task
// Scheduler names the folders and tasks, so a user who may not list the
// Tasks folder still sees the tasks the scheduler shows them. A task's
// definition is its file's text where that holds one (Wine's scheduler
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
#include "monitor/TaskService_win.h"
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
    std::optional<TaskFacts> Parse(const std::string& path, const std::wstring& text,
                                   const TaskXmlParser& parser, std::string* problem) const;
    void Take(const std::string& path, TaskDefinition definition);

    std::map<std::string, TaskDefinition> parsed_;  // by the task's path
    std::map<std::string, TaskDefinition> seen_;    // this read's
    std::vector<ReadTask> read_;
};

}  // namespace pellaro
