// The main window: owns the log, the snapshot, the lists, the scan timer,
// and runs start-up, tray behaviour and the clean-up at closing.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/LogEnvironment_win.h"
#include "app/MainLayout_win.h"
#include "app/Tray_win.h"
#include "app/U_SettingsDlg.h"
#include "lists/U_EditorDlg.h"
#include "ui/U_about.h"
#include "app/U_Log.h"
#include "monitor/EntryLineList.h"
#include "monitor/EntryListView_win.h"
#include "monitor/ScanPolicy.h"
#include "monitor/StartupReader_win.h"
#include "monitor/U_WarningDlg.h"
#include "update/U_Rivu_Rida.h"
#include "update/UpdateQuery.h"
#include "win32/LocaleCompare.h"

namespace pellaro {

struct MainDlgOptions {
    std::string programPath;
    std::vector<std::string> arguments;  // the command line without the program
    std::wstring windowClass;            // unique per program file (one-instance rule)
    std::string updateCheckAddress = kUpdateCheckAddress;
    // Tests that count log lines turn the start-up check off; the program
    // always runs it.
    bool checkForUpdateAtStart = true;
};

class TMainDlg : private ScanEffects, private WarningActions {
public:
    explicit TMainDlg(MainDlgOptions options);
    ~TMainDlg();
    TMainDlg(const TMainDlg&) = delete;
    TMainDlg& operator=(const TMainDlg&) = delete;

    // Creates the window and shows it; start-up follows on first activation.
    bool Create(HINSTANCE instance);
    HWND Handle() const { return window_; }
    // Accelerators and dialog keys of the main window; true when handled.
    bool PreTranslate(MSG& message);

    // Read by tests and by the parts that receive the main window's objects.
    TKLog* Log() const { return log_.get(); }
    bool StartedUp() const { return startedUp_; }
    bool InTray() const { return inTray_; }
    const std::string& DataFolder() const { return dataFolder_; }
    const TrayIcon& Tray() const { return tray_; }
    const MainLayout& Layout() const { return layout_; }
    const EntryLineList* Snapshot() const { return snapshot_.get(); }
    // The two lists, which the list operations and the editor work on.
    EntryLineList* WhiteList() { return whiteList_.get(); }
    EntryLineList* BlackList() { return blackList_.get(); }
    const EntryListView& EntryList() const { return entryList_; }
    bool ScanTimerEnabled() const { return scanTimerEnabled_; }
    const TRivuRida* UpdateEngine() const { return updateEngine_.get(); }

    // The start-up of the first activation; runs once per process.
    void AppEvtActivate();
    void HideApplication();
    void ShowApplication();
    // One scan of every watched location (timer, F5, start-up).
    void ScanEntries();

    // The list operations: both lists saved at once, raising when a file
    // cannot be written (the operation then stops there).
    void AddToWhiteList(const TSuEntry& entry) override;
    void AddToBlackList(const TSuEntry& entry) override;
    void SaveLists();
    // Removes one entry from its location; the outcome is logged.
    void RemoveEntry(const TSuEntry& entry) override;
    // The main window's commands on the selected rows, in row order.
    void white_btnClick();
    void black_btnClick();
    void remove_btnClick();
    void run_btnClick();
    void Search1Click();
    void ExportList(const std::string& separator, const std::string& extension);

private:
    static constexpr UINT_PTR kScanTimer = 1;  // SuTmr
    static constexpr UINT kScanInterval = 2000;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id);
    void OnTrayEvent(UINT event);
    void OnSize(WPARAM kind);
    void ShowPopup(int menuId, int defaultItem, POINT at);
    void WriteStartupHeader(const std::string& caption);
    void SuTmrTimer();
    void EnableScanTimer();
    LRESULT OnNotify(const NMHDR& header);
    // The scan's rule 7: the warning dialog for a new entry.
    void ShowWarning(const TSuEntry& entry) override;
    void LoadLists();
    void FormCreate();
    void FormClose();
    void PortableExit();
    void FormDestroy();
    void Settings1Click();
    void EditList(const char* caption, EntryLineList& list, const char* name);
    void About1Click();
    void Checkforupdate1Click();
    void UpdateCheckDone();
    HWND MessageOwner() const;
    void RightClickMenuPopup(HMENU menu);
    std::string ProgramFolder() const;
    std::string FirstArgument() const;

    MainDlgOptions options_;
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    HACCEL accelerators_ = nullptr;
    HMENU menuResources_[2] = {};  // tray and list menus
    UINT taskbarCreated_ = 0;
    MainLayout layout_;
    TrayIcon tray_;
    WinLogEnvironment logEnvironment_;
    TSettingsDlg settingsDlg_;
    TWarningDlg warningDlg_{*this};
    TEditorDlg editorDlg_;
    TAboutDlg aboutDlg_;

    LocaleTextComparer comparer_;
    RecurringProblems scanProblems_;
    EntryListView entryList_;

    std::unique_ptr<TKLog> log_;
    std::unique_ptr<EntryLineList> snapshot_;
    std::unique_ptr<EntryLineList> whiteList_;
    std::unique_ptr<EntryLineList> blackList_;
    std::unique_ptr<TRivuRida> updateEngine_;
    std::string dataFolder_;
    bool startedUp_ = false;
    bool inTray_ = false;
    bool firstScan_ = false;
    bool scanTimerEnabled_ = false;
    bool scanning_ = false;
    bool quietUpdateCheck_ = false;
};

}  // namespace pellaro
