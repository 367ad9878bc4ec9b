// Message boxes and the application's general error report.
#pragma once

#include <windows.h>

#include <string>

#include "ui/U_MsgDlg.h"

namespace pellaro {

struct MessageBoxStyle {
    std::string caption;  // empty for a kind not listed
    UINT flags = 0;       // the button set's MB_ flag and the kind's icon
};
MessageBoxStyle MessageBoxStyleFor(MsgButtons buttons, MsgKind kind);

// Every message box of the program: MessageBoxW, except while the program
// closes, when no box opens and the answer is IDCANCEL.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags);
int ShowMsg(HWND owner, const std::string& text, MsgButtons buttons, MsgKind kind);
// Yes and No, "Question" caption; returns IDYES, IDNO, or IDCANCEL when
// the program closes.
int AskQuestion(HWND owner, const std::string& text);
// An error no part caught: shown in a message box, and the action that
// raised it ends.
void ReportError(HWND owner, const std::string& text);

}  // namespace pellaro
