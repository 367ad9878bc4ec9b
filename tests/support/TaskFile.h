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

// A task at "\Folder\Name" that runs `command` at logon.
inline bool WriteTaskFile(const std::string& taskPath, const std::string& command) {
    const std::wstring text =
        L"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><Task version=\"1.2\" "
        L"xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\"><Triggers>"
        L"<LogonTrigger/></Triggers><Actions><Exec><Command>" +
        Widen(command) + L"</Command></Exec></Actions></Task>";
    FsRedirectionOff off;
    return WriteFileAtomically(
        TasksFolder() + taskPath,
        std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

}  // namespace pellaro
