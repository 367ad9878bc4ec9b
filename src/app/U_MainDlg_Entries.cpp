// The main window's entries: the scan loop, the lists, the warning, and
// the commands on the selected rows.
#include "app/U_MainDlg.h"

#include "actions/Export.h"
#include "actions/FileUtils_win.h"
#include "actions/Removal_win.h"
#include "app/AppInfo.h"
#include "app/U_ZaltUtils_win.h"
#include "lists/ListFile.h"
#include "lists/ListFiles_win.h"
#include "monitor/StartupReader_win.h"
#include "resource.h"
#include "ui/U_MsgDlg_win.h"
#include "win32/FileIo.h"
#include "win32/SystemError.h"
#include "win32/WideText.h"

#include <algorithm>
#include <set>

namespace pellaro {

// SuTmr runs again 2000 ms after the end of each scan, so scans never
// overlap and a timer scan never follows another at once.
void TMainDlg::EnableScanTimer() {
    if (Handle() && scanTimerEnabled_ && options_.pollScans) {
        SetTimer(Handle(), kScanTimer, kScanInterval, nullptr);
    }
}

// Inside a command, a dialog or another scan, a scan only becomes wanted:
// what is on the stack may hold entries, rows or the lists. OnUnwound runs
// it once the stack is clear. The warning dialog stays inside the scan.
void TMainDlg::ScanEntries() {
    if (!scanTimerEnabled_ || closing_) return;
    if (Depth() > 0) {
        scanWanted_ = true;
        return;
    }
    scanWanted_ = false;
    Busy busy(*this);
    scanning_ = true;
    ++scanCount_;
    KillTimer(Handle(), kScanTimer);
    // Whatever ends the scan, the next one still comes.
    struct ScanEnd {
        TMainDlg& dlg;
        ~ScanEnd() {
            dlg.scanning_ = false;
            dlg.firstScan_ = false;
            dlg.EnableScanTimer();
        }
    } scanEnd{*this};

    LogAdd(&log_, "Scanning...", kLogVerbose);
    std::vector<std::string> fresh = ReadStartupLocations(&log_, IsWow64(), &scanProblems_);
    // The first scan after a start groups what appeared meanwhile into one
    // window: an upgrade of a few programs asks once, not ten times.
    const bool groupWarnings = !firstScan_ && scanCount_ == 1;
    bool rebuild =
        ApplyScan(snapshot_, std::move(fresh), whiteList_, blackList_, options_.programPath,
                  firstScan_, &log_, *this, &repeats_, groupWarnings);
    for (const std::string& line : repeats_.Ended()) LogAdd(&log_, line, kLogInfo);
    // What this scan removed is not known: written straight back before
    // the next scan, it is new again and judged again.
    if (!forgotten_.empty()) {
        snapshot_.EraseAt(snapshot_.FindEach(forgotten_));
        forgotten_.clear();
        rebuild = true;
    }
    if (rebuild) SaveSnapshot();
    if (!closing_) awaiting_.clear();
    // A steady scan leaves the rows, their columns and the count alone.
    if (rebuild || rowsStale_ || firstScan_) {
        entryList_.Rebuild(RowsOf(snapshot_.Lines()));
        const std::wstring status = std::to_wstring(entryList_.RowCount()) + L" items";
        SendMessageW(layout_.Status(), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(status.c_str()));
        layout_.AutoSizeColumns();
    }
    rowsStale_ = false;
    LogAdd(&log_, "Scanning ... done.", kLogVerbose);
}

// A removal that did not remove keeps its line known, so the black list
// does not try again at every scan; one the user asked for (a command, or
// a warning's answer) is reported.
void TMainDlg::RemoveEntry(const TSuEntry& entry, RemovalReason reason, bool quiet) {
    const std::string line = EntryToLine(entry);
    const RemovalResult result =
        pellaro::RemoveEntry(entry, reason, journal_, quiet ? nullptr : &log_, IsWow64());
    switch (result) {
        case RemovalResult::kRemoved: ForgetLine(line); return;
        case RemovalResult::kNotJournaled: unjournaled_.push_back(line); break;
        case RemovalResult::kGone:
        case RemovalResult::kKept:
            if (reason != RemovalReason::kBlackList || !scanning_) notRemoved_.push_back(line);
            break;
    }
    if (quiet) LogAdd(&log_, "Not removed : " + line, kLogInfo);
}

// A removed entry's line leaves the snapshot, whatever removed it: a
// program that writes its value straight back must meet the black list or
// the warning again, not pass as known. A removal that failed keeps its
// line, so it is not retried (and logged) at every scan.
void TMainDlg::ForgetLine(std::string line) {
    if (scanning_) {
        forgotten_.push_back(std::move(line));  // the scan is walking the snapshot
        return;
    }
    snapshot_.EraseAt(snapshot_.FindEach({line}));
    rowsStale_ = true;
    SaveSnapshot();
}

void TMainDlg::WillWarn(const std::vector<std::string>& lines) {
    awaiting_.insert(awaiting_.end(), lines.begin(), lines.end());
}

// A warning ended by the program's close, or never shown because of it, is
// not an answer: its entry stays unknown, and is asked about at the next
// start. The close box of the user leaves the entry alone, as answered.
void TMainDlg::Answered(const TSuEntry& entry) {
    if (closing_) return;
    const auto at = std::find(awaiting_.begin(), awaiting_.end(), EntryToLine(entry));
    if (at != awaiting_.end()) awaiting_.erase(at);
}

void TMainDlg::ShowWarning(const TSuEntry& entry) {
    warningDlg_.Entry = entry;
    warningDlg_.ShowWarning(instance_, Handle());
    Answered(entry);
}

void TMainDlg::ShowWarnings(const std::vector<TSuEntry>& entries) {
    newEntriesDlg_.Entries = entries;
    newEntriesDlg_.ShowWarnings(instance_, Handle());
    for (const TSuEntry& entry : entries) Answered(entry);
}

void TMainDlg::LoadLists() {
    whiteList_.Clear();
    blackList_.Clear();
    LoadListFile(dataFolder_ + kWhiteListFile, whiteList_);
    LoadListFile(dataFolder_ + kBlackListFile, blackList_);
    listsLoaded_ = true;
    LogAdd(&log_, "White list : " + std::to_string(whiteList_.Count()) + " items", kLogInfo);
    LogAdd(&log_, "Black list : " + std::to_string(blackList_.Count()) + " items", kLogInfo);
}

// The data folder is looked up anew at every save. Before start-up has
// loaded the lists, and after a portable copy's exit removed them, there is
// nothing to save.
void TMainDlg::SaveLists() {
    if (!listsLoaded_ || formClosed_) return;
    const std::string folder = GetDataFolder(options_.programPath, kAppTitle);
    SaveListFile(folder + kWhiteListFile, whiteList_);
    SaveListFile(folder + kBlackListFile, blackList_);
}

namespace {

std::vector<std::string> LinesOf(const std::vector<TSuEntry>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const TSuEntry& entry : entries) lines.push_back(EntryToLine(entry));
    return lines;
}

}  // namespace

