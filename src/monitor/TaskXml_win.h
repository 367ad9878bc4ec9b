// A scheduled task's definition read from its XML text (the task schema of
// Windows, as a task file holds it and as the Task Scheduler gives it) with
// MSXML 6 and XPath.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <msxml2.h>

#include "monitor/TaskRules.h"
#include "win32/Handles.h"

namespace pellaro {

// One document for many definitions: making a document costs about as much
// as reading a task (the class is looked up in the registry each time). It
// is made at the first definition parsed: a read whose definitions are all
// as before, or that finds no task, loads no XML library (2 ms of a start
// under Wine).
class TaskXmlParser {
public:
    // None, with the reason in `problem`, for text that is no task
    // definition. A byte-order mark before the text is allowed.
    std::optional<TaskFacts> Parse(std::wstring_view xml, std::string* problem = nullptr) const;

private:
    // None when MSXML 6 is not available.
    IXMLDOMDocument2* Document() const;

    mutable ComPtr<IXMLDOMDocument2> document_;
    mutable bool made_ = false;
};

// One definition, with a document of its own.
std::optional<TaskFacts> ParseTaskXml(std::wstring_view xml, std::string* problem = nullptr);

}  // namespace pellaro
