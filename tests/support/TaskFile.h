// A scheduled task written straight into the Tasks folder, in Windows' own
// format (UTF-16LE with a byte-order mark): what the Task Scheduler of Wine
// reads as it is, where registering one would lose its command.
#pragma once

#include <string>

#include "monitor/TaskService_win.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"
#include "win32/Wow64.h"

namespace pellaro {

// The task file at "\Folder\Name" holding the definition `xml`.
inline bool WriteTaskFile(const std::string& taskPath, const std::string& xml) {
    const std::wstring text = L"\xFEFF" + Widen(xml);
    FsRedirectionOff off;
    return WriteFileAtomically(
        TasksFolder() + taskPath,
        std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

// A definition that runs `command` at logon.
inline std::string LogonTaskXml(const std::string& command) {
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Task version=\"1.2\" "
           "xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\"><Triggers>"
           "<LogonTrigger/></Triggers><Actions><Exec><Command>" +
           command + "</Command></Exec></Actions></Task>";
}

}  // namespace pellaro
