#include "ui/U_MsgDlg_win.h"

#include "ui/NestedLoops_win.h"
#include "ui/U_MsgDlg.h"
#include "win32/WideText.h"

namespace pellaro {

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    if (NestedLoopsRefused()) return IDCANCEL;
    return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), flags);
}

int ShowMsg(HWND owner, const std::string& text, int buttons, int kind) {
    const MessageBoxStyle style = MessageBoxStyleFor(buttons, kind);
    return ShowMessageBox(owner, text, style.caption, style.flags);
}

int AskQuestion(HWND owner, const std::string& text) {
    return ShowMsg(owner, text, kButtonsYesNo, kMsgQuestion);
}

void ReportError(HWND owner, const std::string& text) {
    ShowMsg(owner, text, kButtonsOk, kMsgError);
}

}  // namespace pellaro
