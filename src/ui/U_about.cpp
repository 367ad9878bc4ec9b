/*
 * The About dialog. OnInit builds each caption from a TS_about text followed by the given facts.
 * It then puts every control at fixed client pixels, sizes the frame around a fixed client area
 * and centres the dialog on its owner. The three link buttons open the facts' e-mail, home page
 * and forum through ShellOpen, and OK ends the dialog. Execute runs the dialog modally through
 * ModalDialog.
 */
#include "ui/U_about.h"

#include <utility>

#include "app/U_ZaltUtils_win.h"
#include "resource.h"
#include "win32/Images.h"
#include "win32/WideText.h"

namespace pellaro {

TAboutDlg::TAboutDlg(AboutFacts facts) : ModalDialog(IDD_ABOUT), facts_(std::move(facts)) {
    // These keys are the same strings that OnInit passes to Lookup; a new label needs its key in
    // both places.
    TS_about.Load({"About", "Application Name :", "Version :"});
}

INT_PTR TAboutDlg::Execute(HINSTANCE instance, HWND owner) { return ShowModal(instance, owner); }

void TAboutDlg::OnInit() {
    const std::string& title = facts_.title;
    // With the title "Viewer" and a lookup that gives "About", the caption reads "About Viewer".
    SetWindowTextW(Handle(), Widen(TS_about.Lookup("About") + " " + title).c_str());
    SetWindowTextW(Item(IDC_ABOUT_APPNAME_LBL),
                   Widen(TS_about.Lookup("Application Name :") + " " + title).c_str());
    SetWindowTextW(Item(IDC_ABOUT_VERSION_LBL),
                   Widen(TS_about.Lookup("Version :") + " " + facts_.version).c_str());
    // The layout is done first, so the frame already has its final size when CenterOnOwner runs.
    LayOutInPixels();
    CenterOnOwner();
}

void TAboutDlg::LayOutInPixels() {
    // Client pixels; a control inside a group box sits at the group's place
    // plus its own (the everything group at 1, 97; "Application" at 5, 12
    // in it; the maker's group at 260, 12).
    const struct {
        int id, left, top, width, height;
    } controls[] = {
        {IDC_ABOUT_BANNER, 0, 0, 388, 96},         {IDC_ABOUT_ALL_GRP, 1, 97, 384, 184},
        {IDC_ABOUT_APP_GRP, 6, 109, 249, 53},      {IDC_ABOUT_APPNAME_LBL, 14, 125, 236, 14},
        {IDC_ABOUT_VERSION_LBL, 14, 141, 236, 14}, {IDC_ABOUT_MAKER_GRP, 261, 109, 113, 117},
        {IDC_ABOUT_EMAIL_BTN, 269, 125, 97, 28},   {IDC_ABOUT_WEB_BTN, 269, 157, 97, 28},
        {IDC_ABOUT_FORUM_BTN, 269, 189, 97, 28},   {IDOK, 275, 236, 81, 33},
    };
    for (const auto& control : controls) {
        MoveWindow(Item(control.id), control.left, control.top, control.width, control.height,
                   FALSE);
    }
    // The fixed 389 by 285 client area is turned into a frame size using the window's own styles
    // and no menu. SWP_NOMOVE keeps the position unchanged.
    RECT frame = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
    SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowIcons(Handle(), IDI_APP);
}

bool TAboutDlg::OnCommand(int id) {
    switch (id) {
        // Each link button opens its address and leaves the dialog open.
        case IDC_ABOUT_EMAIL_BTN: ShellOpen(Handle(), "", facts_.email); return true;
        case IDC_ABOUT_WEB_BTN: ShellOpen(Handle(), "", facts_.homePage); return true;
        case IDC_ABOUT_FORUM_BTN: ShellOpen(Handle(), "", facts_.forum); return true;
        // Execute then returns IDOK. Any other id returns false and is not handled here.
        case IDOK: End(IDOK); return true;
        default: return false;
    }
}

}  // namespace pellaro
