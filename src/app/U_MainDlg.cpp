#include "app/U_MainDlg.h"

#include <windowsx.h>

#include <utility>

#include "actions/FileUtils_win.h"
#include "app/AppInfo.h"
#include "app/DataFiles.h"
#include "app/SingleInstance_win.h"
#include "app/U_ZaltUtils_win.h"
#include "resource.h"
#include "ui/NestedLoops_win.h"
#include "ui/U_MsgDlg_win.h"
#include "win32/Menus.h"
#include "win32/SystemError.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// Start-up normally runs on the first activation. A copy started at logon
// while another program holds the focus may never be activated; it starts
// up after this delay all the same, so the guard never sleeps.
constexpr UINT kStartupFallbackDelay = 1500;
// At logon the taskbar may not take icons yet: the icon is tried again at
// this interval until it shows (and at once when the taskbar announces
// itself).
constexpr UINT kTrayRetryInterval = 2000;
constexpr int kLogMaxLines = 10000;

}  // namespace

TMainDlg::TMainDlg(MainDlgOptions options)
    : options_(std::move(options)),
      tray_(options_.shellNotify),
      settingsDlg_(options_.programPath),
      aboutDlg_({kAppTitle, FileVersionText(options_.programPath), kMakerEmail, kMakerHomePage,
                 kMakerForum}),
      log_("", false, kLogMaxLines, logEnvironment_),
      store_(options_.programPath),
      guard_(store_, *this, &log_, options_.programPath, comparer_,
             [] { return static_cast<uint64_t>(GetTickCount64()); }) {}

TMainDlg::~TMainDlg() {
    if (Handle()) DestroyWindow(Handle());
    AllowNestedLoops();
}

bool TMainDlg::Create(HINSTANCE instance) {
    instance_ = instance;
    AllowNestedLoops();
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    // Shared: the system frees it with the module, however often the class
    // is registered.
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = options_.windowClass.c_str();
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return false;
    }
    accelerators_ = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    menuResources_[0].reset(LoadMenuW(instance, MAKEINTRESOURCEW(IDR_TRAYMENU)));
    menuResources_[1].reset(LoadMenuW(instance, MAKEINTRESOURCEW(IDR_LISTMENU)));
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");

    // The design has a fixed border; start-up makes it resizable.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MAINMENU));
    HWND window =
        CreateWindowExW(WS_EX_CONTROLPARENT, options_.windowClass.c_str(), Widen(kAppTitle).c_str(),
                        style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                        menu, instance, static_cast<GuardedWindow*>(this));
    if (!window) return false;

    RECT frame = {0, 0, layout_.Scale(588), layout_.Scale(491)};
    AdjustWindowRectEx(&frame, style, TRUE, WS_EX_CONTROLPARENT);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top + GetSystemMetrics(SM_CYHSCROLL);
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    tray_.Attach(window, windowClass.hIcon);
    FormCreate();
    // Started by Windows at logon: straight to the tray, never shown first.
    // No activation comes to a hidden window, so start-up is asked for now.
    if (FirstArgument() == "/minimized") {
        PostMessageW(window, kStartupMessage, 0, 0);
        return true;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetTimer(window, kStartupFallbackTimer, kStartupFallbackDelay, nullptr);
    return true;
}

bool TMainDlg::PreTranslate(MSG& message) {
    HWND window = Handle();
    if (!window) return false;
    if (openMessages_.PreTranslate(message)) return true;
    if (accelerators_ && TranslateAcceleratorW(window, accelerators_, &message)) return true;
    return IsDialogMessageW(window, &message) != FALSE;
}

TMainDlg::Handled TMainDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: return OnCreate();
        case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_SIZE: return OnSize(wParam);
        case WM_GETMINMAXINFO: return OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
        case WM_PAINT: return OnPaint();
        case WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        // Themed buttons fill their corners with the parent's colour.
        case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_ACTIVATEAPP: return OnActivateApp(wParam != FALSE);
        case kStartupMessage: AppEvtActivate(); return 0;
        case WM_TIMER: return OnTimer(wParam);
        case WM_COMMAND: return OnCommand(LOWORD(wParam));
        case WM_SYSCOMMAND: return OnSysCommand(wParam);
        case WM_CONTEXTMENU: return OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
        case kTrayCallbackMessage: return OnTrayEvent(LOWORD(lParam), wParam);
        case kUpdateDoneMessage: UpdateCheckDone(); return 0;
        case kChangeMessage: return OnChangeNotified(wParam, static_cast<size_t>(lParam));
        case kProgramCheckedMessage: return OnProgramChecked();
        case kAfterStartupMessage: warningDlg_.PrepareImages(instance_); return 0;
        case WM_COPYDATA: return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        case WM_CLOSE: return OnClose();
        case WM_ENDSESSION: return OnEndSession(wParam != FALSE);
        case WM_DESTROY: return OnDestroy();
        default:
            if (taskbarCreated_ != 0 && message == taskbarCreated_) return OnTaskbarCreated();
            return std::nullopt;
    }
}

