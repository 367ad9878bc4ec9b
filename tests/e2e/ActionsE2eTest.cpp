// "Run now" and the export with the real exe.
#include <gtest/gtest.h>

#include <algorithm>

#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "actions/Export.h"
#include "actions/FileUtils_win.h"
#include "resource.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// Reads the first three columns of every row into TSuEntry values, the form ExportBytes takes, so
// the expected export can be rebuilt from what the window shows.
std::vector<TSuEntry> ShownRows(HWND list) {
    std::vector<TSuEntry> rows;
    for (int row = 0; row < ListViewRowCount(list); ++row) {
        rows.push_back({ListViewCellText(list, row, 0), ListViewCellText(list, row, 1),
                        ListViewCellText(list, row, 2)});
    }
    return rows;
}

// Each row's publisher and description, as shown.
std::vector<std::vector<std::string>> ShownFacts(HWND list) {
    std::vector<std::vector<std::string>> facts;
    for (int row = 0; row < ListViewRowCount(list); ++row) {
        facts.push_back({ListViewCellText(list, row, 3), ListViewCellText(list, row, 4)});
    }
    return facts;
}

bool StillChecking(HWND list) {
    for (const auto& facts : ShownFacts(list)) {
        // facts[0] is the publisher column. While any row still reads "Checking...", the list is
        // not final, and an export taken then would differ from one taken later.
        if (facts[0] == "Checking...") return true;
    }
    return false;
}

// Looks a row up by column 1, the entry name, and gives -1 when no row matches.
int RowNamed(HWND list, const std::string& name) { return ListViewFindRow(list, 1, name); }

}  // namespace

TEST(ActionsE2e, RunNowStartsTheEntryAndBothExportsHoldTheListAsShown) {
    CreateDirectoryW(L"C:\\pellaro-tests", nullptr);
    const std::string markerFolder = "C:\\pellaro-tests\\marker";
    CreateDirectoryW(Widen(markerFolder).c_str(), nullptr);
    const std::string marker = markerFolder + "\\pellaro_marker.exe";
    ASSERT_TRUE(CopyFileW(Widen(test::WindowsPathOf(PELLARO_MARKER_UNIX)).c_str(),
                          Widen(marker).c_str(), FALSE));
    // Removes any marker.txt left by an earlier run, so the wait below can only be satisfied by a
    // new one.
    DeleteFileW(Widen(markerFolder + "\\marker.txt").c_str());
    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Marker", marker);
    // A name and a path holding ";", the CSV separator, so the CSV export is compared on fields
    // that contain its own separator.
    test::TemporaryValue semicolon(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Semi;colon",
                                   "C:\\a;b.exe");

    test::ProgramCopy program("actions", true);
    Process pellaro = Launch(program.Path(), {});
    HWND window = WaitForTopWindow("Pellaro v", 30000, pellaro.id);
    ASSERT_NE(window, nullptr);
    HWND list = FindChildByClass(window, "SysListView32");
    // The list fills after the window appears, so the row is waited for before it is selected.
    ASSERT_TRUE(WaitUntil([&] { return RowNamed(list, "PT Marker") >= 0; }, 15000));

    SelectListViewRow(list, RowNamed(list, "PT Marker"));
    ASSERT_TRUE(ClickButton(window, "Run now"));
    EXPECT_TRUE(WaitUntil([&] { return WideFileExists(markerFolder + "\\marker.txt"); }, 10000))
        << "the entry's program ran";

    const std::string dataFolder = test::DataFolder();
    // Captures the rows only once no publisher reads "Checking...", so both exports and the
    // expected bytes come from the same final text.
    EXPECT_TRUE(WaitUntil([&] { return !StillChecking(list); }, 20000));
    const std::vector<TSuEntry> rows = ShownRows(list);
    const std::vector<std::vector<std::string>> facts = ShownFacts(list);
    // Each export is checked against ExportBytes with its own separator, ";" for CSV and a tab for
    // text. The file is deleted first, so the wait sees a fresh write.
    for (const auto& [command, separator, extension] :
         {std::tuple{IDM_EXPORT_CSV, ";", "csv"}, std::tuple{IDM_EXPORT_TEXT, "\t", "txt"}}) {
        const std::string path = dataFolder + "export." + extension;
        DeleteFileW(Widen(path).c_str());
        InvokeCommand(window, command);
        ASSERT_TRUE(WaitUntil([&] { return WideFileExists(path); }, 10000)) << path;
        std::string bytes;
        ReadFileBytes(path, bytes);
        EXPECT_TRUE(bytes == ExportBytes(rows, separator, facts)) << extension;
    }
    // The shell opened the text file in Wine's editor: close it.
    if (HWND editor = WaitForTopWindow("export", 5000)) PostMessageW(editor, WM_CLOSE, 0, 0);

    PostMessageW(window, WM_CLOSE, 0, 0);
    // 0 is the code of a normal close. WaitForExit gives STILL_ACTIVE if the process has not ended
    // within 20 s.
    EXPECT_EQ(WaitForExit(pellaro, 20000), 0u);
    // Clears the copied marker program and its marker.txt, leaving the folders in place.
    DeleteFolderFiles(markerFolder, "*");
}
