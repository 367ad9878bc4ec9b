// Message boxes: the caption and flags follow from a kind and a button set.
#pragma once

#include <string>

namespace pellaro {

enum MsgKind {
    kMsgMessage = 0,
    kMsgWarning = 1,
    kMsgError = 2,
    kMsgQuestion = 3,
    kMsgInformation = 4
};
enum MsgButtons {
    kButtonsOk = 0,
    kButtonsYesNo = 1,
    kButtonsYesNoCancel = 2,
    kButtonsOkCancel = 3
};

struct MessageBoxStyle {
    std::string caption;
    unsigned flags = 0;  // MB_ button set + MB_ICON flag
};

MessageBoxStyle MessageBoxStyleFor(int buttons, int kind);

}  // namespace pellaro
