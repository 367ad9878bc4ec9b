// The main window: owns the log, the guard (which holds the rules and the
// entries), the scan timer, and runs start-up, tray behaviour and the
// clean-up at closing. It asks the user for the guard (GuardPrompts).
//
// Everything runs on one thread, and every dialog and message box runs a
// message loop of its own; see "The one thread" in docs/decisions.md before
// changing this class.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/Removal_win.h"
#include "actions/U_RemovedDlg.h"
#include "app/LogEnvironment_win.h"
#include "app/MainLayout_win.h"
#include "app/Tray_win.h"
#include "app/U_Log.h"
#include "app/U_SettingsDlg.h"
#include "lists/U_EditorDlg.h"
#include "monitor/ChangeWatcher_win.h"
#include "monitor/ProgramChecker_win.h"
#include "monitor/EntryLineList.h"
#include "monitor/EntryListView_win.h"
#include "app/AdminPolicy.h"
#include "app/EventLog_win.h"
#include "monitor/GuardStore_win.h"
#include "monitor/StartupGuard.h"
#include "monitor/U_NewEntriesDlg.h"
#include "monitor/U_WarningDlg.h"
#include "ui/GuardedWindow_win.h"
#include "ui/OpenMessage_win.h"
#include "ui/U_about.h"
#include "update/U_Rivu_Rida.h"
#include "update/UpdateQuery.h"
#include "win32/AppMessages.h"
#include "win32/OrdinalCompare.h"

