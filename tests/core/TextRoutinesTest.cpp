/*
 * Tests the string helpers. Case-insensitive matching folds ASCII only. Left/Right counts are
 * clamped and measured in UTF-8 characters. Fields split on any of several delimiters. Trailing
 * addresses are stripped, file names are taken apart, integers are parsed with a default, and
 * bytes are percent-encoded. Most cases probe the edges: negative counts, empty input, absent
 * markers and out-of-range indexes.
 */
#include <gtest/gtest.h>

#include "app/U_ZaltUtils.h"

using namespace pellaro;

TEST(TextRoutines, CaseFoldingIsAsciiOnly) {
    // The "Text" routines ignore ASCII case, while "Str" routines compare bytes exactly, as
    // StartsStr shows below.
    EXPECT_TRUE(StartsText("HKLM64:RunOnce", "hk"));
    EXPECT_TRUE(EndsText("Setup.EXE", ".exe"));
    // ContainsText takes the sought text first and the text searched second. A sought text longer
    // than the other is never found.
    EXPECT_TRUE(ContainsText("program FILES", "C:\\Program Files\\x"));
    EXPECT_FALSE(ContainsText("longer than text", "text"));
    EXPECT_FALSE(StartsStr("Pellaro", "pellaro"));
    EXPECT_TRUE(StartsStr("Pellaro", "Pell"));
    // Non-ASCII letters are not folded: "É" and "é" differ.
    EXPECT_FALSE(StartsText("\xC3\x89t\xC3\xA9", "\xC3\xA9"));
}

TEST(TextRoutines, StripPrefixAndSuffix) {
    // StripSuffix removes only a full case-insensitive match. "ex" is shorter than ".exe" and is
    // returned unchanged.
    EXPECT_EQ(StripSuffix("Setup.EXE", ".exe"), "Setup");
    EXPECT_EQ(StripSuffix("ex", ".exe"), "ex");
    // The prefix matches ignoring case, and the rest keeps its original case.
    EXPECT_EQ(StripPrefix("C:\\Program Files\\a", "c:\\program files"), "\\a");
    EXPECT_EQ(StripPrefix("abc", "x"), "abc");
}

TEST(TextRoutines, LeftAndRightClampTheirCount) {
    // A negative count clamps to zero, and a count past the length returns the whole string.
    EXPECT_EQ(LeftText("abcdef", -3), "");
    EXPECT_EQ(LeftText("abcdef", 2), "ab");
    EXPECT_EQ(LeftText("abc", 10), "abc");
    EXPECT_EQ(RightText("abc", 10), "abc");
    EXPECT_EQ(RightText("abcdef", 2), "ef");
    EXPECT_EQ(RightText("abc", -1), "");
    // Counts characters: the two-byte "é" is never cut in half.
    EXPECT_EQ(LeftText("\xC3\xA9t\xC3\xA9", 1), "\xC3\xA9");
    EXPECT_EQ(RightText("\xC3\xA9t\xC3\xA9", 2), "t\xC3\xA9");
    // A stray continuation byte begins no character.
    const std::string stray = std::string("\xA9") + "abc";
    EXPECT_EQ(RightText(stray, 0), "");
    // Asking for 4 returns the whole string, so the leading stray byte is kept as one unit rather
    // than dropped.
    EXPECT_EQ(RightText(stray, 3), "abc");
    EXPECT_EQ(RightText(stray, 4), stray);
}

TEST(TextRoutines, TextBeforeAndAfter) {
    // When the marker is absent, both TextAfter and TextBefore return the input unchanged.
    EXPECT_EQ(TextAfter("abcXYdef", "XY"), "def");
    EXPECT_EQ(TextBefore("abcXYdef", "XY"), "abc");
    EXPECT_EQ(TextAfter("abcXYdef", "zz"), "abcXYdef");
    EXPECT_EQ(TextBefore("abcXYdef", "zz"), "abcXYdef");
    EXPECT_EQ(TextAfter("abcXYdef", "xy"), "abcXYdef");  // case-sensitive
}

