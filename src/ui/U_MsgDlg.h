// Message boxes: a kind gives the caption and the icon, a button set the
// buttons. The Win32 side maps both to the system's flags and takes the
// captions from the string table.
#pragma once

namespace pellaro {

enum class MsgKind { kMessage = 0, kWarning = 1, kError = 2, kQuestion = 3, kInformation = 4 };
enum class MsgButtons { kOk = 0, kYesNo = 1, kYesNoCancel = 2, kOkCancel = 3 };

}  // namespace pellaro
