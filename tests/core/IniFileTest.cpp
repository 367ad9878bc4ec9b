/*
 * Exercises IniDocument reading, rewriting and value setting, as well as the DWORD parser and the
 * installed-copy name check. Reads look up sections and names without regard to letter case. They
 * accept CR LF, a lone CR or a lone LF as a line break, and they trim names and unquoted values.
 * Writes change only the lines they must, and they refuse names that could not read back as
 * themselves.
 */
#include <gtest/gtest.h>

#include "app/IniFile.h"
#include "app/Installed.h"

using namespace pellaro;

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(IniFile, ReadsSectionsInFileOrderWithoutCase) {
    // Only a value wrapped in double quotes keeps its outer spaces, and the quotes are not part of
    // the value.
    const IniDocument ini(
        "; a comment\r\n[Settings]\r\nPortable=Yes\r\n DisableLightDark = 1 \r\n"
        "Quoted=\"  padded  \"\r\n[settings_dword]\nCount=-42\rOther=7");
    EXPECT_EQ(ini.Section("settings"),
              (Entries{{"Portable", "Yes"}, {"DisableLightDark", "1"}, {"Quoted", "  padded  "}}));
    EXPECT_EQ(ini.Section("Settings_DWORD"), (Entries{{"Count", "-42"}, {"Other", "7"}}));
    EXPECT_EQ(ini.Section("Missing"), Entries{});
    EXPECT_EQ(ini.Value("SETTINGS", "portable"), "Yes");
    EXPECT_FALSE(ini.Value("Settings", "Nope").has_value());
}

TEST(IniFile, BadInputReadsAsWellAsItCan) {
    // Lines before any section, a line with nothing before "=", and a line without "=" are all
    // skipped. sizeof minus one keeps the embedded NUL that a C string would lose.
    static const char kGarbage[] = "garbage\0\x01\xFF line\r\n=no name\r\n[Settings]\r\n";
    const std::string longValue(100000, 'v');
    const IniDocument ini(std::string(kGarbage, sizeof kGarbage - 1) +
                          "A=first\r\nnot an entry\r\nA=second\r\nEmpty=\r\nLong=" + longValue +
                          "\r\n[Unclosed\r\nB=in Settings still\r\n");
    const Entries entries = ini.Section("Settings");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"A", "first"}));
    // Both copies of A are listed, and the later copy reports the first value.
    EXPECT_EQ(entries[1], entries[0]) << "a duplicate name reads its first value";
    EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"Empty", ""}));
    EXPECT_EQ(entries[3].first, "Long");
    EXPECT_TRUE(entries[3].second == longValue) << "a 100,000-character line is read whole";
    // "[Unclosed" lacks its closing bracket, so it is no header and B still belongs to Settings.
    EXPECT_EQ(entries[4], (std::pair<std::string, std::string>{"B", "in Settings still"}));
    // Parsing the written text again and writing it once more gives the same bytes.
    EXPECT_EQ(IniDocument(ini.Text()).Text(), ini.Text()) << "rewritten unchanged";
}

TEST(IniFile, WritingKeepsEveryOtherLine) {
    IniDocument ini(
        "; keep me\r\n[Other]\r\nX=1\r\n[Settings]\r\nPortable=No\r\nStale=old\r\n\r\n"
        "[Tail]\r\nY=2");
    // The existing name keeps its own letter case; only the text after "=" changes.
    ini.SetValue("settings", "PORTABLE", "Yes");
    ini.SetValue("Settings", "DisableLightDark", "1");
    ini.SetValue("Settings_DWORD", "Count", "-5");
    ini.SetValue("Settings", "Padded", " a ");
    // New names go after the section's last entry and before its blank line. An absent section is
    // appended at the end, after a CR LF is added to the unterminated "Y=2". A value with outer
    // spaces is written in quotes.
    EXPECT_EQ(ini.Text(),
              "; keep me\r\n[Other]\r\nX=1\r\n[Settings]\r\nPortable=Yes\r\nStale=old\r\n"
              "DisableLightDark=1\r\nPadded=\" a \"\r\n\r\n[Tail]\r\nY=2\r\n"
              "[Settings_DWORD]\r\nCount=-5\r\n");
    EXPECT_EQ(IniDocument(ini.Text()).Value("Settings", "Padded"), " a ");

    IniDocument empty("");
    empty.SetValue("Settings", "Portable", "Yes");
    EXPECT_EQ(empty.Text(), "[Settings]\r\nPortable=Yes\r\n");
}