TEST(TextRoutines, FieldsSplitOnAnyDelimiter) {
    // Empty text has no fields. Otherwise n delimiters give n+1 fields, empty ones included, so
    // "a\t\tb" has 3.
    EXPECT_EQ(FieldCount("", "\t"), 0);
    EXPECT_EQ(FieldCount("abc", "\t"), 1);
    EXPECT_EQ(FieldCount("a\t\tb", "\t"), 3);
    EXPECT_EQ(GetField("a\t\tb", 0, "\t"), "a");
    EXPECT_EQ(GetField("a\t\tb", 1, "\t"), "");
    EXPECT_EQ(GetField("a\t\tb", 2, "\t"), "b");
    // An index past the last field, or a negative one, gives an empty string.
    EXPECT_EQ(GetField("a\t\tb", 3, "\t"), "");
    // Each character of the delimiter string splits on its own, so ";" and "," both separate here.
    EXPECT_EQ(GetField("a;b,c", 2, ";,"), "c");
    EXPECT_EQ(GetField("a", -1, ";"), "");
}

TEST(TextRoutines, StripTrailingUrls) {
    EXPECT_EQ(StripTrailingUrls("Acme Tool http://acme.example HTTPS://x.example"), "Acme Tool");
    EXPECT_EQ(StripTrailingUrls("Acme Tool https://a.example http://b.example"), "Acme Tool");
    EXPECT_EQ(StripTrailingUrls("http://only.example"), "http://only.example");
    // Trailing spaces make the last field empty, and an empty field is no address, so nothing is
    // removed.
    EXPECT_EQ(StripTrailingUrls("Acme http://a  "), "Acme http://a  ");  // last field is empty
    EXPECT_EQ(StripTrailingUrls("Acme Tool"), "Acme Tool");
    EXPECT_EQ(StripTrailingUrls(" http://a.example http://b.example"), "http://a.example")
        << "the last word left stays";
    std::string many = "Acme";
    for (int i = 0; i < 40000; ++i) many += " http://x";
    EXPECT_EQ(StripTrailingUrls(many), "Acme") << "40,000 addresses need no deep stack";
}

TEST(TextRoutines, FileNameWithoutExt) {
    // The extension starts at the last dot of the file name only. A name that begins with a dot
    // has an empty base.
    EXPECT_EQ(FileNameWithoutExt("C:\\Tools\\My.App.exe"), "My.App");
    EXPECT_EQ(FileNameWithoutExt("C:\\Tools\\README"), "README");
    EXPECT_EQ(FileNameWithoutExt("C:\\Tools\\.profile"), "");
    EXPECT_EQ(FileNameWithoutExt("C:\\v1.2\\tool"), "tool");
    EXPECT_EQ(FileExtension("C:\\Tools\\My.App.EXE"), ".EXE");
    EXPECT_EQ(FileExtension("C:\\v1.2\\tool"), "") << "a dot in a folder is no extension";
    EXPECT_EQ(FileExtension("desktop.ini"), ".ini");
    // ReplaceText replaces every occurrence. An empty search text leaves the input as it is.
    EXPECT_EQ(ReplaceText("1, 2, 3, 4", ", ", "."), "1.2.3.4");
    EXPECT_EQ(ReplaceText("a", "", "x"), "a");
}

TEST(TextRoutines, SmallHelpers) {
    EXPECT_EQ(MaxInt(-3, 2), 2);
    EXPECT_STREQ(YesNo(true), "Yes");
    EXPECT_STREQ(YesNo(false), "No");
    // ToIntDef returns the default unless the whole text is one integer with at most one sign.
    EXPECT_EQ(ToIntDef("19045", 0), 19045);
    EXPECT_EQ(ToIntDef("-7", 0), -7);
    EXPECT_EQ(ToIntDef("12a", 0), 0);
    EXPECT_EQ(ToIntDef("", 5), 5);
    EXPECT_EQ(ToIntDef("+-2", 5), 5) << "a sign after a sign is no number";
}

TEST(UrlEncode, KeepsUnreservedAndEncodesEveryOtherByte) {
    // Letters, digits, '-', '.' and '_' pass through. Every other byte, '~' and '/' included,
    // becomes '%' plus two upper-case hex digits.
    EXPECT_EQ(UrlEncode("My App"), "My%20App");
    EXPECT_EQ(UrlEncode("Sync+Backup"), "Sync%2BBackup");
    EXPECT_EQ(UrlEncode("a-b.c_d~e/f"), "a-b.c_d%7Ee%2Ff");
    EXPECT_EQ(UrlEncode("\xE9\xFF"), "%E9%FF");  // bytes from 0x80 up, upper-case hex
    // The embedded NUL is encoded too, so the input length comes from the string and not from a
    // terminator.
    EXPECT_EQ(UrlEncode(std::string("\0", 1)), "%00");
}
