// The notification-area icon of the main window.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "win32/AppMessages.h"

namespace pellaro {

// Shell_NotifyIconW, or a stand-in for tests of a shell that refuses.
using ShellNotify = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;

class TrayIcon {
public:
    explicit TrayIcon(ShellNotify notify = nullptr);
    ~TrayIcon() { Hide(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void Attach(HWND owner, HICON icon) {
        owner_ = owner;
        icon_ = icon;
    }
    void SetTip(const std::string& tip);
    // Adds the icon; false when the shell refused (at logon the taskbar may
    // not be there yet). The icon stays wanted: Show again, or Restore when
    // the taskbar comes, adds it.
    bool Show();
    void Hide();
    bool Visible() const { return visible_; }
    bool Wanted() const { return wanted_; }
    // The taskbar was (re)created and holds no icon of ours: add it again
    // when it is wanted.
    void Restore();

private:
    NOTIFYICONDATAW Data() const;

    ShellNotify notify_;
    HWND owner_ = nullptr;
    HICON icon_ = nullptr;
    std::wstring tip_;
    bool visible_ = false;
    bool wanted_ = false;
};

}  // namespace pellaro
