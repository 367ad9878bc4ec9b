#include <gtest/gtest.h>

#include "TestSupport.h"
#include "actions/FileUtils_win.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/StartupFolderPaths_win.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

using namespace pellaro;

namespace {

uint64_t Now() {
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return FileTimeNumber(now);
}

// A Startup folder's value of "User Shell Folders" (the native view), put
// back as it was.
class MovedStartup {
public:
    explicit MovedStartup(KnownFolder folder)
        : name_(folder == KnownFolder::kStartupCommon ? L"Common Startup" : L"Startup") {
        key_ =
            OpenKey(folder == KnownFolder::kStartupCommon ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                    std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                                "User Shell Folders"),
                    KEY_SET_VALUE | KEY_QUERY_VALUE | NativeView());
        saved_ = key_ && ReadRawValue(key_.get(), name_, type_, before_);
    }
    ~MovedStartup() {
        if (saved_) WriteRawValue(key_.get(), name_, type_, before_);
    }
    MovedStartup(const MovedStartup&) = delete;
    MovedStartup& operator=(const MovedStartup&) = delete;
    bool Saved() const { return saved_; }
    // As Windows writes it: expandable.
    void MoveTo(const std::string& folder) {
        WriteStringValue(key_.get(), name_, folder, REG_EXPAND_SZ);
    }

private:
    std::wstring name_;
    RegKey key_;
    DWORD type_ = 0;
    std::string before_;
    bool saved_ = false;
};

}  // namespace

// A kept path is what a look-up gives: it follows the value to a new
// folder (the machine's too, whose value a 32-bit process's shell does not
// see under Wine), and leaves it once the new one is gone.
TEST(StartupFolderPaths, AKeptPathFollowsTheValueAndTheFoldersExistence) {
    StartupFolderPaths paths;
    for (const KnownFolder folder : {KnownFolder::kStartupUser, KnownFolder::kStartupCommon}) {
        SCOPED_TRACE(folder == KnownFolder::kStartupUser ? "the user's" : "the machine's");
        const std::string expected = GetSpecialFolderPath(folder);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(paths.Path(folder, Now()), expected);
        EXPECT_EQ(paths.Path(folder, Now()), expected) << "kept";

        MovedStartup value(folder);
        ASSERT_TRUE(value.Saved());
        test::ScratchFolder moved("moved-startup-path");
        value.MoveTo(moved.Path());
        EXPECT_EQ(paths.Path(folder, Now()), moved.Path());
        EXPECT_EQ(paths.Path(folder, Now()), moved.Path()) << "kept";

        ASSERT_TRUE(RemoveDirectoryW(Widen(moved.Path()).c_str()));
        const std::string without = GetSpecialFolderPath(folder);
        EXPECT_NE(without, moved.Path());
        EXPECT_EQ(paths.Path(folder, Now()), without) << "the folder is gone";
        CreateDirectoryW(Widen(moved.Path()).c_str(), nullptr);
        EXPECT_EQ(paths.Path(folder, Now()), moved.Path()) << "made again";
    }
}
