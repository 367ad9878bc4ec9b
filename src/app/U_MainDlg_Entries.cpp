// The main window's entries: the scan loop, the lists, the warning, and
// the commands on the selected rows.
#include "app/U_MainDlg.h"

#include "actions/Export.h"
#include "actions/Removal_win.h"
#include "app/AppInfo.h"
#include "app/U_ZaltUtils_win.h"
#include "lists/ListFile.h"
#include "lists/ListFiles_win.h"
#include "monitor/StartupReader_win.h"
#include "resource.h"
#include "win32/FileIo.h"
#include "win32/SystemError.h"
#include "win32/WideText.h"

namespace pellaro {

void TMainDlg::SuTmrTimer() { ScanEntries(); }

// SuTmr runs again 2000 ms after the end of each scan, so scans never
// overlap and a timer scan never follows another at once.
void TMainDlg::EnableScanTimer() {
    if (window_ && scanTimerEnabled_) SetTimer(window_, kScanTimer, kScanInterval, nullptr);
}

void TMainDlg::ScanEntries() {
    if (!snapshot_ || scanning_ || !scanTimerEnabled_) return;
    scanning_ = true;
    KillTimer(window_, kScanTimer);
    // Whatever ends the scan, the next one still comes.
    struct ScanEnd {
        TMainDlg& dlg;
        ~ScanEnd() {
            dlg.scanning_ = false;
            dlg.firstScan_ = false;
            dlg.EnableScanTimer();
        }
    } scanEnd{*this};

    TKLog* log = log_.get();
    LogAdd(log, "Scanning...", kLogVerbose);
    std::vector<std::string> fresh = ReadStartupLocations(log, IsWow64(), &scanProblems_);
    const bool rebuild = ApplyScan(*snapshot_, std::move(fresh), *whiteList_, *blackList_,
                                   options_.programPath, firstScan_, log, *this);
    if (rebuild) entryList_.Rebuild(RowsOf(snapshot_->Lines()));
    const std::wstring status = std::to_wstring(entryList_.RowCount()) + L" items";
    SendMessageW(layout_.Status(), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(status.c_str()));
    layout_.AutoSizeColumns();
    LogAdd(log, "Scanning ... done.", kLogVerbose);
}

void TMainDlg::RemoveEntry(const TSuEntry& entry) {
    pellaro::RemoveEntry(entry, log_.get(), IsWow64());
}

void TMainDlg::ShowWarning(const TSuEntry& entry) {
    warningDlg_.Entry = entry;
    warningDlg_.ShowWarning(instance_, window_);
}

void TMainDlg::LoadLists() {
    whiteList_ = std::make_unique<EntryLineList>(comparer_);
    blackList_ = std::make_unique<EntryLineList>(comparer_);
    LoadListFile(dataFolder_ + kWhiteListFile, *whiteList_);
    LoadListFile(dataFolder_ + kBlackListFile, *blackList_);
    LogAdd(log_.get(), "White list : " + std::to_string(whiteList_->Count()) + " items", kLogInfo);
    LogAdd(log_.get(), "Black list : " + std::to_string(blackList_->Count()) + " items", kLogInfo);
}

// The data folder is looked up anew at every save.
void TMainDlg::SaveLists() {
    const std::string folder = GetDataFolder(options_.programPath, kAppTitle);
    SaveListFile(folder + kWhiteListFile, *whiteList_);
    SaveListFile(folder + kBlackListFile, *blackList_);
}

void TMainDlg::AddToWhiteList(const TSuEntry& entry) {
    const std::string line = EntryToLine(entry);
    if (MoveLineTo(line, *whiteList_, *blackList_)) {
        LogAdd(log_.get(), "Adding to white list : " + line, kLogInfo);
    }
    SaveLists();
}

// The program's own entry never goes on the black list, but it is removed
// all the same: the user asked for it to go.
void TMainDlg::AddToBlackList(const TSuEntry& entry) {
    if (IsOwnEntryLoose(entry, options_.programPath)) {
        // Owned by the active window: from the topmost warning dialog, the
        // box must show above it, not behind.
        HWND owner = GetActiveWindow();
        MessageBoxW(owner ? owner : window_, L"No self blacklisting, sorry :-)",
                    Widen(kAppTitle).c_str(), MB_OK);
    } else {
        const std::string line = EntryToLine(entry);
        if (MoveLineTo(line, *blackList_, *whiteList_)) {
            LogAdd(log_.get(), "Adding to black list : " + line, kLogInfo);
        }
    }
    SaveLists();
    RemoveEntry(entry);
}

void TMainDlg::white_btnClick() {
    for (const int row : entryList_.SelectedRows()) AddToWhiteList(entryList_.ItemToEntry(row));
}

void TMainDlg::black_btnClick() {
    for (const int row : entryList_.SelectedRows()) AddToBlackList(entryList_.ItemToEntry(row));
}

void TMainDlg::remove_btnClick() {
    for (const int row : entryList_.SelectedRows()) RemoveEntry(entryList_.ItemToEntry(row));
    ScanEntries();
}

LRESULT TMainDlg::OnNotify(const NMHDR& header) {
    if (header.hwndFrom == layout_.List() && header.code == NM_CUSTOMDRAW) {
        return entryList_.OnCustomDraw(
            *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
    }
    return 0;
}

// Each entry as Windows would start it at logon: the command whole, or the
// Startup file itself. A failure of the shell is silent.
void TMainDlg::run_btnClick() {
    for (const int row : entryList_.SelectedRows()) {
        const TSuEntry entry = entryList_.ItemToEntry(row);
        LogAdd(log_.get(), RunLogText(entry), kLogInfo);
        ShellRun(EntryLaunchPath(entry));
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
// changed or not. Scans go on meanwhile.
void TMainDlg::EditList(const char* caption, EntryLineList& list, const char* name) {
    editorDlg_.Execute(instance_, window_, caption, list);
    SaveLists();
    LogAdd(log_.get(), std::string(name) + " : " + std::to_string(list.Count()) + " items",
           kLogInfo);
}

}  // namespace pellaro
