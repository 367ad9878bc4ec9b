// The main window's life: start-up on the first activation, the header of
// the log, and the closing, the logoff and the portable exit.
#include "app/U_MainDlg.h"

#include "actions/FileUtils_win.h"
#include "actions/Shortcut_win.h"
#include "app/AppInfo.h"
#include "app/DataFiles.h"
#include "app/InstalledPrograms_win.h"
#include "app/Settings_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "lists/ListFile.h"
#include "ui/NestedLoops_win.h"
#include "update/U_HTTP_Custo_win.h"
#include "win32/WideText.h"
#include "monitor/WatchedLocations_win.h"

namespace pellaro {

void TMainDlg::AppEvtActivate() {
    // 1. Unhook: start-up runs once per process.
    if (phase_ != Phase::kCreated) return;
    Busy busy(*this);
    EnterPhase(Phase::kStarting);
    KillTimer(Handle(), kStartupFallbackTimer);
    LoadInstallerFunctions();

    // 2. Make the window resizable.
    SetWindowLongPtrW(Handle(), GWL_STYLE,
                      GetWindowLongPtrW(Handle(), GWL_STYLE) | WS_THICKFRAME | WS_MAXIMIZEBOX);
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // 3. First run: no recorded path and no "settings.ini" with content.
    //    Every start records the path.
    const bool firstRun =
        !ProgramPathRecorded(kAppTitle) && !FileExistsNotEmpty(ProgramFolder() + kSettingsFileName);
    RecordProgramPath(kAppTitle, options_.programPath);

    // 4. Caption and tray icon.
    const std::string caption =
        std::string(kAppTitle) + " v" + FileVersionText(options_.programPath);
    SetWindowTextW(Handle(), Widen(caption).c_str());
    tray_.SetTip(caption);
    ShowTrayIcon();

    // 5. and 6. Log and data folder.
    dataFolder_ = GetDataFolder(options_.programPath, kAppTitle);
    wow64_ = IsWow64();
    store_.Open(dataFolder_, wow64_);
    guard_.SetEvents(&eventLog_);
    log_.AttachFile(dataFolder_ + kLogFileName.text);

    // 7. The start-up header; change notifications are armed first, so
    //    that it can say whether they are active.
    StartWatchingChanges();
    checker_ = std::make_unique<ProgramChecker>(Handle(), kProgramCheckedMessage);
    store_.PauseWhileReading(checker_.get());
    WriteStartupHeader(caption);

    // 8. The white and black lists; what the journal's folder holds that
    //    no record names.
    guard_.LoadLists();
    store_.Journal().LogUnnamedFiles(&log_);
    guard_.LoadSnapshot();
    settingsDlg_.Policy = &policy_;
    ReadPolicy();

    // 9. Started by Windows at logon: straight to the tray.
    if (FirstArgument() == "/minimized") HideApplication();

    // 10. A portable copy says so in its settings, which travel with it.
    if (IsPortableMode()) WriteSetting(kPortableSetting.name, "Yes");

    // 11. The first run asks whether to load at startup, ticked in advance;
    //     the settings are in place before the first scan.
    if (firstRun) {
        settingsDlg_.ForceStartup = true;
        settingsDlg_.Execute(instance_, Handle());
    }
    if (ClosingOrLater()) return;

    // 12. The scan loop: the first scan runs as soon as start-up returns;
    //     it is quiet only without a saved snapshot (LoadSnapshot).
    EnterPhase(Phase::kStarted);
    ScanEntries();
    // The warning's icons are made ahead of the first warning, once the
    // first scan (which runs as this call unwinds) is done.
    PostMessageW(Handle(), kAfterStartupMessage, 0, 0);

    // 13. The update check of every start, which tells the user only about
    //     a newer version; it starts after the first scan.
    updateEngine_ = std::make_unique<TRivuRida>(&log_, kAppTitle);
    updateEngine_->BaseAddress = options_.updateCheckAddress;
    startupCheckWanted_ = options_.checkForUpdateAtStart && UpdateCheckAtStart();
}

void TMainDlg::WriteStartupHeader(const std::string& caption) {
    LogAdd(&log_, "Starting", kLogInfo);
    LogAdd(&log_, "Debug mode", kLogVerbose);
    LogAdd(&log_, options_.programPath, kLogInfo);
    LogAdd(&log_, caption, kLogInfo);
    LogAdd(&log_, "Windows : " + GetWindowsVersionText(), kLogInfo);
    LogAdd(&log_, std::string("64Bits : ") + YesNo(wow64_), kLogInfo);
    LogAdd(&log_, std::string("Administrator : ") + YesNo(IsAdministrator()), kLogInfo);
    LogAdd(&log_, std::string("Portable : ") + YesNo(IsPortableMode()), kLogInfo);
    LogAdd(&log_, "OpenSSL : " + GetSslVersionText(), kLogInfo);
    if (!options_.arguments.empty()) LogAdd(&log_, FirstArgument(), kLogInfo);
    LogAdd(&log_, std::string("Change notifications : ") + YesNo(watcher_ != nullptr), kLogInfo);
    if (watcher_) {
        for (const size_t target : watcher_->UnarmedAtStart()) {
            OnChangeNotified(ChangeWatcher::kUnarmed, target);
        }
    }
}

// The close is never refused: the nested loops end first (the editor as by
// its "Close", a warning as by its close box, message boxes and menus
// dismissed), and the window goes once they have unwound.
TMainDlg::Handled TMainDlg::OnClose() {
    EnterPhase(Phase::kClosing);
    EndNestedLoops();
    openMessages_.CloseAll();
    return 0;
}

// Logging off: the process may end as soon as this returns, whatever is on
// the stack. What must last is written now; nothing is freed.
TMainDlg::Handled TMainDlg::OnEndSession(bool ending) {
    if (!ending) return 0;
    EnterPhase(Phase::kClosing);
    EndNestedLoops();
    try {
        SaveLists();  // an open editor's changes
    } catch (const std::exception& error) {
        LogAdd(&log_, error.what(), kLogError);
    }
    FormClose();
    log_.Save();
    return 0;
}

void TMainDlg::StartWatchingChanges() {
    if (!options_.changeNotifications) return;
    watcher_ = std::make_unique<ChangeWatcher>(Handle(), kChangeMessage, WatchTargets());
    unarmedLogged_.assign(watcher_->TargetCount(), false);
}

// A Startup folder moved elsewhere is watched where it is now. The old
// watcher ends first (it shares its readers' change counts); a change made
// before the new one is armed is caught by the scan that follows.
void TMainDlg::FollowMovedFolders() {
    if (!watcher_ || phase_ != Phase::kStarted) return;
    const std::vector<WatchTarget> targets = WatchTargets();
    bool same = targets.size() == watcher_->TargetCount();
    for (size_t i = 0; same && i < targets.size(); ++i) {
        same = targets[i].folder == watcher_->Target(i).folder;
    }
    if (same) return;
    LogAdd(&log_, "Startup folders moved : watching them where they are now", kLogInfo);
    store_.FoldersMoved();
    watcher_.reset();
    StartWatchingChanges();
    SetTimer(Handle(), kChangeTimer, kChangeDelay, nullptr);
}

TMainDlg::Handled TMainDlg::OnDestroy() {
    FormClose();
    EnterPhase(Phase::kDestroying);
    FormDestroy();
    PostQuitMessage(0);
    return 0;
}

void TMainDlg::FormClose() {
    if (phase_ >= Phase::kClosed) return;
    EnterPhase(Phase::kClosed);
    openMessages_.CloseAll();
    KillTimer(Handle(), kScanTimer);
    KillTimer(Handle(), kChangeTimer);
    KillTimer(Handle(), kChangeDeadlineTimer);
    KillTimer(Handle(), kFactsTimer);
    watcher_.reset();  // its thread ends here
    store_.PauseWhileReading(nullptr);
    pollPause_.reset();
    warningPause_.reset();
    checker_.reset();  // and its, after the check under way
    guard_.Close();
    const std::string virtualStore = CleanVirtualStore(FolderOf(options_.programPath));
    if (!virtualStore.empty()) {
        LogAdd(&log_, "Cleaning VirtualStore : " + virtualStore, kLogVerbose);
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
        for (const char* name : kDataFiles) {
            WideDeleteFile(programFolder + name);
        }
        const std::string removed = programFolder + kRemovedFolderName;
        DeleteFolderFiles(removed, "*");
        RemoveDirectoryW(Widen(removed).c_str());
    } else {
        DeleteFolderFiles(dataFolder_.substr(0, dataFolder_.size() - 1), "*");
    }
    log_.DetachFile();
    RemoveMakerFolderIfEmpty();
    if (MoveSettingsToIni(kAppTitle, programFolder + kSettingsFileName)) {
        DeleteProgramPathValue(kAppTitle);
        RemoveMakerKeyIfEmpty();
    }
}

// A portable copy brings its settings from "settings.ini" into the registry
// for the time it runs.
void TMainDlg::FormCreate() {
    if (IsPortableMode()) ImportSettings(kAppTitle, ProgramFolder() + kSettingsFileName);
}

// The window is going and nothing of ours is on the stack: the log is
// saved, the update engine and the tray icon go. The lists and the snapshot
// stay with the object.
void TMainDlg::FormDestroy() {
    KillTimer(Handle(), kTrayRetryTimer);
    log_.Save();
    updateEngine_.reset();
    tray_.Hide();
    AllowNestedLoops();
}

}  // namespace pellaro
