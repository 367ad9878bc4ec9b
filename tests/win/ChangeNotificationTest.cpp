// Change notifications under Wine, with the 2000 ms poll switched off: only
// a notification can start a scan here.
#include <gtest/gtest.h>
#include <thread>
#include <atomic>

#include "MainDlgFixture.h"
#include "RegistryFixture.h"
#include "TestSupport.h"
#include "actions/FileUtils_win.h"
#include "monitor/ChangeWatcher_win.h"
#include "win32/Registry.h"

using namespace pellaro;
using test::MainDlgTest;
using test::PumpUntil;
using test::TemporaryValue;

namespace {

constexpr DWORD kNoticeWithin = 10000;  // far above the 20 ms the program waits

class ChangeNotificationTest : public MainDlgTest {
protected:
    void StartWatching() {
        pollScans_ = false;
        Open({});
        dlg_->AppEvtActivate();
        ASSERT_TRUE(dlg_->WatchingChanges());
    }
    // Pumps until the warnings seen reach `count`; what the last one showed
    // in its edit boxes: name, command, location.
    std::wstring WarningNumber(const test::DialogAnswerer& warnings, int count) {
        PumpUntil([&] { return warnings.Answered() >= count; }, kNoticeWithin);
        return warnings.Answered() >= count ? test::FirstTexts(warnings.SeenSoFar(count - 1), 3)
                                            : L"(none)";
    }
};

void DeleteUserRunOnceKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, Widen(test::kRunOncePath).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, Widen(test::kRunOncePath).c_str());
}

}  // namespace

TEST_F(ChangeNotificationTest, AValueInEachWatchedKeyAndViewRaisesItsWarning) {
    StartWatching();
    ASSERT_TRUE(IsWow64()) << "the test prefix is 64-bit: both views are watched";
    test::DialogAnswerer warnings(L"New entry detected !", 0);
    const struct {
        const char* tag;
        HKEY root;
        const char* path;
        REGSAM view;
    } keys[] = {
        {"HKCU:Run", HKEY_CURRENT_USER, test::kRunPath, 0},
        {"HKCU:RunOnce", HKEY_CURRENT_USER, test::kRunOncePath, 0},
        {"HKLM:Run", HKEY_LOCAL_MACHINE, test::kRunPath, KEY_WOW64_64KEY},
        {"HKLM:RunOnce", HKEY_LOCAL_MACHINE, test::kRunOncePath, KEY_WOW64_64KEY},
        // What a 32-bit installer writes lands in the 32-bit view.
        {"HKLM64:Run", HKEY_LOCAL_MACHINE, test::kRunPath, KEY_WOW64_32KEY},
        {"HKLM64:RunOnce", HKEY_LOCAL_MACHINE, test::kRunOncePath, KEY_WOW64_32KEY},
    };
    int expected = 0;
    for (const auto& key : keys) {
        const std::string name = std::string("PT Notified ") + key.tag;
        TemporaryValue value(key.root, key.path, key.view, name, "C:\\notified.exe");
        ASSERT_TRUE(value.ok()) << key.tag;
        EXPECT_EQ(WarningNumber(warnings, ++expected),
                  Widen(name + "|C:\\notified.exe|" + key.tag + "|"))
            << key.tag;
    }
}

// Every folder of the tree is watched on its own (a watch of the whole tree
// does not see into subfolders under Wine): a folder there before the
// start, and one made after it, which the tree's next arming takes in.
TEST_F(ChangeNotificationTest, AFileInAStartupSubfolderRaisesItsWarning) {
    const std::string top = GetSpecialFolderPath(KnownFolder::kStartupUser) + "\\PT Notified";
    const struct {
        const char* what;
        std::string folder;
        bool madeBeforeTheStart;
    } cases[] = {{"two folders down, there before the start", top + "\\Inner", true},
                 {"one folder down, made after the start", top, false}};
    for (const auto& c : cases) {
        if (c.madeBeforeTheStart) {
            CreateDirectoryW(Widen(top).c_str(), nullptr);
            CreateDirectoryW(Widen(c.folder).c_str(), nullptr);
        }
        StartWatching();
        test::DialogAnswerer warnings(L"New entry detected !", 0);
        if (!c.madeBeforeTheStart) {
            CreateDirectoryW(Widen(c.folder).c_str(), nullptr);
            PumpUntil([] { return false; }, 200);  // the new folder's own scan
        }
        ASSERT_TRUE(WriteFileAtomically(c.folder + "\\notified.bat", "@echo off\r\n"));
        const std::wstring seen = WarningNumber(warnings, 1);
        TearDown();  // the watches let go of the folders
        DeleteFileW(Widen(c.folder + "\\notified.bat").c_str());
        RemoveDirectoryW(Widen(top + "\\Inner").c_str());
        RemoveDirectoryW(Widen(top).c_str());
        const std::wstring name = Widen(c.folder.substr(c.folder.find("PT Notified")));
        EXPECT_TRUE(seen.starts_with(name + L"\\notified.bat|")) << c.what << ": " << Narrow(seen);
        EXPECT_TRUE(seen.ends_with(L"|Startup (User)|")) << c.what << ": " << Narrow(seen);
    }
}

