// The scan's reading by signs of change, against the prefix's real
// registry and Startup folder: a location is read again when, and only
// when, something in it (or in Task Manager's switches for it) changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "RegistryFixture.h"
#include "TestSupport.h"
#include "app/KnownFolder.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/ChangeWatcher_win.h"
#include "monitor/StartupApproval.h"
#include "monitor/WatchedLocations_win.h"
#include "win32/FileIo.h"
#include "win32/Registry.h"
#include "win32/WideText.h"
#include "win32/Wow64.h"

using namespace pellaro;

namespace {

// Every change counts as settled: the test need not wait for the clock.
constexpr uint64_t kEverythingSettled = ~0ull;

bool Has(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

TEST(LocationReader, ReadsAgainOnlyWhatChanged) {
    LocationReader reader([] { return kEverythingSettled; });
    const bool wow64 = IsWow64();
    const std::vector<std::string> first = reader.Read(nullptr, wow64);
    EXPECT_TRUE(Has(reader.LastRead(), "HKCU:Run"));
    EXPECT_EQ(reader.Read(nullptr, wow64), first) << "the same lines, from what was kept";
    const std::vector<std::string> unsigned_ = reader.LastRead();
    EXPECT_FALSE(Has(unsigned_, "HKCU:Run"));
    EXPECT_FALSE(Has(unsigned_, "HKLM:Run"));
    EXPECT_FALSE(Has(unsigned_, "Startup (User)"));
    EXPECT_TRUE(Has(unsigned_, "Service")) << "a kind that keeps its own cache: read each time";

    const auto readAgain = [&](const char* what) {
        const std::vector<std::string> lines = reader.Read(nullptr, wow64);
        std::vector<std::string> read = reader.LastRead();
        read.erase(std::remove_if(read.begin(), read.end(),
                                  [&](const std::string& tag) { return Has(unsigned_, tag); }),
                   read.end());
        EXPECT_EQ(lines, ReadStartupLocations(nullptr, wow64)) << what << ": as a full read";
        return read;
    };
    {
        test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Sign", "C:\\a.exe");
        EXPECT_EQ(readAgain("a new value"), std::vector<std::string>{"HKCU:Run"});
        test::TemporaryValue changed(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Sign", "C:\\b.exe");
        EXPECT_EQ(readAgain("a value's data changed"), std::vector<std::string>{"HKCU:Run"});

        // Task Manager switches it off: the line is marked.
        RegKey approval = CreateKey(HKEY_CURRENT_USER,
                                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                                    "StartupApproved\\Run",
                                    KEY_SET_VALUE);
        std::string off(12, '\0');
        off[0] = 3;
        WriteRawValue(approval.get(), L"PT Sign", REG_BINARY, off);
        EXPECT_EQ(readAgain("switched off"), std::vector<std::string>{"HKCU:Run"});
        DeleteValue(approval.get(), L"PT Sign");
        EXPECT_EQ(readAgain("switched on"), std::vector<std::string>{"HKCU:Run"});
    }
    EXPECT_EQ(readAgain("the value gone"), std::vector<std::string>{"HKCU:Run"});
    EXPECT_TRUE(readAgain("nothing").empty());

    const std::string startup = GetSpecialFolderPath(KnownFolder::kStartupUser);
    const std::string file = startup + "\\PT Sign.bat";
    ASSERT_TRUE(WriteTextFile(file, "@echo one"));
    EXPECT_EQ(readAgain("a file"), std::vector<std::string>{"Startup (User)"});
    ASSERT_TRUE(WriteTextFile(file, "@echo two, longer"));
    EXPECT_EQ(readAgain("a file rewritten"), std::vector<std::string>{"Startup (User)"});
    DeleteFileW(Widen(file).c_str());
    EXPECT_EQ(readAgain("the file gone"), std::vector<std::string>{"Startup (User)"});
}

// A change too recent for its time to tell is read every time, until it
// has settled.
TEST(LocationReader, ARecentChangeIsReadEveryTime) {
    LocationReader reader([] { return 0ull; });  // nothing has settled
    const bool wow64 = IsWow64();
    reader.Read(nullptr, wow64);
    reader.Read(nullptr, wow64);
    EXPECT_TRUE(Has(reader.LastRead(), "HKCU:Run"));
    EXPECT_TRUE(Has(reader.LastRead(), "HKLM:Run"));
}

// A change notification makes its locations read whatever their signs say:
// a program could set a key's time back after changing a value.
TEST(LocationReader, ANotifiedLocationIsReadWhateverItsSign) {
    LocationReader reader([] { return kEverythingSettled; });
    const bool wow64 = IsWow64();
    reader.Read(nullptr, wow64);
    reader.Read(nullptr, wow64);
    const std::vector<std::string> unsigned_ = reader.LastRead();
    const auto readNow = [&] {
        reader.Read(nullptr, wow64);
        std::vector<std::string> read = reader.LastRead();
        read.erase(std::remove_if(read.begin(), read.end(),
                                  [&](const std::string& tag) { return Has(unsigned_, tag); }),
                   read.end());
        return read;
    };
    for (const WatchTarget& target : StartupWatchTargets(wow64)) {
        if (target.tag == "HKCU:Run" || target.tag == "HKCU:Run (approval)") {
            reader.ForgetWatched(target, wow64);
            EXPECT_EQ(readNow(), std::vector<std::string>{"HKCU:Run"}) << target.tag;
        }
        if (target.tag == "Startup (User)") {
            reader.ForgetWatched(target, wow64);
            EXPECT_EQ(readNow(), std::vector<std::string>{"Startup (User)"});
        }
    }
    EXPECT_TRUE(readNow().empty());
}

// A scan for a notification reads what it named and asks no other sign;
// the poll after it finds any other change.
TEST(LocationReader, ANotifiedScanReadsOnlyWhatWasNamed) {
    LocationReader reader([] { return kEverythingSettled; });
    const bool wow64 = IsWow64();
    reader.Read(nullptr, wow64);
    test::TemporaryValue unnamed(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Unnamed", "C:\\u.exe");
    for (const WatchTarget& target : StartupWatchTargets(wow64)) {
        if (target.tag == "Startup (User)") reader.ForgetWatched(target, wow64);
    }
    reader.ReadIfChanged(nullptr, wow64, nullptr, true);
    EXPECT_TRUE(Has(reader.LastRead(), "Startup (User)"));
    EXPECT_FALSE(Has(reader.LastRead(), "HKCU:Run")) << "its sign not even asked";
    const std::optional<std::vector<std::string>> polled = reader.ReadIfChanged(nullptr, wow64);
    EXPECT_TRUE(Has(reader.LastRead(), "HKCU:Run")) << "the poll asks every sign";
    ASSERT_TRUE(polled);
    EXPECT_TRUE(Has(*polled, "HKCU:Run\tPT Unnamed\tC:\\u.exe"));
    EXPECT_FALSE(reader.ReadIfChanged(nullptr, wow64)) << "nothing changed since";
}

// The reads go through the key each sign holds open; a key deleted and made
// again meanwhile is read anew, not through the handle of the one deleted.
TEST(LocationReader, AKeyMadeAgainIsReadAnew) {
    LocationReader reader([] { return kEverythingSettled; });
    const bool wow64 = IsWow64();
    const auto runOnceLines = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : reader.Read(nullptr, wow64)) {
            if (line.starts_with("HKCU:RunOnce\t")) lines.push_back(line);
        }
        return lines;
    };
    {
        test::TemporaryValue before(HKEY_CURRENT_USER, test::kRunOncePath, 0, "PT Before",
                                    "C:\\before.exe");
        EXPECT_EQ(runOnceLines(),
                  std::vector<std::string>{"HKCU:RunOnce\tPT Before\tC:\\before.exe"});
        EXPECT_EQ(runOnceLines(),
                  std::vector<std::string>{"HKCU:RunOnce\tPT Before\tC:\\before.exe"})
            << "kept, its key held for the next sign";
    }
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, Widen(test::kRunOncePath).c_str()), ERROR_SUCCESS);
    test::TemporaryValue after(HKEY_CURRENT_USER, test::kRunOncePath, 0, "PT After",
                               "C:\\after.exe");
    EXPECT_EQ(runOnceLines(), std::vector<std::string>{"HKCU:RunOnce\tPT After\tC:\\after.exe"});
}

