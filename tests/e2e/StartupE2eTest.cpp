// The real Pellaro.exe under Wine: start-up header, the one-instance rule,
// the tray, closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Driver.h"
#include "PellaroExe.h"
#include "actions/FileUtils_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "resource.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"

using namespace pellaro;
using namespace pellaro::driver;
using test::InstalledMark;
using test::ProgramCopy;

namespace {

std::string LogPath() { return test::DataFolder() + "Pellaro.log"; }

// The log file's lines in file order (newest first), without the level and
// time columns.
std::vector<std::string> LogMessages() {
    std::string text;
    if (!ReadTextFile(LogPath(), text)) return {};
    std::vector<std::string> messages;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        messages.push_back(GetField(line, 0, "\t") + " " + GetField(line, 2, "\t"));
    }
    return messages;
}

// An installed copy: its log stays after it ends.
class StartupE2e : public ::testing::Test {
protected:
    // The log is deleted before each test, so only this start's lines are read.
    void SetUp() override { DeleteFileW(Widen(LogPath()).c_str()); }

    // Starts Pellaro and waits until its start-up has set the caption.
    HWND Start(const std::vector<std::string>& arguments) {
        // The process is kept in first_ so that Close can wait for its exit code.
        first_ = Launch(program_.Path(), arguments);
        EXPECT_TRUE(first_.handle) << "Pellaro.exe did not start";
        return WaitForTopWindow("Pellaro v", 30000, first_.id);
    }

    void Close(HWND window) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForExit(first_, 20000), 0u) << "closing the window ends the process";
    }

    // installed_ is declared first, so it exists before the program copy is made.
    InstalledMark installed_;
    ProgramCopy program_{"startup", false};
    Process first_;
};

}  // namespace

TEST_F(StartupE2e, HeaderIsLoggedInOrderNewestFirst) {
    // "/Minimized" differs in case from "/minimized", so the window must stay visible.
    HWND window = Start({"/Minimized", "second"});
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window)) << "only \"/minimized\" exactly starts in the tray";
    const std::string caption = WindowText(window);
    Close(window);

    const std::vector<std::string> messages = LogMessages();
    // At least the ten header lines must be present.
    ASSERT_GE(messages.size(), 10u);
    // The file holds the newest line first: the header reads bottom up.
    const std::vector<std::string> header(messages.rbegin(), messages.rbegin() + 10);
    EXPECT_EQ(header[0], "Info Starting");
    EXPECT_EQ(header[1], "Info " + program_.Path());
    EXPECT_EQ(header[2], "Info " + caption);
    EXPECT_EQ(caption, "Pellaro v1.0.0.1");
    EXPECT_TRUE(StartsStr(header[3], "Info Windows : ")) << header[3];
    EXPECT_NE(header[3], "Info Windows : Unknown");
    EXPECT_EQ(header[4], "Info 64Bits : Yes");
    EXPECT_EQ(header[5], "Info Administrator : Yes");
    EXPECT_EQ(header[6], "Info Portable : No");
    EXPECT_TRUE(StartsStr(header[7], "Info OpenSSL : ")) << header[7];
    EXPECT_TRUE(header[7].ends_with(", TLS 1.2")) << "this WinHTTP takes TLS 1.2: " << header[7];
    EXPECT_EQ(header[8], "Info /Minimized") << "the first argument only";
    EXPECT_EQ(header[9], "Info Change notifications : Yes");
    // The second argument must appear in no line at all.
    for (const std::string& message : messages)
        EXPECT_EQ(message.find("second"), std::string::npos);
    // Every start checks for an update, after the first scan.
    const auto logged = [&](const std::string& text) {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    };
    EXPECT_TRUE(logged("Info Self update check..."));
    EXPECT_TRUE(logged("Info Pellaro Update self check : Initialization"));
}

TEST_F(StartupE2e, SecondStartBringsTheFirstBackFromTheTrayAndExitsZero) {
    // The exact "/minimized" hides the window to the tray once start-up has run.
    HWND window = Start({"/minimized"});
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }, 10000))
        << "\"/minimized\" hides the window to the tray";

    // The second copy must exit with 0 and make the first show its window again.
    Process second = Launch(program_.Path(), {"/minimized"});
    EXPECT_EQ(WaitForExit(second, 20000), 0u);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 10000))
        << "the first instance shows its window";
    // The log is checked before Close because the first copy writes it only at exit.
    EXPECT_FALSE(WideFileExists(LogPath()))
        << "the second start wrote no log; the first writes its own only at exit";
    Close(window);
    EXPECT_TRUE(WideFileExists(LogPath()));
}

TEST_F(StartupE2e, MinimiseHidesToTrayAndShowBringsItBack) {
    HWND window = Start({});
    ASSERT_NE(window, nullptr);
    // A posted minimise must hide the window rather than leave it iconic on the taskbar.
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }, 10000));
    InvokeCommand(window, IDM_SHOW);  // tray menu "Show"
    // "Show" must both make the window visible and restore it from being minimised.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) && !IsIconic(window); }, 10000));
    Close(window);
}
