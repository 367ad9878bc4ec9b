// The main window's entries: the scan loop, the lists, the warning, and
// the commands on the selected rows.
#include "app/U_MainDlg.h"

#include <chrono>
#include <utility>

#include "actions/Export.h"
#include "actions/FileUtils_win.h"
#include "actions/Removal_win.h"
#include "app/AppInfo.h"
#include "app/U_ZaltUtils_win.h"
#include "lists/ListFile.h"
#include "monitor/ServiceKind_win.h"
#include "monitor/TaskKind_win.h"
#include "monitor/StartupReader_win.h"
#include "resource.h"
#include "ui/U_MsgDlg_win.h"
#include "win32/FileIo.h"
#include "win32/SystemError.h"
#include "win32/WideText.h"

#include <algorithm>
#include <set>

namespace pellaro {

namespace {

// Ends a hold on the checks however the scope is left.
struct PauseEnd {
    std::optional<ProgramChecker::Pause>& pause;
    ~PauseEnd() { pause.reset(); }
};

}  // namespace

// SuTmr runs again 2000 ms after the end of each scan, so scans never
// overlap and a timer scan never follows another at once.
void TMainDlg::EnableScanTimer() {
    if (Handle() && phase_ == Phase::kStarted && options_.pollScans) {
        SetTimer(Handle(), kScanTimer, kScanInterval, nullptr);
    }
}

// Inside a command, a dialog or another scan, a scan only becomes wanted:
// what is on the stack may hold entries, rows or the lists. OnUnwound runs
// it once the stack is clear. The warning dialog stays inside the scan.
void TMainDlg::Scan(ScanReach reach) {
    // The poll's hold on the checks ends with this call, or when a warning
    // opens (which holds them itself until it is painted); the reads hold
    // them back on their own (WinGuardStore).
    const PauseEnd pollPauseEnd{pollPause_};
    const bool everyLocation = reach == ScanReach::kEveryLocation;
    if (phase_ != Phase::kStarted) return;
    if (Depth() > 0) {
        scanWanted_ = true;
        wantedReadsAll_ = wantedReadsAll_ || everyLocation;
        return;
    }
    scanWanted_ = false;
    const bool readsAll = std::exchange(wantedReadsAll_, false) || everyLocation;
    const bool forChanges = std::exchange(changeScanDue_, false);
    if (!readsAll) store_.ReadNotifiedOnlyNext();
    Busy busy(*this);
    KillTimer(Handle(), kScanTimer);
    // Whatever ends the scan, the next one still comes.
    struct ScanEnd {
        TMainDlg& dlg;
        bool forChanges;
        ~ScanEnd() {
            if (forChanges) dlg.lastChangeScanEnd_ = GetTickCount64();
            dlg.EnableScanTimer();
        }
    } scanEnd{*this, forChanges};
    lastScanStartTime_ = GetTickCount();
    // Without notifications, a policy change shows only this way.
    if (policyDue_ || !watcher_) ReadPolicy();
    const auto start = std::chrono::steady_clock::now();
    const bool changed = guard_.Scan();
    lastScanMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A steady scan leaves the rows, their columns and the count alone.
    lastFillMs_ = 0;
    if (!changed) return;
    FollowMovedFolders();
    // A scan that took away what it found (a black-listed entry written
    // back, again and again in a fight) leaves the rows as they were.
    const std::vector<std::string>& lines = guard_.Snapshot().Lines();
    const std::vector<std::string>& disabled = guard_.DisabledLines();
    if (shownLines_ && shownLines_->entries == lines && shownLines_->disabled == disabled) return;
    shownLines_ = ShownLines{lines, disabled};
    const auto fill = std::chrono::steady_clock::now();
    // The checks the rows ask for start once the list is filled, not beside
    // its filling.
    std::optional<ProgramChecker::Pause> fillPause;
    if (checker_) fillPause.emplace(checker_.get());
    entryList_.Rebuild(RowsOf(lines), RowsOf(disabled));
    const std::wstring status = std::to_wstring(entryList_.RowCount()) + L" items";
    SendMessageW(layout_.Status(), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(status.c_str()));
    lastFillMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fill).count();
}

// A single new entry is warned about with no wait: the first change of a
// quiet period (no scan for changes within kChangeDelay, no burst under
// way) scans at once, also right after a poll's scan. What follows is
// gathered: one scan kChangeDelay after the burst's last change, and one
// every kChangeDeadline while it goes on, so a storm costs at most five
// scans a second (the first at once, then four at the deadline). A program
// that fights the removal of its entry is met every half second: each turn
// of the fight costs two scans a second, not fifty.
void TMainDlg::OnLocationChanged() {
    if (guard_.FightingWithin(kFightMemoryMs)) {
        SetTimer(Handle(), kChangeTimer, kFightDelay, nullptr);
        return;
    }
    if (!changeBurst_ && GetTickCount64() - lastChangeScanEnd_ >= kChangeDelay) {
        ScanChanges();
        return;
    }
    if (!changeBurst_) SetTimer(Handle(), kChangeDeadlineTimer, kChangeDeadline, nullptr);
    changeBurst_ = true;
    SetTimer(Handle(), kChangeTimer, kChangeDelay, nullptr);
}