namespace {

// The user's Startup folder moved aside for a test, and put back after the
// main window (and its watcher's hold on the folder) has gone.
class MissingStartupFolderTest : public ChangeNotificationTest {
protected:
    void SetUp() override {
        // A run that died here left the folder aside: it goes back first.
        if (!WideDirectoryExists(folder_)) MoveFileW(Widen(aside_).c_str(), Widen(folder_).c_str());
        ASSERT_TRUE(MoveFileW(Widen(folder_).c_str(), Widen(aside_).c_str()));
        moved_ = true;
    }
    ~MissingStartupFolderTest() override {
        if (!moved_) return;
        DeleteFolderFiles(folder_, "*");
        RemoveDirectoryW(Widen(folder_).c_str());
        EXPECT_TRUE(MoveFileW(Widen(aside_).c_str(), Widen(folder_).c_str()));
    }
    const std::string folder_ =
        GetSpecialFolderPath(KnownFolder::kStartupUser, FolderLookUp::kEvenIfMissing);
    const std::string aside_ = folder_ + " (moved aside by a test)";
    bool moved_ = false;
};

}  // namespace

TEST_F(MissingStartupFolderTest, AStartupFolderMadeAfterStartUpIsWatched) {
    StartWatching();
    test::DialogAnswerer warnings(L"New entry detected !", 0);
    ASSERT_TRUE(CreateDirectoryW(Widen(folder_).c_str(), nullptr));
    PumpUntil([] { return false; }, 300);  // the new folder's own scan
    ASSERT_TRUE(WriteFileAtomically(folder_ + "\\PT made later.bat", "@echo off\r\n"));
    const std::wstring seen = WarningNumber(warnings, 1);
    EXPECT_TRUE(seen.starts_with(L"PT made later.bat|")) << seen;
    EXPECT_TRUE(seen.ends_with(L"|Startup (User)|")) << seen;
}

TEST_F(ChangeNotificationTest, ARunOnceKeyCreatedAfterStartUpIsWatched) {
    DeleteUserRunOnceKey();
    StartWatching();
    test::DialogAnswerer warnings(L"New entry detected !", 0);
    {
        TemporaryValue first(HKEY_CURRENT_USER, test::kRunOncePath, 0, "PT Once", "C:\\once.exe");
        EXPECT_EQ(WarningNumber(warnings, 1), L"PT Once|C:\\once.exe|HKCU:RunOnce|")
            << "seen through the parent key";
    }
    // Deleted and made again: opened again. A watch left on the deleted key
    // must not fire again and again.
    DeleteUserRunOnceKey();
    PumpUntil([] { return false; }, 300);
    const int scans = dlg_->ScanCount();
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(dlg_->ScanCount(), scans) << "at rest after the deletion";
    TemporaryValue again(HKEY_CURRENT_USER, test::kRunOncePath, 0, "PT Again", "C:\\again.exe");
    EXPECT_EQ(WarningNumber(warnings, 2), L"PT Again|C:\\again.exe|HKCU:RunOnce|");
}

// The first change is scanned at once; what was written before that scan
// began is not scanned again.
TEST_F(ChangeNotificationTest, ABurstOfValuesGivesOneScan) {
    test::MakeDataFolder();
    std::string whiteList;
    for (int i = 0; i < 20; ++i) {
        whiteList += "HKCU:Run\tPT Burst " + std::to_string(i) + "\tC:\\burst.exe\r\n";
    }
    WriteFileAtomically(test::DataFolder() + "white.lst", whiteList);
    StartWatching();
    const int scans = dlg_->ScanCount();
    std::vector<std::unique_ptr<TemporaryValue>> values;
    for (int i = 0; i < 20; ++i) {
        values.push_back(std::make_unique<TemporaryValue>(HKEY_CURRENT_USER, test::kRunPath, 0,
                                                          "PT Burst " + std::to_string(i),
                                                          "C:\\burst.exe"));
    }
    PumpUntil([&] { return dlg_->ScanCount() > scans; }, kNoticeWithin);
    PumpUntil([] { return false; }, 500);  // any further scan would come in this time
    // One more only for a value written in the very millisecond its scan
    // began, which that scan may not have read.
    EXPECT_LE(dlg_->ScanCount(), scans + 2);
    for (int i = 0; i < 20; ++i) {
        EXPECT_GE(test::RowOf(dlg_->EntryList(), "PT Burst " + std::to_string(i)), 0) << i;
    }
    values.clear();
    DeleteFileW(Widen(test::DataFolder() + "white.lst").c_str());
}

