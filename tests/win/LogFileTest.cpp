/*
 * Checks how TKLog writes its file on Windows. Lines go out newest first, each ended by CR LF, in
 * the ANSI code page. A message the code page cannot hold turns the whole file into UTF-8 with a
 * byte order mark. A place it cannot write to is skipped: no missing folder is created and a
 * read-only file is left as it was. Each later run attached to the same file keeps what earlier
 * runs wrote, reading it in whichever encoding it was written, while an unrecognised file is moved
 * aside to a .bak copy.
 */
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
    // The stamp is built with the environment's own time separator, so it matches whatever the
    // locale sets: six two-digit fields in brackets, with a dash between the first three and that
    // separator between the last three.
    const std::string stamp = R"(\[\d\d-\d\d-\d\d \d\d)" + sep + R"(\d\d)" + sep + R"(\d\d\])";
    // regex_match must cover the whole file, so no extra line or stray byte passes. The error,
    // added second, comes first. The two-byte UTF-8 sequence must come out as one code-page byte.
    const std::regex expected("Error\t" + stamp + "\tCaf\xE9\r\nInfo\t" + stamp + "\tStarting\r\n");
    EXPECT_TRUE(std::regex_match(bytes, expected)) << bytes;
}

TEST(LogFile, MessagesOutsideTheCodePageMakeAUtf8File) {
    test::ScratchFolder folder("logfile-utf8");
    WinLogEnvironment environment;
    const std::string path = folder.Path() + "\\Pellaro.log";
    // The log is not scoped here; Save() writes the file while the log is still alive.
    TKLog log(path, false, 100, environment);
    log.Add("\xE6\x97\xA5\xE6\x9C\xAC.exe", kLogInfo);
    log.Save();
    std::string text;
    ASSERT_TRUE(ReadTextFile(path, text));
    // Read back as text, the message's bytes come out unchanged, so the UTF-8 file decodes to what
    // was added.
    EXPECT_TRUE(text.ends_with("\t\xE6\x97\xA5\xE6\x9C\xAC.exe\r\n"));
    std::string bytes;
    ReadFileBytes(path, bytes);
    // The raw bytes show the UTF-8 byte order mark that marks the file's encoding.
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
}

TEST(LogFile, UnwritablePlacesAreIgnored) {
    test::ScratchFolder folder("logfile-unwritable");
    WinLogEnvironment environment;
    {
        // The folder in this path does not exist, and the log must not create it.
        TKLog log(folder.Path() + "\\missing folder\\Pellaro.log", false, 100, environment);
        log.Add("nowhere to go", kLogInfo);
        log.Save();
        // A save that cannot write still keeps the line in memory.
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_FALSE(WideDirectoryExists(folder.Path() + "\\missing folder"));

    // A file that already holds text is made read-only, so a write to it fails.
    const std::string readOnly = folder.File("Pellaro.log", "old run");
    SetFileAttributesW(Widen(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
    {
        TKLog log(readOnly, false, 100, environment);
        log.Add("new run", kLogInfo);
    }
    std::string bytes;
    ReadFileBytes(readOnly, bytes);
    // The earlier content survives untouched, with no new line added.
    EXPECT_EQ(bytes, "old run");
}

// Each start goes on from the file earlier runs left, in whichever encoding
// the program wrote it; another program's file is kept aside whole.
TEST(LogFile, EachRunGoesOnFromTheEarlierOnes) {
    test::ScratchFolder folder("logfile-runs");
    WinLogEnvironment environment;
    const std::string path = folder.Path() + "\\Pellaro.log";
    // Each run opens a log with no file name, attaches the shared path afterwards, and ends when
    // the lambda returns.
    const auto run = [&](const std::string& message) {
        TKLog log("", false, 10000, environment);
        log.AttachFile(path);
        log.Add(message, kLogInfo);
    };
    run("first run");
    run("second run \xE6\x97\xA5");  // the file becomes UTF-8
    run("third run");                // and is read as such
    std::string text;
    ASSERT_TRUE(ReadTextFile(path, text));
    const size_t third = text.find("\tthird run\r\n");
    const size_t second = text.find("\tsecond run \xE6\x97\xA5\r\n");
    const size_t first = text.find("\tfirst run\r\n");
    // The newest run must come first. Because npos is the largest size_t, this chain of
    // comparisons plus the one npos check fails if any of the three lines is missing.
    EXPECT_TRUE(third < second && second < first && first != std::string::npos) << text;

    // A file in UTF-16 with its byte order mark; the wide string's memory is written as is, two
    // bytes per character.
    const std::wstring utf16 = L"\xFEFFInfo\t[26-01-01 00:00:00]\tfrom UTF-16\r\n";
    ASSERT_TRUE(WriteFileAtomically(
        path, std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2)));
    run("after UTF-16");
    ASSERT_TRUE(ReadTextFile(path, text));
    // The new line goes above the UTF-16 content, which stays readable in the rewritten file.
    EXPECT_NE(text.find("\tafter UTF-16\r\nInfo\t[26-01-01 00:00:00]\tfrom UTF-16\r\n"),
              std::string::npos)
        << text;

    // The length is given because the bytes hold zeros, where constructing from the plain literal
    // would stop.
    const std::string foreign("MZ\x90\0\x03\0binary", 12);
    ASSERT_TRUE(WriteFileAtomically(path, foreign));
    run("after a foreign file");
    std::string bytes;
    // The unrecognised file is kept byte for byte beside the log.
    ASSERT_TRUE(ReadFileBytes(path + ".bak", bytes));
    EXPECT_EQ(bytes, foreign);
    ASSERT_TRUE(ReadTextFile(path, text));
    // The new log records where the old file went.
    EXPECT_NE(text.find("\tLog file not recognised, kept as " + path + ".bak\r\n"),
              std::string::npos)
        << text;
    // None of the unrecognised bytes is carried into the new log.
    EXPECT_EQ(text.find("binary"), std::string::npos);
}
