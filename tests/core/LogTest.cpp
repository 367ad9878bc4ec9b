#include <gtest/gtest.h>

#include "FakeLogEnvironment.h"
#include "app/U_Log.h"

using namespace pellaro;

using test::FakeLogEnvironment;

TEST(LogLine, FormatUsesTwoDigitFieldsAndTheUserSeparator) {
    const LocalTime t{2031, 12, 24, 7, 8, 9};
    EXPECT_EQ(FormatLogLine(1, t, ":", "Starting"), "Info\t[31-12-24 07:08:09]\tStarting");
    EXPECT_EQ(FormatLogLine(0, t, ".", "x"), "Verbose\t[31-12-24 07.08.09]\tx");
    // Found by fuzzing: the separator is a user's setting, and was written
    // as it was; a line break in it split the line.
    EXPECT_EQ(FormatLogLine(1, t, "\r\n", "x"), "Info\t[31-12-24 07<CR><LF>08<CR><LF>09]\tx");
    const std::string longSeparator(200, ':');
    EXPECT_EQ(FormatLogLine(1, t, longSeparator, "x"),
              "Info\t[31-12-24 07" + longSeparator + "08" + longSeparator + "09]\tx")
        << "a long one is not cut short";
}

// Whatever a message holds, its log line is one line: level, stamp and the
// message with its control characters written out.
TEST(LogLine, AMessageNeverAddsALine) {
    const LocalTime t{2031, 12, 24, 7, 8, 9};
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"Removing : HKCU:Run\tTool\tC:\\t.exe", "Removing : HKCU:Run\tTool\tC:\\t.exe"},
        {"x\r\nInfo\t[31-12-24 07:08:09]\tforged", "x<CR><LF>Info\t[31-12-24 07:08:09]\tforged"},
        {"lone\rcr and lone\nlf", "lone<CR>cr and lone<LF>lf"},
        {std::string("nul\0esc\x1B del\x7F", 13), "nul<x00>esc<ESC> del<x7F>"},
        {"caf\xC3\xA9 \xE6\x97\xA5", "caf\xC3\xA9 \xE6\x97\xA5"},  // UTF-8 bytes are text
    };
    for (const auto& c : cases) {
        const std::string line = FormatLogLine(1, t, ":", c.message);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_EQ(line, "Info\t[31-12-24 07:08:09]\t" + c.shown);
    }
}

TEST(Log, NewestLineFirstAndLevelsAboveTwoAreErrors) {
    FakeLogEnvironment env;
    TKLog log("C:\\data\\Pellaro.log", false, 10000, env);
    log.Add("first", 1);
    log.Add("second", 5);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "Error\t[26-03-07 09:05:01]\tsecond");
    EXPECT_EQ(log.Lines()[1], "Info\t[26-03-07 09:05:00]\tfirst");
    EXPECT_EQ(env.writes, 0) << "without debug, recording touches no file";
}

TEST(Log, VerboseIsDroppedWithoutDebugAndSavedAtOnceWithIt) {
    FakeLogEnvironment env;
    TKLog quiet("q.log", false, 10, env);
    quiet.Add("detail", 0);
    EXPECT_TRUE(quiet.Lines().empty());

    TKLog debug("d.log", true, 10, env);
    debug.Add("detail", 0);
    ASSERT_EQ(debug.Lines().size(), 1u);
    EXPECT_EQ(env.files["d.log"], "Verbose\t[26-03-07 09:05:00]\tdetail\r\n");
}

TEST(Log, KeepsAtMostMaxLinesDroppingTheOldest) {
    FakeLogEnvironment env;
    TKLog log("x.log", false, 10000, env);
    for (int i = 0; i < 10001; ++i) log.Add("line " + std::to_string(i), 1);
    ASSERT_EQ(log.Lines().size(), 10000u);
    EXPECT_TRUE(log.Lines().front().ends_with("\tline 10000"));
    EXPECT_TRUE(log.Lines().back().ends_with("\tline 1"));
}

TEST(Log, SaveWritesEveryLineWithCrLfAndDestructionSaves) {
    FakeLogEnvironment env;
    {
        TKLog log("C:\\x.log", false, 100, env);
        log.Add("Starting", 1);
        log.Add("Windows : 6.1 (Seven)", 1);
    }
    EXPECT_EQ(env.files["C:\\x.log"],
              "Info\t[26-03-07 09:05:01]\tWindows : 6.1 (Seven)\r\n"
              "Info\t[26-03-07 09:05:00]\tStarting\r\n");
}

TEST(Log, FailedSaveKeepsLinesAndOpenStillAsksTheShell) {
    FakeLogEnvironment env;
    env.failWrites = true;
    TKLog log("C:\\missing\\x.log", false, 100, env);
    log.Add("kept", 1);
    log.Open();
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(env.opened, std::vector<std::string>{"C:\\missing\\x.log"});
    env.failWrites = false;
    log.Save();
    EXPECT_EQ(env.files.count("C:\\missing\\x.log"), 1u) << "the next save tries again";
}

TEST(Log, AddWithoutALogDoesNothing) {
    LogAdd(nullptr, "nobody listens", 2);  // must not crash
    FakeLogEnvironment env;
    TKLog log("x.log", false, 10, env);
    LogAdd(&log, "through the helper", 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}
