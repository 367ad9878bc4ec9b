#include "app/Tray_win.h"

#include <shellapi.h>

#include "win32/WideText.h"

namespace pellaro {

NOTIFYICONDATAW TrayIcon::Data() const {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = owner_;
    data.uID = 1;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon_;
    lstrcpynW(data.szTip, tip_.c_str(), ARRAYSIZE(data.szTip));
    return data;
}

void TrayIcon::SetTip(const std::string& tip) {
    tip_ = Widen(tip);
    if (!visible_) return;
    NOTIFYICONDATAW data = Data();
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::Show() {
    if (visible_ || !owner_) return;
    NOTIFYICONDATAW data = Data();
    Shell_NotifyIconW(NIM_ADD, &data);
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    visible_ = true;
}

void TrayIcon::Hide() {
    if (!visible_) return;
    NOTIFYICONDATAW data = Data();
    Shell_NotifyIconW(NIM_DELETE, &data);
    visible_ = false;
}

void TrayIcon::Restore() {
    if (!visible_) return;
    visible_ = false;
    Show();
}

}  // namespace pellaro
