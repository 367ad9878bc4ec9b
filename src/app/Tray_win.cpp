#include "app/Tray_win.h"

#include <shellapi.h>

#include "win32/WideText.h"

namespace pellaro {

TrayIcon::TrayIcon(ShellNotify notify)
    : notify_(notify ? std::move(notify) : [](DWORD message, NOTIFYICONDATAW* data) {
          return Shell_NotifyIconW(message, data);
      }) {}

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
    notify_(NIM_MODIFY, &data);
}

bool TrayIcon::Show() {
    if (!owner_) return false;
    wanted_ = true;
    if (visible_) return true;
    NOTIFYICONDATAW data = Data();
    if (!notify_(NIM_ADD, &data)) return false;
    // Version 4: the keyboard's menu key and the anchor point come along.
    data.uVersion = NOTIFYICON_VERSION_4;
    notify_(NIM_SETVERSION, &data);
    visible_ = true;
    return true;
}

void TrayIcon::Hide() {
    wanted_ = false;
    if (!visible_) return;
    NOTIFYICONDATAW data = Data();
    notify_(NIM_DELETE, &data);
    visible_ = false;
}

void TrayIcon::Restore() {
    if (!wanted_) return;
    // The shell also announces a new taskbar when its icons survived (a
    // change of display scale): an icon still there would refuse the add.
    NOTIFYICONDATAW data = Data();
    notify_(NIM_DELETE, &data);
    visible_ = false;
    Show();
}

}  // namespace pellaro
