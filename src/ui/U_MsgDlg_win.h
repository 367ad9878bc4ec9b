// Message boxes and the application's general error report.
#pragma once

#include <windows.h>

#include <string>

namespace pellaro {

int ShowMsg(HWND owner, const std::string& text, int buttons, int kind);
// Yes and No, "Question" caption; returns IDYES or IDNO.
int AskQuestion(HWND owner, const std::string& text);
// An error no part caught: shown in a message box, and the action that
// raised it ends.
void ReportError(HWND owner, const std::string& text);

}  // namespace pellaro
