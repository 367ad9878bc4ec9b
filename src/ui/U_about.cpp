#include "ui/U_about.h"

#include "actions/FileUtils_win.h"
#include "app/AppInfo.h"
#include "app/U_ZaltUtils_win.h"
#include "resource.h"
#include "win32/WideText.h"

namespace pellaro {

TAboutDlg::TAboutDlg(std::string programPath)
    : ModalDialog(IDD_ABOUT), programPath_(std::move(programPath)) {
    TS_about.Load({"About", "Application Name :", "Version :"});
}

INT_PTR TAboutDlg::Execute(HINSTANCE instance, HWND owner) { return ShowModal(instance, owner); }

void TAboutDlg::OnInit() {
    const std::string title = kAppTitle;
    SetWindowTextW(Handle(), Widen(TS_about.Lookup("About") + " " + title).c_str());
    SetWindowTextW(Item(IDC_ABOUT_APPNAME_LBL),
                   Widen(TS_about.Lookup("Application Name :") + " " + title).c_str());
    SetWindowTextW(
        Item(IDC_ABOUT_VERSION_LBL),
        Widen(TS_about.Lookup("Version :") + " " + FileVersionText(programPath_)).c_str());
    CenterOnOwner();
}

bool TAboutDlg::OnCommand(int id) {
    switch (id) {
        case IDC_ABOUT_EMAIL_BTN: ShellOpen(Handle(), "", kMakerEmail); return true;
        case IDC_ABOUT_WEB_BTN: ShellOpen(Handle(), "", kMakerHomePage); return true;
        case IDC_ABOUT_FORUM_BTN: ShellOpen(Handle(), "", kMakerForum); return true;
        case IDOK: End(IDOK); return true;
        default: return false;
    }
}

}  // namespace pellaro