void TMainDlg::ScanChanges() {
    KillTimer(Handle(), kChangeTimer);
    KillTimer(Handle(), kChangeDeadlineTimer);
    changeBurst_ = false;
    changeScanDue_ = true;
    Scan(ScanReach::kNotifiedOnly);
}

// The poll is the safety net behind the change notifications, so it may
// come a few milliseconds late: a check under way ends first instead of
// slowing the scan's reads (a change's scan never waits). A long check does
// not hold the poll back for more than half a second.
void TMainDlg::PollScan() {
    if (checker_ && pollRetries_ < kMostPollRetries) {
        if (!pollPause_) pollPause_.emplace(checker_.get());
        if (checker_->Checking()) {
            ++pollRetries_;
            SetTimer(Handle(), kScanTimer, kPollRetryDelay, nullptr);
            return;
        }
    }
    pollRetries_ = 0;
    EnableScanTimer();  // the poll's own interval again, whatever the scan does
    ScanEntries();
}

// Who made each warned entry's program, in the log once it is known, also
// when the warning was answered before.
void TMainDlg::LogPublishers() {
    if (!checker_) {
        publishersDue_.clear();
        return;
    }
    std::erase_if(publishersDue_, [this](const TSuEntry& entry) {
        const ProgramFacts facts = checker_->Facts(entry);
        if (facts.signature == Signature::kChecking) return false;
        LogAdd(
            &log_,
            "Publisher : " + PublisherText(facts) + " : " + facts.path + " : " + EntryToLine(entry),
            kLogInfo);
        return true;
    });
}

// A check ended: the open warning shows what is known now, and the lists
// soon after (checks come in bursts: one refresh for many).
TMainDlg::Handled TMainDlg::OnProgramChecked() {
    if (!checker_) return 0;
    checker_->Taken();
    // Set once until it fires: a steady stream of checks still refreshes.
    if (!factsRefreshDue_) SetTimer(Handle(), kFactsTimer, kFactsDelay, nullptr);
    factsRefreshDue_ = true;
    if (warningDlg_.Handle()) warningDlg_.ShowFacts(checker_->Facts(warningDlg_.Entry));
    LogPublishers();
    return 0;
}

// A planted program is named in the log too, beside the warning's line.
void TMainDlg::LogPlanted(const std::vector<TSuEntry>& entries) {
    for (const TSuEntry& entry : entries) {
        const std::string planted = PlantedProgram(entry);
        if (!planted.empty()) {
            LogAdd(&log_, "Windows starts " + planted + " : " + EntryToLine(entry), kLogInfo);
        }
    }
}

void TMainDlg::Warn(const TSuEntry& entry) {
    // No check starts until the warning has been painted, from before the
    // warning asks for its own program's: one beside its opening made it a
    // quarter slower, both asking Wine's server. Its facts show a few
    // milliseconds later.
    if (checker_) warningPause_.emplace(checker_.get());
    const PauseEnd warningPauseEnd{warningPause_};
    pollPause_.reset();
    LogPlanted({entry});
    warningDlg_.Entry = entry;
    warningDlg_.ReEnabled = guard_.WasReEnabled(entry);
    warningDlg_.ListsLocked = !guard_.UserListsEnabled();
    warningDlg_.Facts = checker_ ? checker_->Facts(entry) : ProgramFacts{};
    publishersDue_.push_back(entry);
    LogPublishers();
    warningDlg_.ShowWarning(instance_, Handle());
}

void TMainDlg::WarnAll(const std::vector<TSuEntry>& entries) {
    pollPause_.reset();
    LogPlanted(entries);
    publishersDue_.insert(publishersDue_.end(), entries.begin(), entries.end());
    LogPublishers();
    newEntriesDlg_.Entries = entries;
    newEntriesDlg_.ListsLocked = !guard_.UserListsEnabled();
    newEntriesDlg_.ShowWarnings(instance_, Handle());
}

// Owned by the active window: from the topmost warning dialog, the box must
// show above it, not behind.
void TMainDlg::RefuseSelfBlackListing() {
    HWND owner = GetActiveWindow();
    ShowMessageBox(owner ? owner : Handle(), "No self blacklisting, sorry :-)", kAppTitle, MB_OK);
}

