// The scan loop in the main window, against the prefix's real Run keys.
#include "MainDlgFixture.h"

#include <algorithm>
#include <map>
#include <thread>

#include "resource.h"
#include "RegistryFixture.h"
#include "app/Settings_win.h"
#include "monitor/EntryListView_win.h"

using namespace pellaro;
using test::MainDlgTest;
using test::RowOf;
using test::TemporaryValue;

namespace {

std::string StatusText(const TMainDlg& dlg) {
    wchar_t text[64] = {};
    SendMessageW(dlg.Layout().Status(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    return Narrow(text);
}

int RowImage(HWND list, int row) {
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

bool Selected(HWND list, int row) {
    return ListView_GetItemState(list, row, LVIS_SELECTED) & LVIS_SELECTED;
}

bool WarningLogged(const TMainDlg& dlg, const std::string& name) {
    for (const std::string& line : dlg.Log()->Lines()) {
        if (line.find("New Startup Entry detected :") != std::string::npos &&
            line.find("\tName : " + name + "\t") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(MainDlgTest, ScanShowsEntriesWithCommandsAndCountsThem) {
    TemporaryValue shown(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Shown", "C:\\shown.exe");
    TemporaryValue empty(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Empty", "");
    const std::string folder = GetSpecialFolderPath(KnownFolder::kStartupUser);
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT file.bat", "@echo off"));
    Open({});
    dlg_->AppEvtActivate();
    // Its program's check, under way now, does not hold it for long: the
    // check's own handle lets it go (ProgramChecker.AFileUnderCheckCanBeDeleted),
    // but Wine's trust check may still open a script for a moment.
    const std::wstring file = Widen(folder + "\\PT file.bat");
    DWORD error = ERROR_SUCCESS;
    test::PumpUntil(
        [&] {
            error = DeleteFileW(file.c_str()) ? ERROR_SUCCESS : GetLastError();
            return error == ERROR_SUCCESS;
        },
        1000);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));

    const EntryListView& list = dlg_->EntryList();
    ASSERT_NE(dlg_->Snapshot(), nullptr);
    EXPECT_TRUE(dlg_->Snapshot()->Contains("HKCU:Run\tPT Empty\t"));
    EXPECT_EQ(RowOf(list, "PT Empty"), -1) << "empty data is not shown";
    const int shownRow = RowOf(list, "PT Shown");
    const int fileRow = RowOf(list, "PT file.bat");
    ASSERT_GE(shownRow, 0);
    ASSERT_GE(fileRow, 0);
    EXPECT_EQ(list.ItemToEntry(shownRow), (TSuEntry{"HKCU:Run", "PT Shown", "C:\\shown.exe"}));
    EXPECT_EQ(RowImage(list.Handle(), shownRow), 1);
    EXPECT_EQ(RowImage(list.Handle(), fileRow), 0);
    EXPECT_EQ(StatusText(*dlg_), std::to_string(list.RowCount()) + " items");
    EXPECT_EQ(static_cast<size_t>(list.RowCount()), RowsOf(dlg_->Snapshot()->Lines()).size());
    EXPECT_FALSE(WarningLogged(*dlg_, "PT Shown")) << "the first scan warns about nothing";
    EXPECT_TRUE(dlg_->ScanTimerEnabled());
}

TEST_F(MainDlgTest, NamesOutsideTheCodePageSurviveScanAndDisplay) {
    const std::string georgian = "\xE1\x83\xA5\xE1\x83\x90\xE1\x83\xA0";  // no Western code page
    TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT " + georgian,
                         "C:\\" + georgian + "\\x.exe");
    Open({});
    dlg_->AppEvtActivate();
    const int row = RowOf(dlg_->EntryList(), "PT " + georgian);
    ASSERT_GE(row, 0);
    EXPECT_EQ(dlg_->EntryList().ItemToEntry(row).Command, "C:\\" + georgian + "\\x.exe");
    EXPECT_TRUE(
        dlg_->Snapshot()->Contains("hkcu:run\tpt " + georgian + "\tc:\\" + georgian + "\\X.EXE"));
}

TEST_F(MainDlgTest, SteadyScansKeepTheSelectionAndANewEntryIsWarnedOnce) {
    TemporaryValue first(HKEY_CURRENT_USER, test::kRunPath, 0, "PT First", "C:\\first.exe");
    Open({});
    dlg_->AppEvtActivate();
    HWND list = dlg_->EntryList().Handle();
    const int row = RowOf(dlg_->EntryList(), "PT First");
    ASSERT_GE(row, 0);
    ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    dlg_->ScanEntries();
    dlg_->ScanEntries();
    EXPECT_TRUE(Selected(list, row)) << "nothing changed: the rows stay as they are";
    // A black-listed value written back, as a program that fights its
    // removal does: each scan takes it away, and the rows stay.
    dlg_->BlackList()->Add("HKCU:Run\tPT Fights\tC:\\fights.exe");
    for (int round = 0; round < 2; ++round) {
        TemporaryValue fights(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Fights", "C:\\fights.exe");
        dlg_->ScanEntries();
        EXPECT_FALSE(test::UserRunValueExists("PT Fights")) << round;
        EXPECT_TRUE(Selected(list, row)) << "taken away: the rows stay, round " << round;
        EXPECT_EQ(dlg_->LastFillMs(), 0) << round;
    }

    TemporaryValue second(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Second", "C:\\second.exe");
    test::DialogAnswerer user(L"New entry detected !", 0);
    dlg_->ScanEntries();
    EXPECT_GE(RowOf(dlg_->EntryList(), "PT Second"), 0);
    EXPECT_FALSE(Selected(list, RowOf(dlg_->EntryList(), "PT First"))) << "a change rebuilds";
    EXPECT_TRUE(WarningLogged(*dlg_, "PT Second"));
    const size_t logged = dlg_->Log()->Lines().size();
    dlg_->ScanEntries();
    EXPECT_EQ(dlg_->Log()->Lines().size(), logged) << "warned about once";
    user.Stop();
    EXPECT_EQ(user.Answered(), 1);
}

TEST_F(MainDlgTest, OddRowsAreShadedUnlessDisableLightDarkIsOne) {
    EXPECT_FALSE(ShadeRow(0, ""));
    EXPECT_TRUE(ShadeRow(1, ""));
    EXPECT_TRUE(ShadeRow(3, "yes"));
    EXPECT_TRUE(ShadeRow(5, "0"));
    EXPECT_FALSE(ShadeRow(1, "1"));

    TemporaryValue a(HKEY_CURRENT_USER, test::kRunPath, 0, "PT A", "C:\\a.exe");
    TemporaryValue b(HKEY_CURRENT_USER, test::kRunPath, 0, "PT B", "C:\\b.exe");
    Open({});
    dlg_->AppEvtActivate();
    HWND list = dlg_->EntryList().Handle();
    ASSERT_GE(dlg_->EntryList().RowCount(), 2);
    const auto pixelOfRow = [&](int row) {
        RECT rect = {};
        // The end of the name's cell, past its text.
        ListView_GetSubItemRect(list, row, 1, LVIR_BOUNDS, &rect);
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        HDC dc = GetDC(list);
        const COLORREF color = GetPixel(dc, rect.right - 3, (rect.top + rect.bottom) / 2);
        ReleaseDC(list, dc);
        return color;
    };
    EXPECT_EQ(pixelOfRow(1), kShadeColor);
    EXPECT_NE(pixelOfRow(0), kShadeColor);
    {
        TemporaryValue off(HKEY_CURRENT_USER, kSettingsKeyPath, 0, "DisableLightDark", "1");
        EXPECT_NE(pixelOfRow(1), kShadeColor) << "read at paint time";
    }
    EXPECT_EQ(pixelOfRow(1), kShadeColor);
}

TEST_F(MainDlgTest, TheSettingsMenuScansAtOnceWhenTheDialogCloses) {
    Open({});
    dlg_->AppEvtActivate();
    TemporaryValue added(HKEY_CURRENT_USER, test::kRunPath, 0, "PT After Settings", "C:\\s.exe");
    test::DialogAnswerer warnings(L"New entry detected !", 0);
    std::thread user([] {
        HWND box = nullptr;
        for (int i = 0; i < 500 && !box; ++i, Sleep(20)) box = FindWindowW(nullptr, L"Settings");
        if (box) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_SETTINGS, 0);
    user.join();
    EXPECT_GE(RowOf(dlg_->EntryList(), "PT After Settings"), 0) << "whatever the result";
}

// The row of an unquoted command that starts a planted program says so; the
// entry behind the row stays the command as written.
TEST_F(MainDlgTest, APlantedProgramIsNamedInItsRow) {
    test::ScratchFolder scratch("planted-row");
    scratch.Folder("Acme Tool");
    const std::string command = scratch.File("Acme Tool\\tool.exe") + " -q";
    const std::string planted = scratch.File("Acme.exe");
    TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Planted", command);
    Open({});
    dlg_->AppEvtActivate();
    const EntryListView& list = dlg_->EntryList();
    const int row = RowOf(list, "PT Planted");
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.ItemToEntry(row).Command, command);
    wchar_t cell[512] = {};
    ListView_GetItemText(list.Handle(), row, 2, cell, 512);
    EXPECT_EQ(Narrow(cell), command + "   [Windows starts " + planted + "]");

    // A new one is warned about, and the log names what starts.
    TemporaryValue another(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Planted Too", command);
    test::DialogAnswerer user(L"New entry detected !", 0);
    dlg_->ScanEntries();
    user.Stop();
    EXPECT_EQ(user.Answered(), 1);
    const std::string logged =
        "Windows starts " + planted + " : HKCU:Run\tPT Planted Too\t" + command;
    EXPECT_TRUE(std::any_of(dlg_->Log()->Lines().begin(), dlg_->Log()->Lines().end(),
                            [&](const std::string& line) { return line.ends_with(logged); }));
}

// A list of entry rows with the publisher and description columns, in a
// window of its own.
struct EntryListWindow {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900,
                                  300, nullptr, nullptr, nullptr, nullptr);
    HWND handle = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0,
                                  880, 200, parent, nullptr, nullptr, nullptr);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
    EntryListView list;

    EntryListWindow() {
        ListView_SetImageList(handle, images, LVSIL_SMALL);
        AddEntryColumns(handle, 100, true);
        list.Attach(handle);
    }
    ~EntryListWindow() {
        DestroyWindow(parent);
        ImageList_Destroy(images);
    }
    // Each column's width, then whether it is the width the list's own
    // sizing over every row gives.
    void ExpectSizedAsTheListWould(const std::string& what) {
        std::vector<int> widths;
        for (int column = 0; column < 5; ++column) {
            widths.push_back(ListView_GetColumnWidth(handle, column));
        }
        for (int column = 0; column < 5; ++column) {
            ListView_SetColumnWidth(handle, column, LVSCW_AUTOSIZE_USEHEADER);
            EXPECT_EQ(widths[static_cast<size_t>(column)], ListView_GetColumnWidth(handle, column))
                << what << ", column " << column;
        }
    }
};

std::vector<TSuEntry> ManyRows(int count) {
    std::vector<TSuEntry> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({i % 3 ? "HKCU:Run" : "Startup (User)", "PT Row " + std::to_string(i),
                        "C:\\p\\" + std::string(static_cast<size_t>(i % 17), 'W') + ".exe"});
    }
    return rows;
}

// A rebuild sizes the columns on the rows holding their widest texts before
// the other rows go in: every column as wide as the list's own sizing over
// every row makes it, and every row in its place. Either the last column's
// own width wins, or it fills the rest beside a scroll bar that the rows
// which went in later brought.
TEST(EntryListView, ARebuildSizesTheColumnsAsTheListWouldOverEveryRow) {
    struct Case {
        const char* what;
        size_t longName;  // characters added to one row's name
        bool longPublisher;
    };
    const Case cases[] = {{"the columns wider than the list", 60, true},
                          {"the last column filling the rest", 0, false}};
    for (const Case& c : cases) {
        EntryListWindow window;
        window.list.SetFactsSource([&](const TSuEntry& entry) {
            ProgramFacts facts;
            facts.signature = Signature::kVerified;
            facts.publisher = c.longPublisher && entry.Name == "PT Row 7"
                                  ? "A publisher of a long name, Inc."
                                  : "P";
            return facts;
        });
        std::vector<TSuEntry> rows = ManyRows(120);
        rows[90].Name += std::string(c.longName, 'n');
        const std::vector<TSuEntry> marked = {{"HKLM:Run", "PT Off", "C:\\off.exe"}};
        window.list.Rebuild(rows, marked);

        ASSERT_EQ(window.list.RowCount(), 121) << c.what;
        for (int row = 0; row < 120; ++row) {
            EXPECT_EQ(window.list.ItemToEntry(row).Name, rows[static_cast<size_t>(row)].Name)
                << row;
        }
        EXPECT_EQ(window.list.ItemToEntry(120).Name, "PT Off") << c.what;
        window.ExpectSizedAsTheListWould(c.what);
    }
}

// A refresh sizes the publisher and description columns only when their
// widest text changed width, and then as the list would over every row: in
// turn, publishers come in (one wider than the rest), a narrower one
// replaces a text that is not the widest, and the widest goes back.
TEST(EntryListView, ARefreshSizesTheFactsColumnsAsTheListWouldOverEveryRow) {
    EntryListWindow window;
    std::map<std::string, std::string> publishers;
    window.list.SetFactsSource([&](const TSuEntry& entry) {
        ProgramFacts facts;
        const auto publisher = publishers.find(entry.Name);
        if (publisher != publishers.end()) {
            facts.signature = Signature::kVerified;
            facts.publisher = publisher->second;
            facts.description = publisher->second + " Updater";
        }
        return facts;
    });
    window.list.Rebuild(ManyRows(200));
    const struct {
        const char* what;
        std::map<std::string, std::string> publishers;
    } turns[] = {
        {"publishers in", {{"PT Row 3", "Maker"}, {"PT Row 150", "A maker of a long name, Ltd."}}},
        {"a narrower one", {{"PT Row 3", "M"}, {"PT Row 150", "A maker of a long name, Ltd."}}},
        {"the widest back", {{"PT Row 3", "M"}, {"PT Row 150", "Other"}}},
    };
    for (const auto& turn : turns) {
        publishers = turn.publishers;
        window.list.RefreshFacts();
        EXPECT_EQ(window.list.FactsTexts(150)[1], publishers["PT Row 150"] + " Updater")
            << turn.what;
        window.ExpectSizedAsTheListWould(turn.what);
    }
}