// A Startup folder watched folder by folder keeps its sign while the watch
// counts no change: with no time trusted any more, it is not walked, until
// a file two folders down changes it, and again once the watch is gone.
TEST(LocationReader, AWatchedStartupFolderIsWalkedAgainOnlyAfterAChange) {
    const bool wow64 = IsWow64();
    const std::string top = GetSpecialFolderPath(KnownFolder::kStartupUser) + "\\PT Watched";
    const std::string inner = top + "\\Inner";
    CreateDirectoryW(Widen(top).c_str(), nullptr);
    CreateDirectoryW(Widen(inner).c_str(), nullptr);
    struct Tidy {
        std::string top, inner;
        ~Tidy() {
            DeleteFileW(Widen(inner + "\\PT watched.bat").c_str());
            RemoveDirectoryW(Widen(inner).c_str());
            RemoveDirectoryW(Widen(top).c_str());
        }
    } tidy{top, inner};
    std::vector<WatchTarget> targets;
    for (WatchTarget& target : StartupWatchTargets(wow64)) {
        if (target.tag == "Startup (User)") targets.push_back(std::move(target));
    }
    ASSERT_EQ(targets.size(), 1u);
    auto watcher = std::make_unique<ChangeWatcher>(nullptr, 0, targets);

    uint64_t settledBefore = kEverythingSettled;
    LocationReader reader([&] { return settledBefore; });
    reader.Read(nullptr, wow64);
    settledBefore = 0;  // from here on no time tells: only the watch can spare a walk
    reader.Read(nullptr, wow64);
    EXPECT_FALSE(Has(reader.LastRead(), "Startup (User)")) << "the watch saw no change";

    ASSERT_TRUE(WriteTextFile(inner + "\\PT watched.bat", "@echo watched"));
    const std::string line =
        "Startup (User)\tPT Watched\\Inner\\PT watched.bat\t" + inner + "\\PT watched.bat";
    bool seen = false;
    for (int wait = 0; wait < 100 && !seen; ++wait, Sleep(20)) {
        seen = Has(reader.Read(nullptr, wow64), line);
    }
    EXPECT_TRUE(seen) << "a file two folders down";

    settledBefore = kEverythingSettled;
    reader.Read(nullptr, wow64);
    settledBefore = 0;
    reader.Read(nullptr, wow64);
    EXPECT_FALSE(Has(reader.LastRead(), "Startup (User)")) << "settled again, and watched";
    watcher.reset();
    reader.Read(nullptr, wow64);
    EXPECT_TRUE(Has(reader.LastRead(), "Startup (User)")) << "no watch: walked, and too recent";
}
