// The notification-area icon of the main window.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace pellaro {

inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;

class TrayIcon {
public:
    TrayIcon() = default;
    ~TrayIcon() { Hide(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void Attach(HWND owner, HICON icon) {
        owner_ = owner;
        icon_ = icon;
    }
    void SetTip(const std::string& tip);
    void Show();
    void Hide();
    bool Visible() const { return visible_; }
    // Explorer restarted and lost every icon: add ours again.
    void Restore();

private:
    NOTIFYICONDATAW Data() const;

    HWND owner_ = nullptr;
    HICON icon_ = nullptr;
    std::wstring tip_;
    bool visible_ = false;
};

}  // namespace pellaro