// Whatever a value holds, it reads back as it was, and it adds no line or
// section; a name that could not read back as itself is not written.
TEST(IniFile, ValuesAndNamesReadBackAsTheyWere) {
    const std::string values[] = {
        "plain",
        "x\r\n[Injected]\r\nEvil=1",
        "\r\n",
        "lone\rCR and lone\nLF",
        " padded\n ",
        "\"quoted\"",
        "esc \x1Bn is not a line feed",
        "tab\tinside",
        "",
    };
    IniDocument ini("[Settings]\r\nKept=1\r\n");
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_TRUE(ini.SetValue("Settings", "V" + std::to_string(i), values[i]));
    }
    // A line break inside a name is accepted, stored and read back whole.
    EXPECT_TRUE(ini.SetValue("Settings", "Line\r\nBreak", "named"));
    EXPECT_TRUE(ini.SetValue("Settings", "V1", values[1])) << "replacing escapes too";
    // Names that hold "=", that begin with "[" or ";", that have a leading space, or that are
    // empty are refused.
    for (const char* name : {"a=b", "[Section]", ";comment", " padded", ""}) {
        EXPECT_FALSE(ini.SetValue("Settings", name, "x")) << name;
    }
    EXPECT_FALSE(ini.SetValue("Bad]Section", "A", "x"));
    EXPECT_FALSE(ini.SetValue("Bad\nSection", "A", "x"));

    const IniDocument again(ini.Text());
    const Entries entries = again.Section("Settings");
    // The entries are Kept, then the nine values in order, then the name that holds the line
    // break.
    ASSERT_EQ(entries.size(), std::size(values) + 2);
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(entries[i + 1],
                  (std::pair<std::string, std::string>{"V" + std::to_string(i), values[i]}));
    }
    EXPECT_EQ(entries.back(), (std::pair<std::string, std::string>{"Line\r\nBreak", "named"}));
    EXPECT_EQ(again.Section("Injected"), Entries{});
    EXPECT_EQ(again.Text(), ini.Text());
    EXPECT_NE(ini.Text().find("Kept=1\r\nV0=plain\r\n"), std::string::npos)
        << "a plain value is written as before";
}

TEST(IniFile, DwordsAreSignedDecimalOrZero) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42},
                 {"-7", -7},
                 {" 12 ", 12},
                 {"+3", 3},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"2147483648", 0},
                 {"12abc", 0},
                 {"abc", 0},
                 {"", 0},
                 {"0x10", 0},
                 {"+-2", 0},
                 {"--2", 0},
                 {"-+2", 0}};
    // The minimum is spelled -2147483647 - 1 because 2147483648 alone does not fit an int.
    // Out-of-range numbers, trailing text, hex and more than one sign all give 0, never a partial
    // result.
    for (const auto& c : cases) EXPECT_EQ(ParseIniDword(c.text), c.value) << c.text;
}

TEST(InstalledTest, AnUninstallNameBeginningWithTheProductMakesTheCopyInstalled) {
    // This first name is a registry key path; it is tested like any other name and does not match.
    const std::string header =
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    const struct {
        std::vector<std::string> names;
        bool installed;
    } cases[] = {
        {{}, false},
        {{header, "Other Tool 2.0"}, false},
        {{header, "Dunmere Pellaro 1.0"}, true},
        {{"dunmere PELLARO"}, true},
        {{"Dunmere Pellar"}, false},
        {{"The Dunmere Pellaro"}, false},
        {{"Dunmere Pellaro (portable)"}, true},
    };
    // A case-insensitive prefix test: a name shorter than the prefix, or one with text before it,
    // fails, while any text after it is allowed.
    for (const auto& c : cases) {
        EXPECT_EQ(AnyNameStartsWith(c.names, kInstalledPrefix), c.installed)
            << ::testing::PrintToString(c.names);
    }
}