// A value written and deleted without pause: the changes are gathered, at
// most five scans a second (the first at once, then one each 250 ms), also
// though each scan starts while a notification's message is handled.
TEST_F(ChangeNotificationTest, AStormOfChangesIsScannedAtMostFiveTimesASecond) {
    test::MakeDataFolder();
    WriteFileAtomically(test::DataFolder() + "white.lst", "HKCU:Run\tPT Storm\tC:\\storm.exe\r\n");
    StartWatching();
    const int scans = dlg_->ScanCount();
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        RegKey run = CreateKey(HKEY_CURRENT_USER, std::string(test::kRunPath), KEY_SET_VALUE);
        while (!stop) {
            WriteStringValue(run.get(), L"PT Storm", "C:\\storm.exe");
            DeleteValue(run.get(), L"PT Storm");
        }
    });
    PumpUntil([] { return false; }, 2000);
    stop = true;
    writer.join();
    // Five a second for two seconds, and one poll.
    EXPECT_LE(dlg_->ScanCount() - scans, 11);
    EXPECT_GT(dlg_->ScanCount() - scans, 2) << "the changes were scanned while they went on";
    DeleteFileW(Widen(test::DataFolder() + "white.lst").c_str());
}

// The exit stops the watcher while its thread waits; the program then ends.
TEST_F(ChangeNotificationTest, ExitEndsTheWatcherThread) {
    StartWatching();
    SendMessageW(dlg_->Handle(), WM_CLOSE, 0, 0);
    test::DrainMessages();
    EXPECT_EQ(dlg_->Handle(), nullptr);
    EXPECT_FALSE(dlg_->WatchingChanges());
}

namespace {

// A window that only collects what the watcher posts to it.
class Listener {
public:
    Listener()
        : window_(CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr)) {}
    ~Listener() { DestroyWindow(window_); }
    HWND Handle() const { return window_; }
    // The targets of the notifications of this kind that arrive in time;
    // each change taken, as the main window takes it.
    std::vector<LPARAM> Collect(ChangeWatcher& watcher, WPARAM kind, DWORD forMs) {
        std::vector<LPARAM> targets;
        const ULONGLONG end = GetTickCount64() + forMs;
        MSG message;
        while (GetTickCount64() < end) {
            while (PeekMessageW(&message, window_, kMessage, kMessage, PM_REMOVE)) {
                if (message.wParam == ChangeWatcher::kChanged) {
                    watcher.Taken(static_cast<size_t>(message.lParam));
                }
                if (message.wParam == kind) targets.push_back(message.lParam);
            }
            Sleep(5);
        }
        return targets;
    }
    static constexpr UINT kMessage = WM_APP + 40;

private:
    HWND window_;
};

}  // namespace

TEST(ChangeWatcher, AMissingKeyOrFolderIsWatchedThroughItsNearestParent) {
    const std::wstring base = L"SOFTWARE\\PellaroTestWatch";
    RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, base.c_str());
    Listener listener;
    WatchTarget deep;
    deep.tag = "deep";
    deep.root = HKEY_CURRENT_USER;
    deep.keyPath = base + L"\\Two\\Three";
    test::ScratchFolder scratch("watch");
    const std::string missing = scratch.Path() + "\\made\\later";
    DeleteFolderFiles(missing, "*");  // what an earlier run left
    RemoveDirectoryW(Widen(missing).c_str());
    RemoveDirectoryW(Widen(scratch.Path() + "\\made").c_str());
    WatchTarget folder;
    folder.tag = "folder";
    folder.folder = Widen(missing);
    ChangeWatcher watcher(listener.Handle(), Listener::kMessage, {deep, folder});
    EXPECT_TRUE(watcher.UnarmedAtStart().empty());

    // Each level that appears moves the watch down; the value then shows.
    RegKey made = CreateKey(HKEY_CURRENT_USER, Narrow(base + L"\\Two\\Three"), KEY_WRITE);
    ASSERT_TRUE(made);
    listener.Collect(watcher, ChangeWatcher::kChanged, 300);
    const wchar_t data[] = L"x";
    RegSetValueExW(made.get(), L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
    EXPECT_FALSE(listener.Collect(watcher, ChangeWatcher::kChanged, 1000).empty())
        << "the key itself is watched once it exists";
    made.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, base.c_str());

    // The folder with its missing parent in one call, then a file in it.
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, Widen(missing).c_str(), nullptr), ERROR_SUCCESS);
    listener.Collect(watcher, ChangeWatcher::kChanged, 300);
    ASSERT_TRUE(WriteFileAtomically(missing + "\\tool.bat", "x"));
    const std::vector<LPARAM> changed = listener.Collect(watcher, ChangeWatcher::kChanged, 1000);
    EXPECT_NE(std::find(changed.begin(), changed.end(), 1), changed.end())
        << "the folder is watched itself";
}

