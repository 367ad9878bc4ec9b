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
    settingsDlg_.Execute(instance_, Handle());
    ScanEntries();
    InvalidateRect(layout_.List(), nullptr, TRUE);
}

void TMainDlg::About1Click() { aboutDlg_.Execute(instance_, Handle()); }

// The menu item is off while a check runs: a second start is ignored. The
// engine's completion only posts a message: the question then runs as a
// message of the main window, never inside the engine.
void TMainDlg::Checkforupdate1Click() {
    if (!updateEngine_ || updateEngine_->Busy) return;
    EnableMenuItem(GetMenu(Handle()), IDM_CHECKUPDATE, MF_BYCOMMAND | MF_GRAYED);
    LogAdd(&log_, "Self update check...", kLogInfo);
    updateEngine_->CheckForUpdate(options_.programPath, [window = Handle()](TRivuRida&) {
        PostMessageW(window, kUpdateDoneMessage, 0, 0);
    });
}

// A window in the tray cannot own a message box: the box would stay hidden
// with it.
HWND TMainDlg::MessageOwner() const {
    return IsWindowVisible(Handle()) && !IsIconic(Handle()) ? Handle() : nullptr;
}

// The item is enabled again first: whatever happens in the boxes, the
// check is over.
void TMainDlg::UpdateCheckDone() {
    if (!updateEngine_) return;
    EnableMenuItem(GetMenu(Handle()), IDM_CHECKUPDATE, MF_BYCOMMAND | MF_ENABLED);
    const bool quiet = quietUpdateCheck_;
    quietUpdateCheck_ = false;
    if (updateEngine_->NewVersionAvailable) {
        LogAdd(&log_, "New version of Pellaro is detected", kLogInfo);
        // In a window of its own: asked at every start, in the tray too,
        // it must not hold the scans until it is seen.
        openMessages_.newVersion.Show(OpenMessage::Kind::kQuestion,
                                      "A new version of Pellaro is available. Do you want to "
                                      "download update now ?",
                                      {}, {}, [] { ShellRun(kDownloadPage); });
    } else if (updateEngine_->ServerReplied) {
        LogAdd(&log_, "Pellaro is already up to date.", kLogInfo);
        if (!quiet) {
            ShowMessageBox(MessageOwner(), "Pellaro is already up to date.", kAppTitle, MB_OK);
        }
    }
}

}  // namespace pellaro
