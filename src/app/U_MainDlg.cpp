#include "app/U_MainDlg.h"

#include <windowsx.h>

#include "actions/FileUtils_win.h"
#include "app/AppInfo.h"
#include "app/InstalledPrograms_win.h"
#include "app/Settings_win.h"
#include "app/SingleInstance_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "actions/Export.h"
#include "actions/Removal_win.h"
#include "lists/ListFile.h"
#include "lists/ListFiles_win.h"
#include "monitor/StartupReader_win.h"
#include "resource.h"
#include "ui/ErrorReport_win.h"
#include "update/U_HTTP_Custo_win.h"
#include "win32/FileIo.h"
#include "win32/SystemError.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

constexpr UINT_PTR kStartupFallbackTimer = 2;
// Start-up normally runs on the first activation. A copy started at logon
// while another program holds the focus may never be activated; it starts
// up after this delay all the same, so the guard never sleeps.
constexpr UINT kStartupFallbackDelay = 1500;
constexpr UINT kStartupMessage = WM_APP + 2;
constexpr int kLogMaxLines = 10000;

}  // namespace

TMainDlg::TMainDlg(MainDlgOptions options)
    : options_(std::move(options)),
      settingsDlg_(options_.programPath),
      aboutDlg_(options_.programPath) {}

TMainDlg::~TMainDlg() {
    if (window_) DestroyWindow(window_);
    for (HMENU menu : menuResources_) {
        if (menu) DestroyMenu(menu);
    }
}

bool TMainDlg::Create(HINSTANCE instance) {
    instance_ = instance;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = options_.windowClass.c_str();
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return false;
    }
    accelerators_ = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    menuResources_[0] = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_TRAYMENU));
    menuResources_[1] = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_LISTMENU));
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");

    // The design has a fixed border; start-up makes it resizable.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MAINMENU));
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, options_.windowClass.c_str(),
                              Widen(kAppTitle).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu, instance, this);
    if (!window_) return false;

    RECT frame = {0, 0, layout_.Scale(588), layout_.Scale(491)};
    AdjustWindowRectEx(&frame, style, TRUE, WS_EX_CONTROLPARENT);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top + GetSystemMetrics(SM_CYHSCROLL);
    SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    tray_.Attach(window_, windowClass.hIcon);
    FormCreate();
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    SetTimer(window_, kStartupFallbackTimer, kStartupFallbackDelay, nullptr);
    return true;
}

bool TMainDlg::PreTranslate(MSG& message) {
    if (!window_) return false;
    if (accelerators_ && TranslateAcceleratorW(window_, accelerators_, &message)) return true;
    return IsDialogMessageW(window_, &message) != FALSE;
}

// No exception may cross into the window system: whatever a handler raises
// ends that handler and reaches the general error report.
LRESULT CALLBACK TMainDlg::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<TMainDlg*>(create->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TMainDlg*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return GuardedCall(
        window, [&] { return self->HandleMessage(message, wParam, lParam); }, LRESULT{0});
}

LRESULT TMainDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            layout_.Create(window_, instance_);
            entryList_.Attach(layout_.List());
            return 0;
        case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_SIZE: OnSize(wParam); return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            const SIZE minimum = layout_.MinimumWindowSize();
            info->ptMinTrackSize = {minimum.cx, minimum.cy};
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window_, &paint);
            layout_.PaintHeader(dc);
            EndPaint(window_, &paint);
            return 0;
        }
        case WM_CTLCOLORSTATIC: {
            const HWND control = reinterpret_cast<HWND>(lParam);
            if (control == layout_.HeaderTitle() || control == layout_.HeaderLine() ||
                GetDlgCtrlID(control) == IDC_TOP_PICTURE) {
                SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
                return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
            }
            break;
        }
        case WM_CTLCOLORBTN:
            // Themed buttons fill their corners with the parent's colour.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_ACTIVATEAPP:
            if (wParam && !startedUp_) PostMessageW(window_, kStartupMessage, 0, 0);
            break;
        case kStartupMessage: AppEvtActivate(); return 0;
        case WM_TIMER:
            if (wParam == kStartupFallbackTimer) {
                KillTimer(window_, kStartupFallbackTimer);
                AppEvtActivate();
            } else if (wParam == kScanTimer) {
                SuTmrTimer();
            }
            return 0;
        case WM_COMMAND: OnCommand(LOWORD(wParam)); return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                HideApplication();
                return 0;
            }
            break;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(wParam) == layout_.List()) {
                POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                if (at.x == -1 && at.y == -1) {  // from the keyboard
                    RECT list;
                    GetWindowRect(layout_.List(), &list);
                    at = {list.left + 8, list.top + 8};
                }
                ShowPopup(1, -1, at);
                return 0;
            }
            break;
        case kTrayCallbackMessage: OnTrayEvent(LOWORD(lParam)); return 0;
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            if (!data || data->dwData != kCommandLineCopyData) break;
            // JvAppInstancesCmdLineReceived: a second start; its command
            // line itself is not looked at.
            ShowApplication();
            return TRUE;
        }
        case WM_CLOSE:
            FormClose();
            DestroyWindow(window_);
            return 0;
        case WM_ENDSESSION:
            if (wParam) {
                FormClose();
                FormDestroy();
            }
            return 0;
        case WM_DESTROY:
            FormDestroy();
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
            return 0;
        default:
            if (message == taskbarCreated_ && taskbarCreated_ != 0) {
                tray_.Restore();
                return 0;
            }
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void TMainDlg::OnSize(WPARAM kind) {
    // The minimise button hides the window to the tray, as "Hide" does.
    if (kind == SIZE_MINIMIZED) {
        ShowWindow(window_, SW_HIDE);
        inTray_ = true;
        return;
    }
    layout_.Arrange();
    InvalidateRect(window_, nullptr, FALSE);
}