TMainDlg::Handled TMainDlg::OnCreate() {
    layout_.Create(Handle(), instance_);
    entryList_.Attach(layout_.List(), true);
    entryList_.SetFactsSource([this](const TSuEntry& entry) {
        return checker_ ? checker_->Listed(entry) : ProgramFacts{};
    });
    // Its few rows are new: a program changed since its check is checked again.
    newEntriesDlg_.SetFactsSource([this](const TSuEntry& entry) {
        return checker_ ? checker_->Facts(entry) : ProgramFacts{};
    });
    return 0;
}

TMainDlg::Handled TMainDlg::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    layout_.PaintHeader(dc);
    EndPaint(Handle(), &paint);
    return 0;
}

TMainDlg::Handled TMainDlg::OnCtlColorStatic(HDC dc, HWND control) {
    if (control != layout_.HeaderTitle() && control != layout_.HeaderLine() &&
        GetDlgCtrlID(control) != IDC_TOP_PICTURE) {
        return std::nullopt;
    }
    SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

TMainDlg::Handled TMainDlg::OnGetMinMaxInfo(MINMAXINFO& info) {
    const SIZE minimum = layout_.MinimumWindowSize();
    info.ptMinTrackSize = {minimum.cx, minimum.cy};
    return 0;
}

TMainDlg::Handled TMainDlg::OnActivateApp(bool active) {
    if (active && phase_ == Phase::kCreated) PostMessageW(Handle(), kStartupMessage, 0, 0);
    return std::nullopt;
}

TMainDlg::Handled TMainDlg::OnTimer(UINT_PTR timer) {
    switch (timer) {
        case kStartupFallbackTimer: AppEvtActivate(); break;
        case kScanTimer: PollScan(); break;  // SuTmrTimer
        case kTrayRetryTimer: ShowTrayIcon(); break;
        case kChangeTimer:
        case kChangeDeadlineTimer: ScanChanges(); break;
        case kFactsTimer:
            KillTimer(Handle(), kFactsTimer);
            factsRefreshDue_ = false;
            entryList_.RefreshFacts();
            newEntriesDlg_.RefreshFacts();
            break;
        default: break;
    }
    return 0;
}

TMainDlg::Handled TMainDlg::OnSysCommand(WPARAM command) {
    if ((command & 0xFFF0) != SC_MINIMIZE) return std::nullopt;
    HideApplication();
    return 0;
}

TMainDlg::Handled TMainDlg::OnContextMenu(HWND control, LPARAM position) {
    if (control != layout_.List()) return std::nullopt;
    POINT at = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    if (at.x == -1 && at.y == -1) {  // from the keyboard
        RECT list;
        GetWindowRect(layout_.List(), &list);
        at = {list.left + 8, list.top + 8};
    }
    ShowPopup(1, -1, at);
    return 0;
}

// JvAppInstancesCmdLineReceived: a second start; its command line itself is
// not looked at.
TMainDlg::Handled TMainDlg::OnCopyData(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != kCommandLineCopyData) return std::nullopt;
    ShowApplication();
    return TRUE;
}

TMainDlg::Handled TMainDlg::OnSize(WPARAM kind) {
    // The minimise button hides the window to the tray, as "Hide" does,
    // when there is a tray icon to come back from.
    if (kind == SIZE_MINIMIZED) {
        if (tray_.Visible()) {
            ShowWindow(Handle(), SW_HIDE);
            inTray_ = true;
        }
        return 0;
    }
    layout_.Arrange();
    InvalidateRect(Handle(), nullptr, FALSE);
    return 0;
}

