/*
 * Drives the main window in process through the MainDlgTest fixture: its menus and shortcuts,
 * where the list and buttons go as the window is resized, the one-time start-up that the first
 * activation triggers, and what closing does to the log, settings and data folder for installed
 * and portable copies. Tray behaviour is tested by sending the shell's callback message straight
 * to the window. Some tests replace the shell notification call with a lambda that counts or
 * refuses icon additions. Each test opens its own window, and the fixture closes it and drains the
 * messages afterwards.
 */
#include <gtest/gtest.h>

#include <thread>

#include "MainDlgFixture.h"
#include "actions/FileUtils_win.h"
#include "app/IniFile.h"
#include "app/Settings_win.h"
#include "app/SingleInstance_win.h"
#include "resource.h"
#include "win32/Menus.h"

using namespace pellaro;
using test::ChildRect;
using test::MainDlgTest;
using test::MenuText;
using test::PumpUntil;
using test::Text;

TEST_F(MainDlgTest, MenuBarHoldsEveryItemWithItsShortcut) {
    Open({});
    HMENU bar = GetMenu(dlg_->Handle());
    // Five top-level menus, whose captions are checked by position.
    ASSERT_EQ(GetMenuItemCount(bar), 5);
    const char* tops[] = {"&File", "&Lists", "&Action", "&Options", "?"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(MenuText(bar, i, MF_BYPOSITION), tops[i]);
    const struct {
        UINT id;
        const char* text;
    } items[] = {
        {IDM_QUIT, "&Quit\tCtrl+Q"},
        {IDM_WHITELIST, "&White list\tCtrl+W"},
        {IDM_BLACKLIST, "&Black list\tCtrl+B"},
        {IDM_REFRESH, "&Refresh\tF5"},
        {IDM_EXPORT_TEXT, "&Text File"},
        {IDM_EXPORT_CSV, "&CSV File"},
        {IDM_SETTINGS, "&Settings\tCtrl+S"},
        {IDM_OPENLOG, "Open &Log\tCtrl+L"},
        {IDM_CHECKUPDATE, "Check for update...\tCtrl+G"},
        {IDM_BUGREPORT, "Bug report, Feature request, Known issues"},
        {IDM_CHANGELOG, "Change Log"},
        {IDM_ABOUT, "&About\tCtrl+A"},
    };
    // Looking up by command searches the submenus too; each caption carries its shortcut after a
    // tab.
    for (const auto& item : items) EXPECT_EQ(MenuText(bar, item.id, MF_BYCOMMAND), item.text);
    HMENU help = GetSubMenu(bar, 4);
    // The help menu has separators at positions 2 and 5, which split it into three groups.
    EXPECT_TRUE(GetMenuState(help, 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_TRUE(GetMenuState(help, 5, MF_BYPOSITION) & MF_SEPARATOR);
    // The Export submenu is the second item of the Action menu, and its caption names Ctrl+E.
    EXPECT_EQ(MenuText(GetSubMenu(bar, 2), 1, MF_BYPOSITION), "&Export\tCtrl+E");
    // Ctrl+E finds the Export submenu by a command inside it.
    EXPECT_EQ(SubMenuHolding(bar, IDM_EXPORT_CSV), GetSubMenu(GetSubMenu(bar, 2), 1));
    EXPECT_EQ(SubMenuHolding(bar, IDM_ABOUT), help);
    // A command found on no menu gives null.
    EXPECT_EQ(SubMenuHolding(bar, 0xFFFE), nullptr);
}

TEST_F(MainDlgTest, ControlsFollowTheWindowAboveTheMinimumSize) {
    Open({});
    HWND window = dlg_->Handle();
    MINMAXINFO info = {};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The window cannot be dragged smaller than 600 by 550.
    EXPECT_EQ(info.ptMinTrackSize.x, 600);
    EXPECT_EQ(info.ptMinTrackSize.y, 550);

    const MainLayout& layout = dlg_->Layout();
    // Location, name and command, then who made the program.
    EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(layout.List())), 5);
    // Both sizes are above the minimum, so every position below is checked against the client area
    // rather than against fixed numbers.
    for (const auto& [width, height] : {std::pair{700, 600}, std::pair{1000, 800}}) {
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
        RECT client;
        GetClientRect(window, &client);
        const RECT list = ChildRect(window, layout.List());
        // The list keeps 4-pixel margins at the sides, starts at 72 and ends 90 above the client
        // bottom.
        EXPECT_EQ(list.left, 4);
        EXPECT_EQ(list.top, 72);
        EXPECT_EQ(list.right, client.right - 4) << "the list stretches";
        EXPECT_EQ(list.bottom, client.bottom - 90);
        const RECT group = ChildRect(window, layout.ActionsGroup());
        EXPECT_EQ(group.left, 4) << "the buttons keep their place at the bottom left";
        // The group's top sits 86 above the bottom, 4 below the list's end.
        EXPECT_EQ(group.top, client.bottom - 86);
        // At least the designed width; wider when a caption needs it in
        // this font, each button then moving by what those before it grew.
        const RECT run = ChildRect(window, layout.Button(3));
        // grown is how much wider than its designed 121 pixels the fourth button came out. The
        // next checks require every button to grow by that same amount: with grown = 10, the
        // fourth button starts 430 in and the group is 569 wide.
        const int grown = run.right - run.left - 121;
        EXPECT_GE(grown, 0);
        EXPECT_EQ(run.left - group.left, 400 + 3 * grown);
        EXPECT_EQ(run.bottom - run.top, 39);
        EXPECT_EQ(group.right - group.left, 529 + 4 * grown);
        // Each caption, measured in its own button's font, must fit with 24 pixels for the image
        // and 6 of padding.
        for (int i = 0; i < 4; ++i) {
            HWND button = layout.Button(i);
            const std::wstring caption = Widen(Text(button));
            HDC dc = GetDC(button);
            // The button's font is selected into the DC because the DC's default font would give a
            // different width.
            const HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
            SIZE extent = {};
            GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
            SelectObject(dc, old);
            ReleaseDC(button, dc);
            EXPECT_LE(extent.cx + 24 + 6,
                      ChildRect(window, button).right - ChildRect(window, button).left)
                << "image and caption fit: " << Narrow(caption);
        }
    }
    EXPECT_EQ(Text(layout.Button(0)), "Add to Whitelist");
    EXPECT_EQ(Text(layout.Button(3)), "Run now");
}

TEST_F(MainDlgTest, StartUpRunsOnceAndMinimizedGoesToTheTray) {
    // The extra argument is passed along with "/minimized".
    Open({"/minimized", "ignored"});
    HWND window = dlg_->Handle();
    EXPECT_FALSE(IsWindowVisible(window)) << "never shown: no window flashes at logon";
    EXPECT_FALSE(dlg_->StartedUp()) << "nothing before the first activation";
    EXPECT_TRUE(dlg_->Log()->Lines().empty());
    EXPECT_EQ(dlg_->Log()->FileName(), "") << "the log exists, without its file yet";

    // The first activation runs start-up: title, tray icon, resizable frame and the log header.
    dlg_->AppEvtActivate();
    EXPECT_EQ(Text(window), "Pellaro v1.0.0.1");
    EXPECT_TRUE(dlg_->Tray().Visible());
    EXPECT_TRUE(dlg_->InTray());
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) << "now resizable";
    const auto& lines = dlg_->Log()->Lines();
    // The header without Verbose "Debug mode", then the lists; the first
    // scan may add lines about keys that do not exist.
    ASSERT_GE(lines.size(), 12u);
    // Lines are kept newest first, so the oldest is last. Each offset counts newer lines back from
    // "Starting": the "/minimized" argument is 8 lines newer, and the black list count is 11 lines
    // newer.
    const size_t oldest = lines.size() - 1;
    EXPECT_TRUE(lines[oldest].ends_with("\tStarting"));
    EXPECT_TRUE(lines[oldest - 8].ends_with("\t/minimized"));
    EXPECT_TRUE(lines[oldest - 9].ends_with("\tChange notifications : Yes"));
    EXPECT_TRUE(lines[oldest - 11].ends_with("\tBlack list : 0 items"));
    const size_t count = lines.size();
    // Only after start-up does the log get its file, in the data folder.
    EXPECT_EQ(dlg_->Log()->FileName(), dlg_->DataFolder() + "Pellaro.log");

    dlg_->AppEvtActivate();
    // The count is unchanged because a second activation repeats nothing.
    EXPECT_EQ(dlg_->Log()->Lines().size(), count) << "start-up runs once";

    // A second start hands its command line over: the window comes back.
    const std::wstring commandLine = L"Pellaro.exe /minimized";
    // The size is in bytes and includes the terminating null.
    COPYDATASTRUCT data = {kCommandLineCopyData,
                           static_cast<DWORD>((commandLine.size() + 1) * sizeof(wchar_t)),
                           const_cast<wchar_t*>(commandLine.c_str())};
    EXPECT_TRUE(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(dlg_->InTray());
}

TEST_F(MainDlgTest, ClosingAnInstalledCopySavesTheLogAndKeepsItsSettings) {
    test::InstalledMark installed;
    Open({});
    dlg_->AppEvtActivate();
    const std::string logFile = dlg_->Log()->FileName();
    // The file is deleted, so what is read afterwards is only what closing wrote.
    DeleteFileW(Widen(logFile).c_str());
    SendMessageW(dlg_->Handle(), WM_CLOSE, 0, 0);
    // Closing destroys the window, and the handle reads null afterwards.
    EXPECT_EQ(dlg_->Handle(), nullptr);
    std::string text;
    ASSERT_TRUE(ReadTextFile(logFile, text));
    EXPECT_TRUE(text.ends_with("\tStarting\r\n")) << text;
    EXPECT_TRUE(ProgramPathRecorded("Pellaro"));
    // No temporary file from writing settings.ini is left behind.
    EXPECT_FALSE(WideFileExists(program_.Folder() + "settings.ini.tmp"));
    MSG quit;
    // Closing posts WM_QUIT to this thread's queue.
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop ends";
}

TEST_F(MainDlgTest, ClosingAPortableCopyLeavesOnlyItsSettingsIni) {
    Open({});
    dlg_->AppEvtActivate();
    // A setting written while running must end up in settings.ini once the copy closes.
    WriteSetting("DisableLightDark", "1");
    const std::string dataFolder = dlg_->DataFolder();
    ASSERT_TRUE(WriteFileAtomically(dataFolder + "white.lst", "HKCU:Run\tA\tB"));
    SendMessageW(dlg_->Handle(), WM_CLOSE, 0, 0);

    // The data folder itself is removed; its path is checked without the trailing separator.
    EXPECT_FALSE(WideDirectoryExists(dataFolder.substr(0, dataFolder.size() - 1)));
    EXPECT_FALSE(ProgramPathRecorded("Pellaro"));
    EXPECT_EQ(ReadSetting("Portable"), "") << "the settings key is gone";
    DeleteSettingsKey("Pellaro");  // ReadSetting made it again
    std::string text;
    ASSERT_TRUE(ReadTextFile(program_.SettingsIni(), text));
    const IniDocument ini(text);
    EXPECT_EQ(ini.Value("Settings", "Portable"), "Yes");
    EXPECT_EQ(ini.Value("Settings", "DisableLightDark"), "1");
}

TEST_F(MainDlgTest, APortableExitInTheProgramFolderDeletesOnlyItsOwnFiles) {
    // Application data that cannot hold the maker's folder: the data folder
    // falls back to the program folder.
    const std::string makerFolder = GetSpecialFolderPath(KnownFolder::kAppData) + "\\Dunmere";
    // The maker's folder is cleared, and then a file of the same name blocks creating it.
    DeleteFolderFiles(makerFolder, "*");
    ASSERT_TRUE(WriteFileAtomically(makerFolder, "a file where the folder would be"));
    Open({});
    dlg_->AppEvtActivate();
    EXPECT_EQ(dlg_->DataFolder(), program_.Folder());
    const std::string own = program_.Folder();
    // The program folder gets the data files mixed with files of other names, to see which ones
    // closing removes.
    for (const char* name : {"white.lst", "black.lst", "export.csv", "keep.txt", "notes.lst"}) {
        WriteFileAtomically(own + name, "x");
    }
    SendMessageW(dlg_->Handle(), WM_CLOSE, 0, 0);
    // The blocking file is removed so it does not affect other tests.
    DeleteFileW(Widen(makerFolder).c_str());

    // The data files and the log are removed, while files of other names, the program and
    // settings.ini stay.
    for (const char* gone : {"white.lst", "black.lst", "export.csv", "Pellaro.log"}) {
        EXPECT_FALSE(WideFileExists(own + gone)) << gone;
    }
    for (const char* kept : {"keep.txt", "notes.lst", "Pellaro.exe", "settings.ini"}) {
        EXPECT_TRUE(WideFileExists(own + kept)) << kept;
    }
}

TEST_F(MainDlgTest, MinimiseHidesToTheTray) {
    Open({});
    dlg_->AppEvtActivate();
    EXPECT_TRUE(IsWindowVisible(dlg_->Handle()));
    SendMessageW(dlg_->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(IsWindowVisible(dlg_->Handle()));
    EXPECT_TRUE(dlg_->Tray().Visible());
    // Show brings the window back, and it is not left minimised.
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_SHOW, 0);
    EXPECT_TRUE(IsWindowVisible(dlg_->Handle()));
    EXPECT_FALSE(IsIconic(dlg_->Handle()));
}

// At logon the taskbar may come after us: a "/minimized" start then stays
// minimised on the taskbar, reachable, until a retry adds the icon.
TEST_F(MainDlgTest, ARefusedTrayIconKeepsTheWindowOnTheTaskbarUntilTheIconShows) {
    bool taskbarReady = false;
    int refused = 0;
    // NIM_ADD is refused and counted until the taskbar is marked ready; the comma operator returns
    // FALSE after counting.
    shellNotify_ = [&](DWORD message, NOTIFYICONDATAW* data) {
        if (message == NIM_ADD && !taskbarReady) return ++refused, FALSE;
        return Shell_NotifyIconW(message, data);
    };
    Open({"/minimized"});
    dlg_->AppEvtActivate();
    HWND window = dlg_->Handle();
    // Start-up tries to add the icon exactly once before the retry.
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(dlg_->Tray().Visible());
    EXPECT_TRUE(IsWindowVisible(window) && IsIconic(window)) << "on the taskbar";
    EXPECT_FALSE(dlg_->InTray());

    taskbarReady = true;
    // The retry comes through this thread's messages, so they are pumped for up to ten seconds.
    PumpUntil([&] { return dlg_->Tray().Visible(); }, 10000);
    EXPECT_TRUE(dlg_->Tray().Visible()) << "the retry added it";
    EXPECT_FALSE(IsWindowVisible(window)) << "and then the window went to the tray";
    EXPECT_TRUE(dlg_->InTray());
}

// The menu key on the icon passes the icon's place; the menu opens there,
// not at the mouse pointer.
TEST_F(MainDlgTest, TheTrayMenuFromTheKeyboardOpensAtTheShellsAnchor) {
    Open({});
    dlg_->AppEvtActivate();
    // The pointer is placed far from 300, 200, so a menu opened at the pointer fails the checks.
    SetCursorPos(20, 20);
    RECT menu = {};
    // The popup menu blocks the SendMessageW below, so a second thread finds the menu window by
    // its class, records where it opened and presses Escape to close it.
    std::thread watcher([&] {
        const ULONGLONG end = GetTickCount64() + 10000;
        HWND popup = nullptr;
        while (!(popup = FindWindowW(L"#32768", nullptr)) && GetTickCount64() < end) Sleep(20);
        if (!popup) return;
        Sleep(100);
        GetWindowRect(popup, &menu);
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    // wParam carries the icon's anchor point as x and y; the low word of lParam carries the event.
    SendMessageW(dlg_->Handle(), kTrayCallbackMessage, MAKEWPARAM(300, 200),
                 MAKELPARAM(WM_CONTEXTMENU, 0));
    watcher.join();
    EXPECT_EQ(menu.left, 300);
    EXPECT_EQ(menu.top, 200);
}

// What each tray event does to a window hidden in the tray, and the
// shell's "TaskbarCreated" (Explorer restarted) adding the icon again.
TEST_F(MainDlgTest, TrayEventsOnAWindowInTheTray) {
    int adds = 0;
    shellNotify_ = [&adds](DWORD message, NOTIFYICONDATAW* data) {
        if (message == NIM_ADD) ++adds;
        return Shell_NotifyIconW(message, data);
    };
    Open({"/minimized"});
    dlg_->AppEvtActivate();
    HWND window = dlg_->Handle();
    const struct {
        UINT event;
        const char* what;
        bool shows;
    } cases[] = {
        {WM_LBUTTONUP, "a single click", false},
        {WM_MOUSEMOVE, "the pointer over the icon", false},
        {WM_LBUTTONDBLCLK, "a double click", true},
        {NIN_KEYSELECT, "Enter on the icon", true},
    };
    for (const auto& c : cases) {
        // A case that showed the window is undone by minimising before the next case, so each case
        // starts with the window in the tray.
        if (IsWindowVisible(window)) SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_FALSE(IsWindowVisible(window)) << "in the tray before " << c.what;
        SendMessageW(window, kTrayCallbackMessage, MAKEWPARAM(300, 200), MAKELPARAM(c.event, 0));
        EXPECT_EQ(IsWindowVisible(window) != 0, c.shows) << c.what;
        EXPECT_TRUE(dlg_->Tray().Visible()) << "the icon stays after " << c.what;
    }
    const int before = adds;
    // The shell sends this registered message to every top-level window after the taskbar is
    // recreated.
    SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(adds, before + 1) << "the icon is added again";
    EXPECT_TRUE(dlg_->Tray().Visible());
}