void TMainDlg::OnCommand(int id) {
    // Until start-up has made the log and the lists, only these commands
    // have something to act on.
    const bool needsStartUp = id != IDM_QUIT && id != IDM_SHOW && id != IDM_ABOUT &&
                              id != IDM_BUGREPORT && id != IDM_CHANGELOG && id != IDM_EXPORT;
    if (needsStartUp && !whiteList_) return;
    switch (id) {
        case IDM_QUIT: PostMessageW(window_, WM_CLOSE, 0, 0); break;
        case IDM_SHOW: ShowApplication(); break;
        case IDM_REFRESH: SuTmrTimer(); break;
        case IDM_OPENLOG:
            if (log_) log_->Open();
            break;
        case IDM_SETTINGS: Settings1Click(); break;
        case IDC_WHITE_BTN: white_btnClick(); break;
        case IDC_BLACK_BTN: black_btnClick(); break;
        case IDC_REMOVE_BTN: remove_btnClick(); break;
        case IDC_RUN_BTN: run_btnClick(); break;
        case IDM_SEARCH: Search1Click(); break;
        case IDM_EXPORT_TEXT: ExportList("\t", "txt"); break;
        case IDM_EXPORT_CSV: ExportList(";", "csv"); break;
        case IDM_WHITELIST: EditList("White List Editor", *whiteList_, "White list"); break;
        case IDM_BLACKLIST: EditList("Black List Editor", *blackList_, "Black list"); break;
        case IDM_ABOUT: About1Click(); break;
        case IDM_CHECKUPDATE: Checkforupdate1Click(); break;
        case IDM_BUGREPORT: ShellOpen(window_, "", kBugTrackerUrl); break;
        case IDM_CHANGELOG: ShellOpen(window_, "", kChangeLogUrl); break;
        case IDM_EXPORT: {
            // Ctrl+E opens the "Export" submenu where the list is.
            RECT list;
            GetWindowRect(layout_.List(), &list);
            HMENU actionMenu = GetSubMenu(GetMenu(window_), 2);
            TrackPopupMenuEx(GetSubMenu(actionMenu, 1), TPM_LEFTALIGN | TPM_RIGHTBUTTON,
                             list.left + 8, list.top + 8, window_, nullptr);
            break;
        }
        default: break;
    }
}

void TMainDlg::OnTrayEvent(UINT event) {
    switch (event) {
        case WM_LBUTTONDBLCLK:  // trayDblClick; a single click does nothing
        case NIN_KEYSELECT: ShowApplication(); break;
        case WM_CONTEXTMENU: {
            POINT at;
            GetCursorPos(&at);
            ShowPopup(0, IDM_SHOW, at);
            break;
        }
        default: break;
    }
}

void TMainDlg::ShowPopup(int menuIndex, int defaultItem, POINT at) {
    HMENU popup = GetSubMenu(menuResources_[menuIndex], 0);
    if (defaultItem >= 0) SetMenuDefaultItem(popup, defaultItem, FALSE);
    if (menuIndex == 1) RightClickMenuPopup(popup);
    // Without the foreground, a tray menu would not close on a click elsewhere.
    SetForegroundWindow(window_);
    TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, window_, nullptr);
    PostMessageW(window_, WM_NULL, 0, 0);
}

void TMainDlg::HideApplication() {
    ShowWindow(window_, SW_MINIMIZE);
    ShowWindow(window_, SW_HIDE);
    inTray_ = true;
}

void TMainDlg::ShowApplication() {
    ShowWindow(window_, SW_SHOW);
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    SetForegroundWindow(window_);
    inTray_ = false;
}

std::string TMainDlg::FirstArgument() const {
    return options_.arguments.empty() ? std::string() : options_.arguments.front();
}

