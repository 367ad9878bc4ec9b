#include <gtest/gtest.h>

#include <regex>

#include "TestSupport.h"
#include "actions/FileUtils_win.h"
#include "app/LogEnvironment_win.h"
#include "app/U_Log.h"

using namespace pellaro;

TEST(LogFile, WrittenNewestFirstWithCrLfInTheAnsiCodePage) {
    test::ScratchFolder folder("logfile");
    WinLogEnvironment environment;
    const std::string path = folder.Path() + "\\Pellaro.log";
    {
        TKLog log(path, false, 10000, environment);
        log.Add("Starting", kLogInfo);
        log.Add("Caf\xC3\xA9", kLogError);
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    const std::string sep = environment.TimeSeparator();
    const std::string stamp = R"(\[\d\d-\d\d-\d\d \d\d)" + sep + R"(\d\d)" + sep + R"(\d\d\])";
    const std::regex expected("Error\t" + stamp + "\tCaf\xE9\r\nInfo\t" + stamp + "\tStarting\r\n");
    EXPECT_TRUE(std::regex_match(bytes, expected)) << bytes;
}

TEST(LogFile, MessagesOutsideTheCodePageMakeAUtf8File) {
    test::ScratchFolder folder("logfile-utf8");
    WinLogEnvironment environment;
    const std::string path = folder.Path() + "\\Pellaro.log";
    TKLog log(path, false, 100, environment);
    log.Add("\xE6\x97\xA5\xE6\x9C\xAC.exe", kLogInfo);
    log.Save();
    std::string text;
    ASSERT_TRUE(ReadTextFile(path, text));
    EXPECT_TRUE(text.ends_with("\t\xE6\x97\xA5\xE6\x9C\xAC.exe\r\n"));
    std::string bytes;
    ReadFileBytes(path, bytes);
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
}

TEST(LogFile, UnwritablePlacesAreIgnored) {
    test::ScratchFolder folder("logfile-unwritable");
    WinLogEnvironment environment;
    {
        TKLog log(folder.Path() + "\\missing folder\\Pellaro.log", false, 100, environment);
        log.Add("nowhere to go", kLogInfo);
        log.Save();
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_FALSE(WideDirectoryExists(folder.Path() + "\\missing folder"));

    const std::string readOnly = folder.File("Pellaro.log", "old run");
    SetFileAttributesW(Widen(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
    {
        TKLog log(readOnly, false, 100, environment);
        log.Add("new run", kLogInfo);
    }
    std::string bytes;
    ReadFileBytes(readOnly, bytes);
    EXPECT_EQ(bytes, "old run");
}
