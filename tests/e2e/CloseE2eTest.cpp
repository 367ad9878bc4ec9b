// Closing the real exe while one of its nested loops is open: a close
// message, the tray's "Quit" or a logoff. The process ends with code 0, the
// editor's edit is kept, the lists and the log are whole.
#include <gtest/gtest.h>

#include <functional>

#include "CloseProgram.h"
#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "actions/FileUtils_win.h"
#include "resource.h"

using namespace pellaro;
using namespace pellaro::driver;
using test::CloseBy;
using test::CloseProgram;

namespace {

// One way into a nested modal loop: the caption of the loop's window, whether the start is made a
// first run, how to open the loop, an optional action inside it, and how the close is sent.
struct Case {
    const char* what;
    const char* caption;  // of the nested loop's window
    bool firstRun;
    // Opens the loop from outside, given the main window.
    std::function<void(HWND)> open;
    // Done inside the loop before closing.
    std::function<void(HWND)> inside;
    CloseBy how;
};

}  // namespace

TEST(CloseE2e, TheRealExeClosedDuringEachNestedLoopEndsWithCodeZero) {
    const std::string whiteList = "HKCU:Run\tKept\tC:\\k.exe\r\nHKCU:Run\tGone\tC:\\g.exe\r\n";
    // Makes an open step that posts the given menu command id to the main window.
    const auto command = [](int id) { return [id](HWND main) { InvokeCommand(main, id); }; };
    const Case cases[] = {
        {"warning", "New entry detected !", false,
         [](HWND) {
             // Writes a new Run value while the program runs, so it raises a new-entry warning;
             // the value is deleted at the end of each case.
             HKEY key = nullptr;
             RegCreateKeyExW(HKEY_CURRENT_USER, Widen(test::kRunPath).c_str(), 0, nullptr, 0,
                             KEY_WRITE, nullptr, &key, nullptr);
             const wchar_t data[] = L"C:\\close.exe";
             RegSetValueExW(key, L"PT Close E2e", 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                            sizeof data);
             RegCloseKey(key);
         },
         nullptr, CloseBy::kTrayQuit},
        {"editor after an edit", "White List Editor", false, command(IDM_WHITELIST),
         [](HWND editor) {
             HWND list = GetDlgItem(editor, IDC_EDITOR_LST);
             SelectListViewRow(list, 0);
             ClickButton(editor, "Remove");
         },
         CloseBy::kLogoff},
        {"refusal box", "Pellaro", false,
         [](HWND main) {
             HWND list = FindChildByClass(main, "SysListView32");
             WaitUntil([&] { return ListViewFindRow(list, 1, "Pellaro") >= 0; }, 8000);
             SelectListViewRow(list, ListViewFindRow(list, 1, "Pellaro"));
             ClickButton(main, "Add to Blacklist");
         },
         nullptr, CloseBy::kCloseMessage},
        {"first-run settings", "Settings", true, nullptr, nullptr, CloseBy::kCloseMessage},
        {"About", "About Pellaro", false, command(IDM_ABOUT), nullptr, CloseBy::kLogoff},
        {"settings", "Settings", false, command(IDM_SETTINGS), nullptr, CloseBy::kTrayQuit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no lists and no log, so the checks after exit see only this run's
        // writes.
        for (const char* file : {"white.lst", "black.lst", "Pellaro.log"}) {
            DeleteFileW(Widen(test::DataFolder() + file).c_str());
        }
        test::MakeDataFolder();
        WriteFileAtomically(test::DataFolder() + "white.lst", whiteList);
        // A Run value named like the program but pointing elsewhere, present in every case.
        test::TemporaryValue impostor(HKEY_CURRENT_USER, test::kRunPath, 0, "Pellaro",
                                      "C:\\elsewhere\\Pellaro.exe /minimized");
        test::InstalledMark installed;
        // Deleting the Pellaro value under the maker key makes this start count as a first run,
        // which opens Settings by itself. That is why this case has no open step and waits for the
        // plain "Pellaro" caption.
        if (c.firstRun) {
            HKEY maker = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Dunmere", 0, KEY_SET_VALUE, &maker) ==
                ERROR_SUCCESS) {
                RegDeleteValueW(maker, L"Pellaro");
                RegCloseKey(maker);
            }
        }
        test::ProgramCopy program("close", false);
        Process pellaro = Launch(program.Path(), {});
        // Until its start-up is done the main window is captioned "Pellaro".
        HWND main = WaitForTopWindow(c.firstRun ? "Pellaro" : "Pellaro v", 30000, pellaro.id);
        ASSERT_NE(main, nullptr);
        // Open steps first wait for status-bar text, the sign that start-up is done and the main
        // window takes commands.
        if (c.open) {
            ASSERT_TRUE(WaitUntil(
                [&] {
                    HWND status = FindChildByClass(main, "msctls_statusbar32");
                    return status && !StatusBarText(status, 0).empty();
                },
                15000));
            c.open(main);
        }
        HWND loop = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] {
                loop = FindWindowW(nullptr, Widen(c.caption).c_str());
                return loop != nullptr && IsWindowVisible(loop);
            },
            15000));
        // Short pauses let the loop's window finish appearing and the inside action be handled
        // before the close is sent.
        Sleep(200);
        if (c.inside) c.inside(loop);
        Sleep(200);
        CloseProgram(main, c.how);
        EXPECT_EQ(WaitForExit(pellaro, 20000), 0u);
        // The log's last line must still be the start line, so nothing partial was appended during
        // the close.
        EXPECT_TRUE(test::FileText(test::DataFolder() + "Pellaro.log").ends_with("\tStarting\r\n"));
        // With an inside action, the editor's Remove on row 0 dropped the "Kept" line, and that
        // edit must survive the close; otherwise white.lst is unchanged.
        EXPECT_EQ(test::FileText(test::DataFolder() + "white.lst"),
                  c.inside ? "HKCU:Run\tGone\tC:\\g.exe\r\n" : whiteList);
        const std::string black = test::FileText(test::DataFolder() + "black.lst");
        EXPECT_TRUE(black.empty()) << black;
        // Only the warning case wrote this value; for the other cases the delete finds nothing.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, Widen(test::kRunPath).c_str(), L"PT Close E2e");
    }
    for (const char* file : {"white.lst", "black.lst"}) {
        DeleteFileW(Widen(test::DataFolder() + file).c_str());
    }
}