TMainDlg::Handled TMainDlg::OnCommand(int id) {
    // Until start-up has loaded the lists, only these commands have
    // something to act on.
    const bool needsLists = id != IDM_QUIT && id != IDM_SHOW && id != IDM_ABOUT &&
                            id != IDM_BUGREPORT && id != IDM_CHANGELOG && id != IDM_EXPORT;
    if (needsLists && !guard_.ListsLoaded()) return 0;
    switch (id) {
        case IDM_QUIT: PostMessageW(Handle(), WM_CLOSE, 0, 0); break;
        case IDM_SHOW: ShowApplication(); break;
        case IDM_REFRESH: ScanEntries(); break;
        case IDM_OPENLOG: log_.Open(); break;
        case IDM_SETTINGS: Settings1Click(); break;
        case IDC_WHITE_BTN: white_btnClick(); break;
        case IDC_BLACK_BTN: black_btnClick(); break;
        case IDC_REMOVE_BTN: remove_btnClick(); break;
        case IDC_RUN_BTN: run_btnClick(); break;
        case IDM_SEARCH: Search1Click(); break;
        case IDM_EXPORT_TEXT: ExportList("\t", kExportTextFile); break;
        case IDM_EXPORT_CSV: ExportList(";", kExportCsvFile); break;
        case IDM_WHITELIST:
            EditList("White List Editor", guard_.WhiteList(), "White list", policy_.WhiteLines());
            break;
        case IDM_BLACKLIST:
            EditList("Black List Editor", guard_.BlackList(), "Black list", policy_.BlackLines());
            break;
        case IDM_REMOVED: removedDlg_.Execute(instance_, Handle()); break;
        case IDM_ABOUT: About1Click(); break;
        case IDM_CHECKUPDATE: Checkforupdate1Click(); break;
        case IDM_BUGREPORT: ShellOpen(Handle(), "", kBugTrackerUrl); break;
        case IDM_CHANGELOG: ShellOpen(Handle(), "", kChangeLogUrl); break;
        case IDM_EXPORT: {
            // Ctrl+E opens the "Export" submenu where the list is.
            if (NestedLoopsRefused()) break;
            RECT list;
            GetWindowRect(layout_.List(), &list);
            TrackPopupMenuEx(SubMenuHolding(GetMenu(Handle()), IDM_EXPORT_TEXT),
                             TPM_LEFTALIGN | TPM_RIGHTBUTTON, list.left + 8, list.top + 8, Handle(),
                             nullptr);
            break;
        }
        default: break;
    }
    return 0;
}

// With icon version 4 the anchor comes in wParam: the icon's place for the
// keyboard's menu key, the pointer for a click.
TMainDlg::Handled TMainDlg::OnTrayEvent(UINT event, WPARAM anchor) {
    switch (event) {
        case WM_LBUTTONDBLCLK:  // trayDblClick; a single click does nothing
        case NIN_KEYSELECT: ShowApplication(); break;
        case WM_CONTEXTMENU:
            ShowPopup(0, IDM_SHOW, {GET_X_LPARAM(anchor), GET_Y_LPARAM(anchor)});
            break;
        default: break;
    }
    return 0;
}

void TMainDlg::ShowPopup(int menuIndex, int defaultItem, POINT at) {
    if (NestedLoopsRefused()) return;
    HMENU popup = GetSubMenu(menuResources_[menuIndex].get(), 0);
    if (defaultItem >= 0) SetMenuDefaultItem(popup, defaultItem, FALSE);
    if (menuIndex == 1) RightClickMenuPopup(popup);
    // Without the foreground, a tray menu would not close on a click elsewhere.
    SetForegroundWindow(Handle());
    TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, Handle(), nullptr);
    PostMessageW(Handle(), WM_NULL, 0, 0);
}

// Explorer restarted, or the taskbar came up after us at logon.
TMainDlg::Handled TMainDlg::OnTaskbarCreated() {
    tray_.Restore();
    ShowTrayIcon();
    return 0;
}

void TMainDlg::ShowTrayIcon() {
    if (!tray_.Show()) {
        SetTimer(Handle(), kTrayRetryTimer, kTrayRetryInterval, nullptr);
        return;
    }
    KillTimer(Handle(), kTrayRetryTimer);
    if (hideWhenTrayShows_) HideApplication();
}