void TMainDlg::AppEvtActivate() {
    // 1. Unhook: start-up runs once per process.
    if (startedUp_) return;
    startedUp_ = true;
    KillTimer(window_, kStartupFallbackTimer);

    // 2. Make the window resizable.
    SetWindowLongPtrW(window_, GWL_STYLE,
                      GetWindowLongPtrW(window_, GWL_STYLE) | WS_THICKFRAME | WS_MAXIMIZEBOX);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // 3. First run: no recorded path and no "settings.ini" with content.
    //    Every start records the path.
    const bool firstRun =
        !ProgramPathRecorded(kAppTitle) && !FileExistsNotEmpty(ProgramFolder() + kSettingsFileName);
    RecordProgramPath(kAppTitle, options_.programPath);

    // 4. Caption and tray icon.
    const std::string caption =
        std::string(kAppTitle) + " v" + FileVersionText(options_.programPath);
    SetWindowTextW(window_, Widen(caption).c_str());
    tray_.SetTip(caption);
    tray_.Show();

    // 5. and 6. Snapshot and log.
    snapshot_ = std::make_unique<EntryLineList>(comparer_);
    dataFolder_ = GetDataFolder(options_.programPath, kAppTitle);
    log_ = std::make_unique<TKLog>(dataFolder_ + kAppTitle + ".log", false, kLogMaxLines,
                                   logEnvironment_);

    // 7. The start-up header.
    WriteStartupHeader(caption);

    // 8. The white and black lists.
    LoadLists();

    // 9. Started by Windows at logon: straight to the tray.
    if (FirstArgument() == "/minimized") HideApplication();

    // 10. A portable copy says so in its settings, which travel with it.
    if (IsPortableMode()) WriteSetting("Portable", "Yes");

    // 11. The first run asks whether to load at startup, ticked in advance;
    //     the settings are in place before the first scan.
    if (firstRun) {
        settingsDlg_.ForceStartup = true;
        settingsDlg_.Execute(instance_, window_);
    }

    // 12. The scan loop: the first scan runs at once.
    firstScan_ = true;
    scanTimerEnabled_ = true;
    SuTmrTimer();

    // 13. The update check of every start, which tells the user only about
    //     a newer version.
    updateEngine_ = std::make_unique<TRivuRida>(log_.get(), kAppTitle);
    updateEngine_->BaseAddress = options_.updateCheckAddress;
    if (options_.checkForUpdateAtStart) {
        quietUpdateCheck_ = true;
        Checkforupdate1Click();
    }
}

void TMainDlg::WriteStartupHeader(const std::string& caption) {
    TKLog* log = log_.get();
    LogAdd(log, "Starting", kLogInfo);
    LogAdd(log, "Debug mode", kLogVerbose);
    LogAdd(log, options_.programPath, kLogInfo);
    LogAdd(log, caption, kLogInfo);
    LogAdd(log, "Windows : " + GetWindowsVersionText(), kLogInfo);
    LogAdd(log, std::string("64Bits : ") + YesNo(IsWow64()), kLogInfo);
    LogAdd(log, std::string("Administrator : ") + YesNo(IsAdministrator()), kLogInfo);
    LogAdd(log, std::string("Portable : ") + YesNo(IsPortableMode()), kLogInfo);
    LogAdd(log, "OpenSSL : " + GetSslVersionText(), kLogInfo);
    if (!options_.arguments.empty()) LogAdd(log, FirstArgument(), kLogInfo);
}

void TMainDlg::FormClose() {
    KillTimer(window_, kScanTimer);
    scanTimerEnabled_ = false;
    const std::string virtualStore = CleanVirtualStore(FolderOf(options_.programPath));
    if (!virtualStore.empty()) {
        LogAdd(log_.get(), "Cleaning VirtualStore : " + virtualStore, kLogVerbose);
    }
    if (IsPortableMode()) PortableExit();
}

// A portable copy leaves nothing behind but its "settings.ini": the data
// folder goes, and the registry traces once the settings are safe in the
// file.
void TMainDlg::PortableExit() {
    if (dataFolder_.empty()) dataFolder_ = GetDataFolder(options_.programPath, kAppTitle);
    const std::string programFolder = ProgramFolder();
    if (SameTextAscii(dataFolder_, programFolder)) {
        // The data folder fell back to the program folder: only the files
        // the program made there go, never the folder's other files.
        for (const char* name :
             {"Pellaro.log", "white.lst", "black.lst", "export.txt", "export.csv"}) {
            WideDeleteFile(programFolder + name);
        }
    } else {
        DeleteFolderFiles(dataFolder_.substr(0, dataFolder_.size() - 1), "*");
    }
    if (log_) log_->DetachFile();
    RemoveMakerFolderIfEmpty();
    if (ExportSettings(kAppTitle, programFolder + kSettingsFileName)) {
        DeleteSettingsKey(kAppTitle);
        DeleteProgramPathValue(kAppTitle);
        RemoveMakerKeyIfEmpty();
    }
}

// A portable copy brings its settings from "settings.ini" into the registry
// for the time it runs.
void TMainDlg::FormCreate() {
    if (IsPortableMode()) ImportSettings(kAppTitle, ProgramFolder() + kSettingsFileName);
}

std::string TMainDlg::ProgramFolder() const { return FolderOf(options_.programPath); }

// Frees what the window owns, in the order of the design; the log saves
// itself as it goes.
void TMainDlg::FormDestroy() {
    snapshot_.reset();
    log_.reset();
    whiteList_.reset();
    blackList_.reset();
    updateEngine_.reset();
    tray_.Hide();
}

}  // namespace pellaro
