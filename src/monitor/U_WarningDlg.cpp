#include "monitor/U_WarningDlg.h"

#include <utility>

#include "monitor/StartupReader_win.h"
#include "resource.h"
#include "win32/Images.h"
#include "win32/WideText.h"

namespace pellaro {

TWarningDlg::TWarningDlg(WarningActions& actions) : ModalDialog(IDD_WARNING), actions_(actions) {}

INT_PTR TWarningDlg::ShowWarning(HINSTANCE instance, HWND mainWindow) {
    instance_ = instance;
    // No owner: an owned dialog would stay hidden with a main window that is
    // minimised to the tray. The main window is disabled by hand instead.
    const bool wasEnabled = mainWindow && IsWindowEnabled(mainWindow);
    if (wasEnabled) EnableWindow(mainWindow, FALSE);
    const INT_PTR result = ShowModal(instance, nullptr);
    if (wasEnabled) EnableWindow(mainWindow, TRUE);
    return result;
}

void TWarningDlg::PrepareImages(HINSTANCE instance) {
    const int size = ScaleForScreen(24);
    if (size == imageSize_) return;
    const int icons[] = {IDI_BTN_WHITE, IDI_BTN_BLACK, IDI_BTN_REMOVE};
    for (int i = 0; i < 3; ++i) images_[i] = LoadIconList(instance, size, {icons[i]});
    imageSize_ = size;
}

void TWarningDlg::OnInit() {
    painted_ = false;
    SetTimer(Handle(), kShownTimer, kShownAtLatest, nullptr);
    SetWindowTextW(Item(IDC_TYPE_TXT), Widen(Entry.Location).c_str());
    SetWindowTextW(Item(IDC_NAME_TXT), Widen(Entry.Name).c_str());
    SetWindowTextW(Item(IDC_CMD_TXT), Widen(Entry.Command).c_str());
    // An unquoted command that starts a planted program names it: the user
    // would otherwise judge the program the command spells out.
    const std::string planted = PlantedProgram(Entry);
    if (!planted.empty()) {
        SetWindowTextW(Item(IDC_WARN_STARTS_TXT), Widen("Windows starts " + planted).c_str());
    } else if (ReEnabled) {
        SetWindowTextW(Item(IDC_WARN_STARTS_TXT), L"Re-enabled");
    }
    ShowFacts(Facts);
    PrepareImages(instance_);
    const int buttons[] = {IDC_WARN_WHITE_BTN, IDC_WARN_BLACK_BTN, IDC_WARN_REMOVE_BTN};
    for (int i = 0; i < 3; ++i) SetButtonImage(Item(buttons[i]), images_[i].get());
    EnableWindow(Item(IDC_WARN_WHITE_BTN), !ListsLocked);
    EnableWindow(Item(IDC_WARN_BLACK_BTN), !ListsLocked);
    // Topmost and centred on the screen's work area (it has no owner) by
    // its template: made so, not moved after (each move is a few hundred
    // microseconds of Wine's on the way to the warning).
}

// A program not signed, not valid or missing gets the warning sign beside
// its text, not a colour alone.
void TWarningDlg::ShowFacts(const ProgramFacts& facts) {
    Facts = facts;
    if (!Handle()) return;
    SetWindowTextW(Item(IDC_WARN_PUBLISHER_TXT), Widen(PublisherText(facts)).c_str());
    SetWindowTextW(Item(IDC_WARN_DESCRIPTION_TXT), Widen(facts.description).c_str());
    HWND sign = Item(IDC_WARN_DOUBT_ICO);
    if (IsDoubtful(facts.signature)) {
        const auto icon = static_cast<HICON>(LoadImageW(
            nullptr, IDI_WARNING, IMAGE_ICON, ScaleForScreen(16), ScaleForScreen(16), LR_SHARED));
        SendMessageW(sign, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    ShowWindow(sign, IsDoubtful(facts.signature) ? SW_SHOWNA : SW_HIDE);
}

// Shown once painted, or, should no paint come (a session that draws
// nothing), once the timer has fired.
std::optional<LRESULT> TWarningDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool shown = message == WM_PAINT || (message == WM_TIMER && wParam == kShownTimer);
    if (shown && !std::exchange(painted_, true)) {
        KillTimer(Handle(), kShownTimer);
        actions_.WarningShown();
    }
    return ModalDialog::OnMessage(message, wParam, lParam);
}

// Each button acts and then closes; when the action raises (a list file
// that cannot be saved), the error is reported and the dialog stays open.
bool TWarningDlg::OnCommand(int id) {
    switch (id) {
        case IDC_WARN_WHITE_BTN: actions_.AddToWhiteList(Entry); break;
        case IDC_WARN_BLACK_BTN: actions_.AddToBlackList(Entry); break;
        case IDC_WARN_REMOVE_BTN: actions_.RemoveWarnedEntry(Entry); break;
        default: return false;
    }
    End(IDOK);
    return true;
}

}  // namespace pellaro