namespace pellaro {

struct MainDlgOptions {
    std::string programPath;
    std::vector<std::string> arguments;  // the command line without the program
    std::wstring windowClass;            // unique per program file (one-instance rule)
    std::string updateCheckAddress = kUpdateCheckAddress;
    // Tests that count log lines turn the start-up check off; the program
    // always runs it.
    bool checkForUpdateAtStart = true;
    // Tests put a shell here that refuses the tray icon; the program uses
    // the real one.
    ShellNotify shellNotify = nullptr;
    // The 2000 ms poll; tests turn it off so that only a change
    // notification can start a scan.
    bool pollScans = true;
    // Change notifications on every watched key and folder; a benchmark
    // turns them off to compare with the poll alone.
    bool changeNotifications = true;
};

class TMainDlg : private GuardedWindow,
                 private GuardPrompts,
                 private WarningActions,
                 private RemovedEntriesActions {
public:
    explicit TMainDlg(MainDlgOptions options);
    ~TMainDlg() override;

    // Creates the window and shows it; start-up follows on first activation.
    bool Create(HINSTANCE instance);
    using GuardedWindow::Handle;
    // Accelerators and dialog keys of the main window; true when handled.
    bool PreTranslate(MSG& message);

    // Read by tests and by the parts that receive the main window's objects.
    TKLog* Log() { return &log_; }
    const TKLog* Log() const { return &log_; }
    bool StartedUp() const { return phase_ >= Phase::kStarting; }
    bool InTray() const { return inTray_; }
    const std::string& DataFolder() const { return dataFolder_; }
    const TrayIcon& Tray() const { return tray_; }
    const MainLayout& Layout() const { return layout_; }
    const EntryLineList* Snapshot() const { return &guard_.Snapshot(); }
    // The two lists, which the list operations and the editor work on.
    EntryLineList* WhiteList() { return &guard_.WhiteList(); }
    EntryLineList* BlackList() { return &guard_.BlackList(); }
    const EntryListView& EntryList() const { return entryList_; }
    bool ScanTimerEnabled() const { return phase_ == Phase::kStarted; }
    int ScanCount() const { return guard_.ScanCount(); }
    // The last scan asked every location's sign (a poll's), not only read
    // what notifications named.
    bool LastScanAskedEverySign() const { return store_.LastReadSawAll(); }
    bool WatchingChanges() const { return watcher_ != nullptr; }
    size_t ProgramChecksDone() const { return checker_ ? checker_->ChecksDone() : 0; }
    const TRivuRida* UpdateEngine() const { return updateEngine_.get(); }

    // The start-up of the first activation; runs once per process.
    void AppEvtActivate();
    void HideApplication();
    void ShowApplication();
    // One scan of every watched location (timer, F5, start-up, commands):
    // now when nothing of the main window is on the stack, else as soon as
    // the stack has unwound. Scans never nest and never overlap.
    void ScanEntries() { Scan(ScanReach::kEveryLocation); }
    // The poll's scan (its timer): a little later while a check runs.
    void PollScan();
    // A watched location changed.
    void OnLocationChanged();
    // The burst's scan (either timer).
    void ScanChanges();
    // How long the last scan took, in milliseconds, its warnings included
    // (for the benchmarks).
    double LastScanMs() const { return lastScanMs_; }
    // How long the last scan's filling of the list took (0: not filled).
    double LastFillMs() const { return lastFillMs_; }

    // The list operations on entries (StartupGuard), for the commands, the
    // warnings and the tests.
    void AddToWhiteList(const TSuEntry& entry) override { AddToWhiteList(std::vector{entry}); }
    void AddToBlackList(const TSuEntry& entry) override { AddToBlackList(std::vector{entry}); }
    void AddToWhiteList(const std::vector<TSuEntry>& entries) { guard_.AddToWhiteList(entries); }
    void AddToBlackList(const std::vector<TSuEntry>& entries) { guard_.AddToBlackList(entries); }
    void WarningShown() override { warningPause_.reset(); }
    void RemoveWarnedEntry(const TSuEntry& entry) override {
        guard_.Remove(entry, RemovalReason::kWarning);
    }
    const JournalFile& Journal() const { return store_.Journal(); }
    // "Removed Entries": the journal's records, and putting them back or
    // forgetting them.
    std::vector<RemovalRecord> RemovedRecords() override { return guard_.Records(); }
    bool CopyLost(const RemovalRecord& record) override {
        return record.IsFile() && !guard_.CopyExists(record);
    }
    void RestoreRecords(const std::vector<RemovalRecord>& records) override;
    void ForgetRecords(const std::vector<RemovalRecord>& records) override;
    // The main window's commands: each takes the entries of the selected
    // rows once, first, and then acts on them.
    void white_btnClick();
    void black_btnClick();
    void remove_btnClick();
    void run_btnClick();
    void Search1Click();
    void ExportList(const std::string& separator, const std::string& fileName);

private:
    using Handled = std::optional<LRESULT>;
    static constexpr UINT_PTR kScanTimer = 1;  // SuTmr
    static constexpr UINT kScanInterval = 2000;
    static constexpr UINT_PTR kStartupFallbackTimer = 2;
    static constexpr UINT_PTR kTrayRetryTimer = 3;
    // A watched location changed (kChangeMessage): the first change of a
    // quiet period is scanned at once; the rest of a burst gives one scan
    // this long after its last change, and one at least every
    // kChangeDeadline while the changes go on.
    static constexpr UINT_PTR kChangeTimer = 4;
    static constexpr UINT kChangeDelay = 20;
    static constexpr UINT_PTR kChangeDeadlineTimer = 7;
    static constexpr UINT kChangeDeadline = 250;
    static constexpr UINT_PTR kFactsTimer = 6;
    static constexpr UINT kFactsDelay = 250;
    // The poll waits for a check of who made a program to end, asking at
    // most this many times this long, rather than share the processor.
    static constexpr UINT kPollRetryDelay = 10;
    static constexpr int kMostPollRetries = 50;
    // While a program fights the removal of its entry (a removal repeated in
    // the last few seconds), a change scans after half a second: each turn
    // of the fight then costs two scans a second, not fifty.
    static constexpr UINT kFightDelay = 500;
    static constexpr uint64_t kFightMemoryMs = 5000;

    // Messages, one handler each.
    Handled OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    Handled OnCreate();
    Handled OnPaint();
    Handled OnCtlColorStatic(HDC dc, HWND control);
    Handled OnGetMinMaxInfo(MINMAXINFO& info);
    Handled OnActivateApp(bool active);
    Handled OnTimer(UINT_PTR timer);
    Handled OnCommand(int id);
    Handled OnSysCommand(WPARAM command);
    Handled OnContextMenu(HWND control, LPARAM position);
    Handled OnTrayEvent(UINT event, WPARAM anchor);
    Handled OnCopyData(const COPYDATASTRUCT* data);
    Handled OnSize(WPARAM kind);
    Handled OnNotify(const NMHDR& header);
    Handled OnClose();
    Handled OnEndSession(bool ending);
    Handled OnDestroy();
    Handled OnChangeNotified(WPARAM event, size_t target);
    void StartWatchingChanges();
    void FollowMovedFolders();
    Handled OnProgramChecked();
    void LogPublishers();
    // The administrator's policy (U_MainDlg_Policy.cpp).
    std::vector<WatchTarget> WatchTargets() const;
    void ReadPolicy();
    void EnforceLoadAtStartup();
    bool UpdateCheckAtStart() const;
    static constexpr char kPolicyWatchTag[] = "Policy";
    Handled OnTaskbarCreated();
    // The deferred work: the wanted scan, the start-up update check, the
    // close. Runs when nothing of the main window is on the stack.
    void OnUnwound() override;

    void ShowPopup(int menuIndex, int defaultItem, POINT at);
    void ShowTrayIcon();
    void WriteStartupHeader(const std::string& caption);
    void EnableScanTimer();
    // What the guard asks: the warning dialog for a new entry; the entries
    // that appeared while the program was not running, in one window.
    void Warn(const TSuEntry& entry) override;
    void WarnAll(const std::vector<TSuEntry>& entries) override;
    bool AllowOverwrite(const RemovalRecord& record) override;
    void RefuseSelfBlackListing() override;
    bool Closing() const override { return ClosingOrLater(); }
    void LogPlanted(const std::vector<TSuEntry>& entries);
    void ShowRowDetail(const TSuEntry& entry);
    void SaveLists();
    void FormCreate();
    void FormClose();
    void PortableExit();
    void FormDestroy();
    void Settings1Click();
    void EditList(const char* caption, EntryLineList& list, const char* name,
                  std::vector<std::string> policyLines);
    void About1Click();
    void Checkforupdate1Click();
    void UpdateCheckDone();
    HWND MessageOwner() const;
    void RightClickMenuPopup(HMENU menu);
    std::string ProgramFolder() const;
    void OfferAdministratorRestart(const std::vector<std::string>& refused);
    std::string FirstArgument() const;

    MainDlgOptions options_;
    HINSTANCE instance_ = nullptr;
    HACCEL accelerators_ = nullptr;
    MenuHandle menuResources_[2];  // tray and list menus
    UINT taskbarCreated_ = 0;
    MainLayout layout_;
    TrayIcon tray_;
    WinLogEnvironment logEnvironment_;
    TSettingsDlg settingsDlg_;
    TWarningDlg warningDlg_{*this};
    TNewEntriesDlg newEntriesDlg_{*this};
    TEditorDlg editorDlg_;
    TRemovedDlg removedDlg_{*this};
    TAboutDlg aboutDlg_;
    // What waits for the user without holding the scans, each in a window
    // of its own; a close closes them unanswered.
    struct OpenMessages {
        OpenMessage newVersion;
        OpenMessage administrator;  // the offer to start again with the rights
        OpenMessage unjournaled;
        OpenMessage notRemoved;

        std::array<OpenMessage*, 4> All() {
            return {&newVersion, &administrator, &unjournaled, &notRemoved};
        }
        void CloseAll() {
            for (OpenMessage* open : All()) open->Close();
        }
        bool PreTranslate(MSG& message) {
            return std::ranges::any_of(
                All(), [&](OpenMessage* open) { return open->PreTranslate(message); });
        }
    } openMessages_;

    OrdinalTextComparer comparer_;
    EntryListView entryList_;

    // Owned for the whole run, freed only with the main window object,
    // after its window and every loop on the stack are gone.
    TKLog log_;
    WinEventLog eventLog_;  // outlives the guard, which reports to it
    WinGuardStore store_;
    StartupGuard guard_;
    std::unique_ptr<TRivuRida> updateEngine_;
    std::string dataFolder_;
    bool wow64_ = false;  // asked once, at start-up

    // The window's life; it only moves forward:
    //   kCreated  -> kStarting   the first activation runs start-up, once;
    //   kStarting -> kStarted    start-up armed the scan loop;
    //   any       -> kClosing    a close or a logoff was asked for: nested
    //                            loops end, and the window goes once the
    //                            stack has unwound; nothing new is asked;
    //   kClosing  -> kClosed     FormClose ran: nothing is scanned or saved;
    //   any       -> kDestroying WM_DESTROY: nothing deferred runs any more.
    enum class Phase { kCreated, kStarting, kStarted, kClosing, kClosed, kDestroying };
    Phase phase_ = Phase::kCreated;
    void EnterPhase(Phase phase) { phase_ = std::max(phase_, phase); }
    bool ClosingOrLater() const { return phase_ >= Phase::kClosing; }
    // What a scan reads: every location, or (for change notifications)
    // only those they named; one put off until the stack unwinds reads
    // every location if any scan asked for meanwhile did.
    enum class ScanReach { kEveryLocation, kNotifiedOnly };
    void Scan(ScanReach reach);
    // A scan asked for while something of the window is on the stack; it
    // runs once the stack has unwound (OnUnwound). It reads every location
    // unless each scan asked for was for notifications.
    bool scanWanted_ = false;
    bool wantedReadsAll_ = false;

    bool inTray_ = false;
    bool hideWhenTrayShows_ = false;
    std::unique_ptr<ChangeWatcher> watcher_;
    std::unique_ptr<ProgramChecker> checker_;
    AdminPolicy policy_;
    bool policyRead_ = false;
    bool policyDue_ = true;  // a policy key changed: read again before the next scan
    int pollRetries_ = 0;
    // Changes wait for kChangeTimer or kChangeDeadlineTimer.
    bool changeBurst_ = false;
    // A scan for changes is asked for (at once or put off until the stack
    // unwinds), and GetTickCount64 when the last one ended: the poll's scans
    // do not make a change wait.
    bool changeScanDue_ = false;
    uint64_t lastChangeScanEnd_ = 0;
    DWORD lastScanStartTime_ = 0;  // GetTickCount (as GetMessageTime) when it began
    // Held from a poll's first retry to its scan: no new check starts.
    std::optional<ProgramChecker::Pause> pollPause_;
    // Held while a warning opens, until it has been painted.
    std::optional<ProgramChecker::Pause> warningPause_;
    double lastScanMs_ = 0;
    double lastFillMs_ = 0;
    // The lines the rows were last built from; none before the first fill.
    struct ShownLines {
        std::vector<std::string> entries;
        std::vector<std::string> disabled;
    };
    std::optional<ShownLines> shownLines_;
    std::vector<TSuEntry> publishersDue_;  // warned, their publisher not yet logged
    bool factsRefreshDue_ = false;         // kFactsTimer is set
    std::vector<bool> unarmedLogged_;      // per watch target: its failure is in the log
    bool startupCheckWanted_ = false;
    bool quietUpdateCheck_ = false;
};

}  // namespace pellaro
