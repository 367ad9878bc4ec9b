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

// The log goes on from what earlier runs wrote: their lines after this
// run's, up to the most lines, and saved whole again.
TEST(Log, AttachingAFileKeepsTheEarlierRunsLines) {
    FakeLogEnvironment env;
    env.files["C:\\d\\Pellaro.log"] =
        "Info\t[26-03-06 18:00:02]\tyesterday 3\r\n"
        "Error\t[26-03-06 18:00:01]\tyesterday 2\r\n"
        "Verbose\t[26-03-06 18.00.00]\tyesterday 1\r\n";  // another time separator then
    TKLog log("", false, 4, env);
    log.Add("before the file", kLogInfo);
    log.AttachFile("C:\\d\\Pellaro.log");
    log.Add("Starting", kLogInfo);
    EXPECT_EQ(test::Messages(log), (std::vector<std::string>{"yesterday 2", "yesterday 3",
                                                             "before the file", "Starting"}))
        << "the newest four, oldest dropped";
    log.Save();
    EXPECT_TRUE(env.files["C:\\d\\Pellaro.log"].ends_with("\tyesterday 2\r\n"));
    EXPECT_FALSE(env.files.contains("C:\\d\\Pellaro.log.bak"));
}

// A file that is not a log of this program is kept aside, never written
// over; one that cannot be moved is left alone and this run writes none.
TEST(Log, AFileThatIsNotALogIsKeptAside) {
    const struct {
        const char* text;
        bool ours;
    } cases[] = {
        {"", true},
        {"\r\n\r\n", true},
        {"Info\t[26-03-06 18:00:02]\tfine\n", true},  // LF alone
        {"my notes\r\n", false},
        {"Info\t[26-03-06 18:00:02]\tfine\r\nnot a log line\r\n", false},
        {"Info\t[26-3-06 18:00:02]\tdate cut short\r\n", false},
        {"Warning\t[26-03-06 18:00:02]\tunknown level\r\n", false},
        {"Info\t[26-03-06 18:00:02 no end\r\n", false},
        {"Info\t[26-03-06 18", false},
    };
    for (const auto& c : cases) {
        FakeLogEnvironment env;
        env.files["Pellaro.log"] = c.text;
        TKLog log("", false, 100, env);
        log.AttachFile("Pellaro.log");
        EXPECT_EQ(env.files.contains("Pellaro.log.bak"), !c.ours) << c.text;
        if (!c.ours) {
            EXPECT_EQ(env.files["Pellaro.log.bak"], c.text);
            EXPECT_EQ(test::Messages(log),
                      std::vector<std::string>{"Log file not recognised, kept as Pellaro.log.bak"});
            EXPECT_EQ(log.FileName(), "Pellaro.log") << "a new log in its place";
        }
    }

    FakeLogEnvironment env;
    env.files["Pellaro.log"] = "locked";
    env.unreadable.insert("Pellaro.log");
    env.failMoves = true;
    TKLog log("", false, 100, env);
    log.AttachFile("Pellaro.log");
    log.Save();
    EXPECT_EQ(env.files["Pellaro.log"], "locked");
    EXPECT_EQ(log.FileName(), "");
    EXPECT_EQ(test::Messages(log),
              std::vector<std::string>{
                  "Log file not recognised and cannot be moved: Pellaro.log is left alone"});
}

// Only the start of a very large file is read: its last line may be cut.
TEST(Log, TheLastLineOfACutReadIsDropped) {
    const std::string text =
        "Info\t[26-03-06 18:00:02]\tnewest\r\nInfo\t[26-03-06 18:00:01]\toldest\r\n";
    EXPECT_EQ(ParseLogFile(text.substr(0, 45), true),  // "newest", then a part of "oldest"
              (std::vector<std::string>{"Info\t[26-03-06 18:00:02]\tnewest"}));
    EXPECT_EQ(ParseLogFile(text, false)->size(), 2u);
}
