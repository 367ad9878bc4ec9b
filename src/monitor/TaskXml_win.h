// A scheduled task's definition read from its XML text (the task schema of
// Windows, as a task file holds it and as the Task Scheduler gives it) with
// MSXML 6 and XPath.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "monitor/TaskRules.h"

namespace pellaro {

// None, with the reason in `problem`, for text that is no task definition.
// A byte-order mark before the text is allowed.
std::optional<TaskFacts> ParseTaskXml(std::wstring_view xml, std::string* problem = nullptr);

}  // namespace pellaro
