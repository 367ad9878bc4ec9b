// What happens while Pellaro is not running, with the real exe: an entry
// written between two runs is asked about at the next start, several in one
// window; a question the program's close cut short is asked again.
#include <gtest/gtest.h>

#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "lists/ListFile.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// Starts the copy and waits for its main window (a start-up warning may
// hold the first scan, and with it the status bar).
struct Started {
    Process process;
    HWND window = nullptr;
};
Started Start(const test::ProgramCopy& program) {
    Started started{Launch(program.Path(), {})};
    started.window = WaitForTopWindow("Pellaro v", 30000, started.process.id);
    return started;
}

DWORD Close(Started& started) {
    PostMessageW(started.window, WM_CLOSE, 0, 0);
    return WaitForExit(started.process, 20000);
}

// Starts, lets the first scan end with no question, and closes: the copy
// has a snapshot to judge its next start against.
void RunOnceQuietly(const test::ProgramCopy& program) {
    Running running = StartThroughFirstScan(program.Path());
    ASSERT_NE(running.window, nullptr);
    const bool asked = FindTopWindow("New entr", running.process.id) != nullptr;
    ASSERT_EQ(Stop(running), 0u);
    // The log says what was asked about.
    EXPECT_FALSE(asked) << test::FileText(test::DataFolder() + "Pellaro.log");
}

const char kGrouped[] = "New entries detected !";

}  // namespace

TEST(BetweenRunsE2e, AnEntryWrittenWhileNotRunningIsAskedAboutAtTheNextStart) {
    for (const char* file : {"white.lst", "black.lst"}) {
        DeleteFileW(Widen(test::DataFolder() + file).c_str());
    }
    test::InstalledMark installed;
    test::ProgramCopy program("between", false);
    RunOnceQuietly(program);

    test::TemporaryValue one(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Meanwhile", "C:\\m.exe");
    {
        Started started = Start(program);
        ASSERT_NE(started.window, nullptr);
        HWND warning = WaitForTopWindow("New entry detected !", 15000, started.process.id);
        ASSERT_NE(warning, nullptr) << "one entry: the single warning";
        ASSERT_TRUE(WaitUntil([&] { return ClickButton(warning, "Add to Whitelist"); }, 5000));
        EXPECT_EQ(Close(started), 0u);
    }
    EXPECT_TRUE(test::UserRunValueExists("PT Meanwhile"));
    EXPECT_NE(test::FileText(test::DataFolder() + "white.lst").find("PT Meanwhile"),
              std::string::npos);

    test::TemporaryValue a(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Meanwhile A", "C:\\a.exe");
    test::TemporaryValue b(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Meanwhile B", "C:\\b.exe");
    {
        // Closed while the grouped window is open: no answer was given.
        Started started = Start(program);
        ASSERT_NE(started.window, nullptr);
        HWND grouped = WaitForTopWindow(kGrouped, 15000, started.process.id);
        ASSERT_NE(grouped, nullptr) << "two entries: one window";
        // Found by its caption as soon as it exists: its rows come with its
        // set-up.
        HWND rows = nullptr;
        EXPECT_TRUE(WaitUntil(
            [&] {
                rows = FindChildByClass(grouped, "SysListView32");
                return rows && ListViewRowCount(rows) == 2;
            },
            5000));
        EXPECT_GE(ListViewFindRow(rows, 1, "PT Meanwhile A"), 0);
        EXPECT_FALSE(FindTopWindow("New entry detected !", started.process.id));
        EXPECT_EQ(Close(started), 0u) << "closed while open";
    }
    EXPECT_TRUE(test::UserRunValueExists("PT Meanwhile A"));
    {
        Started started = Start(program);
        ASSERT_NE(started.window, nullptr);
        HWND grouped = WaitForTopWindow(kGrouped, 15000, started.process.id);
        ASSERT_NE(grouped, nullptr) << "asked again";
        EXPECT_TRUE(WaitUntil(
            [&] {
                HWND rows = FindChildByClass(grouped, "SysListView32");
                return rows && ListViewRowCount(rows) == 2;
            },
            5000));
        // Every row is selected at first: one click answers for all.
        ASSERT_TRUE(WaitUntil([&] { return ClickButton(grouped, "Add to Blacklist"); }, 5000));
        EXPECT_TRUE(WaitUntil([&] { return !FindTopWindow(kGrouped, started.process.id); }, 5000));
        EXPECT_TRUE(WaitUntil(
            [] {
                return !test::UserRunValueExists("PT Meanwhile A") &&
                       !test::UserRunValueExists("PT Meanwhile B");
            },
            5000));
        EXPECT_EQ(Close(started), 0u);
    }
    EXPECT_EQ(ParseListText(test::FileText(test::DataFolder() + "black.lst")),
              (std::vector<std::string>{"HKCU:Run\tPT Meanwhile A\tC:\\a.exe",
                                        "HKCU:Run\tPT Meanwhile B\tC:\\b.exe"}))
        << test::FileText(test::DataFolder() + "Pellaro.log");
    RunOnceQuietly(program);  // nothing new since
    // The log goes on across the starts: each one's lines are still there.
    const std::string log = test::FileText(test::DataFolder() + "Pellaro.log");
    size_t starts = 0;
    for (size_t at = log.find("\tStarting\r\n"); at != std::string::npos;
         at = log.find("\tStarting\r\n", at + 1)) {
        ++starts;
    }
    EXPECT_GE(starts, 5u) << log;
    EXPECT_NE(log.find("\tName : PT Meanwhile\tCommand : C:\\m.exe\t"), std::string::npos)
        << "the first start's question, four starts ago";
    for (const char* file : {"white.lst", "black.lst"}) {
        DeleteFileW(Widen(test::DataFolder() + file).c_str());
    }
}
