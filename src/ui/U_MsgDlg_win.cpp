/*
 * Message boxes pass through one gate, ShowMessageBox, which returns IDCANCEL without opening a
 * box while NestedLoopsRefused holds. MessageBoxStyleFor turns a button set and a kind into
 * MessageBoxW flags and a caption read from the string table. ShowMsg, AskQuestion and ReportError
 * are built on top of these two.
 */
#include "ui/U_MsgDlg_win.h"

#include "ui/NestedLoops_win.h"
#include "resource.h"
#include "win32/ResourceText.h"
#include "win32/WideText.h"

namespace pellaro {

MessageBoxStyle MessageBoxStyleFor(MsgButtons buttons, MsgKind kind) {
    UINT buttonFlag = MB_OK;
    switch (buttons) {
        case MsgButtons::kYesNo: buttonFlag = MB_YESNO; break;
        case MsgButtons::kYesNoCancel: buttonFlag = MB_YESNOCANCEL; break;
        case MsgButtons::kOkCancel: buttonFlag = MB_OKCANCEL; break;
        case MsgButtons::kOk: break;
    }
    // Each call reads the caption from the string table anew and combines the button flag with the
    // kind's icon.
    const auto style = [buttonFlag](UINT captionId, UINT icon) {
        return MessageBoxStyle{Narrow(ResourceText(captionId)), buttonFlag | icon};
    };
    switch (kind) {
        case MsgKind::kMessage: return style(IDS_MSG_MESSAGE, 0);
        case MsgKind::kWarning: return style(IDS_MSG_WARNING, MB_ICONWARNING);
        case MsgKind::kError: return style(IDS_MSG_ERROR, MB_ICONERROR);
        case MsgKind::kQuestion: return style(IDS_MSG_QUESTION, MB_ICONQUESTION);
        case MsgKind::kInformation: return style(IDS_MSG_INFORMATION, MB_ICONINFORMATION);
    }
    // Reached only for a MsgKind outside the five listed, such as one cast from an int: the
    // caption is empty and no icon is shown.
    return {"", buttonFlag};
}

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    // Callers of AskQuestion then get IDCANCEL, which is neither IDYES nor IDNO.
    if (NestedLoopsRefused()) return IDCANCEL;
    return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), flags);
}

int ShowMsg(HWND owner, const std::string& text, MsgButtons buttons, MsgKind kind) {
    const MessageBoxStyle style = MessageBoxStyleFor(buttons, kind);
    return ShowMessageBox(owner, text, style.caption, style.flags);
}

int AskQuestion(HWND owner, const std::string& text) {
    return ShowMsg(owner, text, MsgButtons::kYesNo, MsgKind::kQuestion);
}

// The result is dropped, since OK is the only button.
void ReportError(HWND owner, const std::string& text) {
    ShowMsg(owner, text, MsgButtons::kOk, MsgKind::kError);
}

}  // namespace pellaro