// Without a tray icon the window would be unreachable once hidden: it
// stays minimised on the taskbar until the icon shows.
void TMainDlg::HideApplication() {
    hideWhenTrayShows_ = !tray_.Visible();
    // A window never shown (a start in the tray) is not shown to be hidden.
    if (!hideWhenTrayShows_ && !IsWindowVisible(Handle())) {
        inTray_ = true;
        return;
    }
    ShowWindow(Handle(), SW_MINIMIZE);
    if (hideWhenTrayShows_) return;
    ShowWindow(Handle(), SW_HIDE);
    inTray_ = true;
}

void TMainDlg::ShowApplication() {
    hideWhenTrayShows_ = false;
    ShowWindow(Handle(), SW_SHOW);
    if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
    SetForegroundWindow(Handle());
    inTray_ = false;
}

std::string TMainDlg::FirstArgument() const {
    return options_.arguments.empty() ? std::string() : options_.arguments.front();
}

void TMainDlg::OnUnwound() {
    if (!Handle() || phase_ == Phase::kDestroying) return;
    while (scanWanted_ && !ClosingOrLater()) {
        scanWanted_ = false;
        // Every location when any scan asked for meanwhile wanted them.
        Scan(ScanReach::kNotifiedOnly);
    }
    // Reported in windows of their own: a black-list removal that failed
    // while nobody looks must not hold the scans until somebody does.
    const auto report = [this](OpenMessage& open, const std::vector<std::string>& lines,
                               const std::string& text) {
        if (lines.empty() || ClosingOrLater()) return;
        open.Show(OpenMessage::Kind::kError, text, lines);
    };
    report(openMessages_.unjournaled, guard_.TakeUnjournaled(),
           "The removal journal cannot be written, so nothing was removed:");
    report(openMessages_.notRemoved, guard_.TakeNotRemoved(), "Not removed (see the log for why):");
    OfferAdministratorRestart(guard_.TakeNeedsAdministrator());
    if (startupCheckWanted_ && !ClosingOrLater()) {
        startupCheckWanted_ = false;
        quietUpdateCheck_ = true;
        Checkforupdate1Click();
    }
    if (ClosingOrLater()) DestroyWindow(Handle());
}

// A change is scanned at once or gathered (OnLocationChanged), and only once
// the stack has unwound (ScanEntries); a location that cannot be watched, or
// a watcher that stopped, is logged once and left to the poll.
TMainDlg::Handled TMainDlg::OnChangeNotified(WPARAM event, size_t target) {
    if (!watcher_) return 0;
    if (event == ChangeWatcher::kStopped) {
        LogAdd(&log_,
               "Change notifications stopped : " + SystemErrorText(static_cast<DWORD>(target)),
               kLogError);
        return 0;
    }
    if (target >= watcher_->TargetCount()) return 0;
    if (event == ChangeWatcher::kChanged) {
        // Taken first: a change from now on posts again.
        watcher_->Taken(target);
        // What the target watches is read again, whatever its signs say.
        store_.ChangeNotified(watcher_->Target(target));
        if (watcher_->Target(target).tag == kPolicyWatchTag) {
            policyDue_ = true;
        } else if (store_.LastReadSawAll() &&
                   static_cast<LONG>(GetMessageTime() - lastScanStartTime_) < 0) {
            return 0;  // posted before the last scan began, which read the change
        }
        OnLocationChanged();
    } else if (event == ChangeWatcher::kUnarmed && !unarmedLogged_[target]) {
        unarmedLogged_[target] = true;
        LogAdd(&log_, "Change notifications unavailable : " + watcher_->Target(target).tag,
               kLogInfo);
    }
    return 0;
}

// Windows let only an administrator change these: the program offers to
// start again with the rights (the new instance waits for this one to end).
void TMainDlg::OfferAdministratorRestart(const std::vector<std::string>& refused) {
    if (refused.empty() || ClosingOrLater()) return;
    openMessages_.administrator.Show(
        OpenMessage::Kind::kQuestion, "Only an administrator may change these:", refused,
        "Start Pellaro again as administrator?", [this] {
            if (ClosingOrLater()) return;
            if (ShellOpen(Handle(), "runas", options_.programPath, kRestartedArgument, "",
                          SW_SHOWNORMAL)) {
                PostMessageW(Handle(), WM_CLOSE, 0, 0);
            } else {
                LogAdd(&log_, "Not started as administrator", kLogInfo);
            }
        });
}

std::string TMainDlg::ProgramFolder() const { return FolderOf(options_.programPath); }

}  // namespace pellaro
