#include "ui/U_MsgDlg.h"

namespace pellaro {

// The values of MB_OK ... MB_ICONASTERISK, kept here so that the rule stays
// free of <windows.h>.
MessageBoxStyle MessageBoxStyleFor(int buttons, int kind) {
    unsigned buttonFlag = 0;  // MB_OK
    switch (buttons) {
        case kButtonsYesNo: buttonFlag = 0x4; break;
        case kButtonsYesNoCancel: buttonFlag = 0x3; break;
        case kButtonsOkCancel: buttonFlag = 0x1; break;
        default: break;
    }
    switch (kind) {
        case kMsgMessage: return {"Message", buttonFlag};
        case kMsgWarning: return {"Warning", buttonFlag | 0x30};
        case kMsgError: return {"Error", buttonFlag | 0x10};
        case kMsgQuestion: return {"Question", buttonFlag | 0x20};
        case kMsgInformation: return {"Information", buttonFlag | 0x40};
        default: return {"", buttonFlag};
    }
}

}  // namespace pellaro