void TMainDlg::AddToWhiteList(const std::vector<TSuEntry>& entries) {
    const std::vector<std::string> lines = LinesOf(entries);
    const std::vector<bool> added = MoveLinesTo(lines, whiteList_, blackList_);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (added[i]) LogAdd(&log_, "Adding to white list : " + lines[i], kLogInfo);
    }
    SaveLists();
}

// The program's own entry never goes on the black list, but it is removed
// all the same: the user asked for it to go. Nothing is removed when the
// lists cannot be saved.
void TMainDlg::AddToBlackList(const std::vector<TSuEntry>& entries) {
    std::vector<TSuEntry> listed;
    for (const TSuEntry& entry : entries) {
        if (!IsOwnEntryLoose(entry, options_.programPath)) {
            listed.push_back(entry);
            continue;
        }
        // Owned by the active window: from the topmost warning dialog, the
        // box must show above it, not behind.
        HWND owner = GetActiveWindow();
        ShowMessageBox(owner ? owner : Handle(), "No self blacklisting, sorry :-)", kAppTitle,
                       MB_OK);
    }
    const std::vector<std::string> lines = LinesOf(listed);
    const std::vector<bool> added = MoveLinesTo(lines, blackList_, whiteList_);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (added[i]) LogAdd(&log_, "Adding to black list : " + lines[i], kLogInfo);
    }
    SaveLists();
    for (const TSuEntry& entry : entries) RemoveEntry(entry, RemovalReason::kBlackList);
}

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
        RemoveEntry(entry, RemovalReason::kUser);
    }
    ScanEntries();
}

