// The typical event from start to finish, with the real exe: a program
// writes a Run value, the warning comes, the user black-lists it, the value
// goes; written again later, it goes without a question.
#include <gtest/gtest.h>

#include <sstream>

#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "actions/FileUtils_win.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

bool ValuePresent() { return test::UserRunValueExists("PT Typical"); }

// The log's messages, oldest first (the file keeps the newest first).
std::vector<std::string> LogMessages() {
    std::string text;
    ReadTextFile(test::DataFolder() + "Pellaro.log", text);
    std::vector<std::string> messages;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second != std::string::npos) messages.insert(messages.begin(), line.substr(second + 1));
    }
    return messages;
}

}  // namespace

TEST(TypicalEventE2e, WarnedBlackListedRemovedAndLaterRemovedWithoutAQuestion) {
    for (const char* file : {"white.lst", "black.lst", "Pellaro.log"}) {
        DeleteFileW(Widen(test::DataFolder() + file).c_str());
    }
    test::InstalledMark installed;  // the log and the lists outlive the run
    test::ProgramCopy program("typical", false);
    Process pellaro = Launch(program.Path(), {});
    HWND window = WaitForFirstScan(pellaro.id);
    ASSERT_NE(window, nullptr);

    const std::string command = "C:\\Tools\\typical.exe --tray";
    const std::string line = "HKCU:Run\tPT Typical\t" + command;
    {
        test::TemporaryValue written(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Typical", command);
        HWND warning = WaitForTopWindow("New entry detected !", 6000, pellaro.id);
        ASSERT_NE(warning, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return ClickButton(warning, "Add to Blacklist"); }, 5000));
        EXPECT_TRUE(WaitUntil([] { return !ValuePresent(); }, 5000)) << "the value is gone";
    }
    std::string black;
    ReadFileBytes(test::DataFolder() + "black.lst", black);
    EXPECT_EQ(black, line + "\r\n");
    // The next scan no longer finds the value and drops its row.
    HWND list = FindChildByClass(window, "SysListView32");
    const auto rowShown = [&] { return ListViewFindRow(list, 1, "PT Typical") >= 0; };
    ASSERT_TRUE(WaitUntil([&] { return !rowShown(); }, 6000));

    {
        test::TemporaryValue again(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Typical", command);
        bool asked = false;
        EXPECT_TRUE(WaitUntil(
            [&] {
                asked = asked || FindTopWindow("New entry detected !", pellaro.id) != nullptr;
                return !ValuePresent();
            },
            6000))
            << "removed again";
        EXPECT_FALSE(asked) << "without a question";
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForExit(pellaro, 20000), 0u);

    const std::vector<std::string> messages = LogMessages();
    const std::vector<std::string> expected = {
        "New Startup Entry detected :\t\tLocation : HKCU:Run\tName : PT Typical\tCommand : " +
            command + "\t",
        "Adding to black list : " + line,
        "Removing : " + line,
        "Removing : " + line,
        "Auto remove : PT Typical [" + command + "]",
    };
    // Who made the program is logged once its check ends, which may be after
    // the warning was answered: once, after the detection, wherever it falls.
    const std::string publisher = "Publisher : File not found : C:\\Tools\\typical.exe : " + line;
    std::vector<std::string> ours;
    size_t publisherAt = 0;
    int publishers = 0;
    for (const std::string& message : messages) {
        if (message == publisher) {
            publisherAt = ours.size();
            ++publishers;
        } else if (message.find("PT Typical") != std::string::npos) {
            ours.push_back(message);
        }
    }
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(publishers, 1);
    EXPECT_GE(publisherAt, 1u) << "logged after the detection";
    DeleteFileW(Widen(test::DataFolder() + "black.lst").c_str());
}