// One thread waits on at most 64 handles: 70 keys, two handles each, take
// three threads, and a change in the first and last thread's keys is told.
TEST(ChangeWatcher, TargetsBeyondOneThreadsWaitsAreWatchedByMoreThreads) {
    const std::wstring base = L"SOFTWARE\\PellaroTestWatchMany";
    std::vector<WatchTarget> targets(70);
    std::vector<RegKey> keys;
    for (size_t i = 0; i < targets.size(); ++i) {
        targets[i].tag = "key " + std::to_string(i);
        targets[i].root = HKEY_CURRENT_USER;
        targets[i].keyPath = base + L"\\K" + std::to_wstring(i);
        keys.push_back(CreateKey(HKEY_CURRENT_USER, Narrow(targets[i].keyPath), KEY_WRITE));
    }
    Listener listener;
    {
        ChangeWatcher watcher(listener.Handle(), Listener::kMessage, targets);
        EXPECT_TRUE(watcher.UnarmedAtStart().empty());
        const wchar_t data[] = L"x";
        for (const size_t i : {size_t{0}, size_t{69}}) {
            RegSetValueExW(keys[i].get(), L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                           sizeof data);
            EXPECT_EQ(listener.Collect(watcher, ChangeWatcher::kChanged, 1000),
                      std::vector<LPARAM>{static_cast<LPARAM>(i)});
        }
    }
    keys.clear();
    RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, base.c_str());
}

// A scan reads the keys and folders it watches: reading must not look like
// a change, or the program would scan without end.
TEST_F(ChangeNotificationTest, AtRestNothingStartsAScan) {
    StartWatching();
    const int scans = dlg_->ScanCount();
    PumpUntil([] { return false; }, 3000);
    EXPECT_EQ(dlg_->ScanCount(), scans);
}

// A notification's scan, put off until its message has unwound, reads only
// what it named; the poll's, put off in the same way, asks every sign.
TEST_F(ChangeNotificationTest, ANotificationsScanReadsWhatItNamedAndThePollAsksEverySign) {
    StartWatching();
    const int scans = dlg_->ScanCount();
    // A Task Manager switch with no entry of its name: a change, no warning.
    TemporaryValue approval(
        HKEY_CURRENT_USER,
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run", 0,
        "PT No Entry", std::string("\3\0\0\0\0\0\0\0\0\0\0\0", 12), REG_BINARY);
    ASSERT_TRUE(approval.ok());
    PumpUntil([&] { return dlg_->ScanCount() > scans; }, kNoticeWithin);
    ASSERT_GT(dlg_->ScanCount(), scans);
    EXPECT_FALSE(dlg_->LastScanAskedEverySign());
    const int notified = dlg_->ScanCount();
    // The poll's timer; it may first wait for a check under way.
    SendMessageW(dlg_->Handle(), WM_TIMER, 1, 0);
    PumpUntil([&] { return dlg_->ScanCount() > notified; }, kNoticeWithin);
    ASSERT_GT(dlg_->ScanCount(), notified);
    EXPECT_TRUE(dlg_->LastScanAskedEverySign());
}

// The user's Startup folder moved by its "User Shell Folders" value: the
// change is warned about, and with the poll off a file dropped into the new
// folder is warned about too, so the new folder is read and watched.
TEST_F(ChangeNotificationTest, AMovedStartupFolderIsWarnedAboutAndWatchedWhereItIsNow) {
    const char kShellFolders[] =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    RegKey key = OpenKey(HKEY_CURRENT_USER, std::string(kShellFolders), KEY_READ | KEY_SET_VALUE);
    ASSERT_TRUE(key);
    DWORD type = 0;
    std::string before;
    ASSERT_TRUE(ReadRawValue(key.get(), L"Startup", type, before));
    test::ScratchFolder moved("moved-startup");
    StartWatching();
    test::DialogAnswerer warnings(L"New entry detected !", 0);
    WriteStringValue(key.get(), L"Startup", moved.Path(), REG_EXPAND_SZ);
    const std::wstring value = WarningNumber(warnings, 1);
    PumpUntil([] { return false; }, 300);  // the folder's own scan and watch
    ASSERT_TRUE(WriteFileAtomically(moved.Path() + "\\PT moved.bat", "@echo off\r\n"));
    const std::wstring file = WarningNumber(warnings, 2);
    WriteRawValue(key.get(), L"Startup", type, before);
    EXPECT_EQ(value, Widen("Startup|" + moved.Path() + "|HKCU:StartupFolder|"));
    EXPECT_TRUE(file.starts_with(L"PT moved.bat|")) << file;
    EXPECT_TRUE(file.ends_with(L"|Startup (User)|")) << file;
}