TMainDlg::Handled TMainDlg::OnNotify(const NMHDR& header) {
    if (header.hwndFrom == layout_.List() && header.code == NM_CUSTOMDRAW) {
        return entryList_.OnCustomDraw(
            *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
    }
    return 0;
}

// Each entry as Windows would start it at logon: the command whole, or the
// Startup file itself. A failure of the shell is silent.
void TMainDlg::run_btnClick() {
    Busy busy(*this);
    for (const TSuEntry& entry : entryList_.SelectedEntries()) {
        LogAdd(&log_, RunLogText(entry), kLogInfo);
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
void TMainDlg::ExportList(const std::string& separator, const std::string& extension) {
    std::vector<TSuEntry> rows;
    for (int row = 0; row < entryList_.RowCount(); ++row)
        rows.push_back(entryList_.ItemToEntry(row));
    const std::string path = GetDataFolder(options_.programPath, kAppTitle) + "export." + extension;
    if (!WriteFileAtomically(path, ExportBytes(rows, separator))) {
        throw Win32Error("Unable to write " + path, GetLastError());
    }
    ShellRun(path);
}

// The editor works on the list itself; both files are saved when it closes,
// changed or not, also when a close of the program ended it.
void TMainDlg::EditList(const char* caption, EntryLineList& list, const char* name) {
    editorDlg_.Execute(instance_, Handle(), caption, list);
    SaveLists();
    LogAdd(&log_, std::string(name) + " : " + std::to_string(list.Count()) + " items", kLogInfo);
}

// Each record is restored whole before the next one's question: its list
// move is saved and its line known at once, so a close or a logoff between
// two records leaves nothing half done.
void TMainDlg::RestoreRecords(const std::vector<RemovalRecord>& records) {
    Busy busy(*this);
    for (const RemovalRecord& record : records) {
        if (closing_) break;
        const auto allowOverwrite = [this](const RemovalRecord& taken) {
            return AskQuestion(MessageOwner(), "\"" + taken.name + "\" (" + taken.location +
                                                   ") is there again, with other contents. "
                                                   "Replace it with the removed one?") == IDYES;
        };
        if (RestoreRecord(record, journal_, &log_, allowOverwrite) == RestoreResult::kRestored) {
            KnowRestored(EntryToLine(RecordEntry(record)));
        }
    }
    rowsStale_ = true;
    ScanEntries();
}

// A restored entry is known at once, so it is not asked about as new; one
// that was on the black list leaves it for the white list, so that it is
// not removed again either.
void TMainDlg::KnowRestored(const std::string& line) {
    if (blackList_.Find(line) != EntryLineList::npos) {
        if (MoveLinesTo({line}, whiteList_, blackList_).front()) {
            LogAdd(&log_, "Adding to white list : " + line, kLogInfo);
        }
        SaveLists();
    }
    if (snapshot_.Find(line) == EntryLineList::npos && !scanning_) snapshot_.Add(line);
    SaveSnapshot();
}

// What a start judges against: the entries known now, without those whose
// warning is still unanswered (asked again at the next start) and those
// removed by this scan (new again should they come back).
void TMainDlg::SaveSnapshot() {
    if (!snapshotLoaded_ || dataFolder_.empty()) return;
    std::set<std::string> unknown(awaiting_.begin(), awaiting_.end());
    unknown.insert(forgotten_.begin(), forgotten_.end());
    std::vector<std::string> known;
    for (const std::string& line : snapshot_.Lines()) {
        if (!unknown.contains(line)) known.push_back(line);
    }
    // A program that fights its removal changes every scan, but not what is
    // known: the file is written only when that changed.
    std::string text = ListText(known);
    if (text == savedSnapshot_) return;
    const std::string path = dataFolder_ + kSnapshotFile;
    if (WriteTextFile(path, text)) {
        savedSnapshot_ = std::move(text);
    } else {
        const DWORD error = GetLastError();
        LogAdd(&log_, Win32Error("Unable to save " + path, error).what(), kLogError);
    }
}

// The snapshot of the last run becomes the previous one of the first scan,
// which then judges what appeared meanwhile. Without one (the first run, a
// data folder removed) the first scan is quiet.
void TMainDlg::LoadSnapshot() {
    snapshot_.Clear();
    const std::string path = dataFolder_ + kSnapshotFile;
    firstScan_ = !WideFileExists(path);
    if (!firstScan_) LoadListFile(path, snapshot_);
    savedSnapshot_.reset();
    if (!firstScan_) savedSnapshot_ = ListText(snapshot_.Lines());
    snapshotLoaded_ = true;
    rowsStale_ = true;
}

void TMainDlg::ForgetRecords(const std::vector<RemovalRecord>& records) {
    if (!Journal().Forget(records, &log_)) {
        ReportError(MessageOwner(), "The removal journal cannot be written: nothing was deleted.");
    }
}

}  // namespace pellaro
