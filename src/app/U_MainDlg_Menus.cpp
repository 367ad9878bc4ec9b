// The main window's settings, About and update-check commands.
#include "app/U_MainDlg.h"

#include "app/AppInfo.h"
#include "app/U_ZaltUtils_win.h"
#include "resource.h"
#include "ui/U_MsgDlg_win.h"
#include "update/UpdateQuery.h"
#include "win32/WideText.h"

namespace pellaro {

// The dialog, then a scan and a repaint, whatever the dialog's result: the
// Run value and the shading show at once.
void TMainDlg::Settings1Click() {
    settingsDlg_.Execute(instance_, window_);
    ScanEntries();
    InvalidateRect(layout_.List(), nullptr, TRUE);
}

void TMainDlg::About1Click() { aboutDlg_.Execute(instance_, window_); }

// The menu item is off while a check runs: a second start is ignored.
void TMainDlg::Checkforupdate1Click() {
    if (!updateEngine_ || updateEngine_->Busy) return;
    EnableMenuItem(GetMenu(window_), IDM_CHECKUPDATE, MF_BYCOMMAND | MF_GRAYED);
    LogAdd(log_.get(), "Self update check...", kLogInfo);
    updateEngine_->CheckForUpdate(options_.programPath, [this](TRivuRida&) { UpdateCheckDone(); });
}

// A window in the tray cannot own a message box: the box would stay hidden
// with it.
HWND TMainDlg::MessageOwner() const {
    return IsWindowVisible(window_) && !IsIconic(window_) ? window_ : nullptr;
}

void TMainDlg::UpdateCheckDone() {
    if (updateEngine_->NewVersionAvailable) {
        LogAdd(log_.get(), "New version of Pellaro is detected", kLogInfo);
        if (AskQuestion(MessageOwner(),
                        "A new version of Pellaro is available. Do you want to download "
                        "update now ?") == IDYES) {
            ShellRun(kDownloadPage);
        }
    } else if (updateEngine_->ServerReplied) {
        LogAdd(log_.get(), "Pellaro is already up to date.", kLogInfo);
        if (!quietUpdateCheck_) {
            MessageBoxW(MessageOwner(), L"Pellaro is already up to date.", Widen(kAppTitle).c_str(),
                        MB_OK);
        }
    }
    EnableMenuItem(GetMenu(window_), IDM_CHECKUPDATE, MF_BYCOMMAND | MF_ENABLED);
    quietUpdateCheck_ = false;
}

}  // namespace pellaro