bool TMainDlg::AllowOverwrite(const RemovalRecord& record) {
    return AskQuestion(MessageOwner(), "\"" + record.name + "\" (" + record.location +
                                           ") is there again, with other contents. "
                                           "Replace it with the removed one?") == IDYES;
}

// Raising when a file cannot be written: the general error report shows it.
void TMainDlg::SaveLists() { guard_.SaveLists(); }

void TMainDlg::white_btnClick() {
    Busy busy(*this);
    AddToWhiteList(entryList_.SelectedEntries());
}

void TMainDlg::black_btnClick() {
    Busy busy(*this);
    AddToBlackList(entryList_.SelectedEntries());
}

void TMainDlg::remove_btnClick() {
    Busy busy(*this);
    for (const TSuEntry& entry : entryList_.SelectedEntries()) {
        guard_.Remove(entry, RemovalReason::kUser);
    }
    ScanEntries();
}

TMainDlg::Handled TMainDlg::OnNotify(const NMHDR& header) {
    if (header.hwndFrom == layout_.List() && header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
            ShowRowDetail(entryList_.ItemToEntry(change.iItem));
        }
        return 0;
    }
    return entryList_.OnNotify(header).value_or(0);
}

// What the list's columns do not say: when a task runs.
void TMainDlg::ShowRowDetail(const TSuEntry& entry) {
    const std::wstring detail = Widen(entry.Location == kTagTask ? TaskSchedule(entry.Name) : "");
    SendMessageW(layout_.Status(), SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(detail.c_str()));
}

// Each entry as Windows would start it at logon: the command whole, the
// Startup file itself, a service or task through the system. A failure of
// the shell is silent.
void TMainDlg::run_btnClick() {
    Busy busy(*this);
    for (const TSuEntry& entry : entryList_.SelectedEntries()) {
        LogAdd(&log_, RunLogText(entry), kLogInfo);
        if (entry.Location == kTagService) {
            StartServiceNow(entry.Name, &log_);
            continue;
        }
        if (entry.Location == kTagTask) {
            RunTaskNow(entry.Name, &log_);
            continue;
        }
        const SplitCommandLine launch = EntryLaunch(entry);
        ShellRun(launch.file, launch.parameters);
    }
    SaveLists();
}

void TMainDlg::Search1Click() {
    const std::vector<int> rows = entryList_.SelectedRows();
    if (rows.empty()) return;
    ShellRun(SearchAddress(entryList_.ItemToEntry(rows.front()).Name));
}

// With no row selected the item keeps what it showed last time.
void TMainDlg::RightClickMenuPopup(HMENU menu) {
    const std::vector<int> rows = entryList_.SelectedRows();
    if (rows.empty()) return;
    const SearchItem item = SearchMenuItem(entryList_.ItemToEntry(rows.front()).Name);
    ModifyMenuW(menu, IDM_SEARCH, MF_BYCOMMAND | MF_STRING, IDM_SEARCH,
                Widen(item.caption).c_str());
    EnableMenuItem(menu, IDM_SEARCH, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
}

// The whole list as shown, replaced in one step and then opened. A file
// that cannot be written is reported and not opened.
void TMainDlg::ExportList(const std::string& separator, const std::string& fileName) {
    std::vector<TSuEntry> rows;
    std::vector<std::vector<std::string>> whoMadeThem;
    for (int row = 0; row < entryList_.RowCount(); ++row) {
        rows.push_back(entryList_.ItemToEntry(row));
        whoMadeThem.push_back(entryList_.FactsTexts(row));
    }
    const std::string path = GetDataFolder(options_.programPath, kAppTitle) + fileName;
    if (!WriteFileAtomically(path, ExportBytes(rows, separator, whoMadeThem))) {
        throw Win32Error("Unable to write " + path, GetLastError());
    }
    ShellRun(path);
}

// The editor works on the list itself; both files are saved when it closes,
// changed or not, also when a close of the program ended it.
void TMainDlg::EditList(const char* caption, EntryLineList& list, const char* name,
                        std::vector<std::string> policyLines) {
    editorDlg_.Execute(instance_, Handle(), caption, list, std::move(policyLines),
                       !guard_.UserListsEnabled());
    SaveLists();
    LogAdd(&log_, std::string(name) + " : " + std::to_string(list.Count()) + " items", kLogInfo);
}

void TMainDlg::RestoreRecords(const std::vector<RemovalRecord>& records) {
    Busy busy(*this);
    guard_.RestoreRecords(records);
    ScanEntries();
}

void TMainDlg::ForgetRecords(const std::vector<RemovalRecord>& records) {
    if (!guard_.ForgetRecords(records)) {
        ReportError(MessageOwner(), "The removal journal cannot be written: nothing was deleted.");
    }
}

}  // namespace pellaro
