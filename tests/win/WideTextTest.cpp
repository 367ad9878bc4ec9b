/*
 * Checks the text helpers behind registry and list handling: UTF-8 and UTF-16 conversion, the
 * encoding chosen for list files on disk, atomic file writes, and the ordinal comparer that
 * decides when two entry lines are the same. Narrow then Widen must give back any UTF-16 unit
 * sequence, even one that is not valid text, while malformed UTF-8 turns into replacement
 * characters. SameText and IdentityKey must agree on equal pairs, and EntryLineList uses the same
 * comparer, so a line differing only in case is found.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "monitor/EntryLineList.h"
#include "win32/OrdinalCompare.h"
#include "win32/WideText.h"

using namespace pellaro;

TEST(WideText, RoundTripsThroughUtf16) {
    // Covers ASCII plus two-, three- and four-byte sequences, so each length passes through both
    // directions.
    const std::string text = "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(Narrow(Widen(text)), text);
    EXPECT_EQ(Widen("\xC3\xA9"), L"\u00E9");
}

// Registry names are UTF-16 units, not always valid text: a lone surrogate
// or a NUL inside a name must come back unit for unit, or the value a
// removal addresses is another one (or none).
TEST(WideText, NamesThatAreNotValidTextRoundTrip) {
    const std::wstring names[] = {
        std::wstring(L"PT \xD800 lone high"), std::wstring(L"PT lone low \xDC00"),
        std::wstring(L"PT \xDBFF\xD800 reversed"), std::wstring(L"PT \0 nul", 9),
        std::wstring(L"\xD83D\xDE00 pair")};
    for (const std::wstring& name : names) {
        // Widen of Narrow must return the same units, so Narrow cannot turn a lone surrogate into
        // the replacement character, as the next check confirms.
        EXPECT_EQ(Widen(Narrow(name)), name) << Narrow(name);
    }
    EXPECT_NE(Narrow(names[0]), Narrow(std::wstring(L"PT \xFFFD lone high")))
        << "not the replacement character";
    // A valid surrogate pair becomes one four-byte sequence, not two separately encoded halves.
    EXPECT_EQ(Narrow(names[4]), "\xF0\x9F\x98\x80 pair") << "a pair is one code point";
    // Widen is the lossy direction: a byte that cannot start or continue a sequence becomes one
    // replacement character.
    EXPECT_EQ(Widen("bad \xFF byte"), L"bad \xFFFD byte");
    // The lead and each of its three trailing bytes count as separate errors, giving four
    // replacements for four bytes.
    EXPECT_EQ(Widen("\xFC\x8F\xBF\xBF"), std::wstring(4, L'\xFFFD'))
        << "no five-byte lead, whatever follows it";
    // Both bytes of the overlong pair are rejected one by one, two replacements, rather than
    // decoded.
    EXPECT_EQ(Widen("\xC0\xAF"), L"\xFFFD\xFFFD") << "no overlong form";
}

// EncodeTextFile writes the ANSI code page when every character fits, else UTF-8 with a byte order
// mark; DecodeTextFile reads both forms and also UTF-16 LE with its mark.
TEST(TextFileEncoding, AnsiWhenEveryCharacterFitsElseUtf8WithMark) {
    // The prefix's ANSI code page is 1252: "é" fits, Japanese does not.
    EXPECT_EQ(EncodeTextFile("Caf\xC3\xA9"), "Caf\xE9");
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.exe";
    // The three mark bytes are put in front of unchanged UTF-8, and decoding strips them again.
    EXPECT_EQ(EncodeTextFile(japanese), "\xEF\xBB\xBF" + japanese);
    EXPECT_EQ(DecodeTextFile(EncodeTextFile(japanese)), japanese);
    EXPECT_EQ(DecodeTextFile("Caf\xE9"), "Caf\xC3\xA9");
    EXPECT_EQ(DecodeTextFile(std::string("\xFF\xFE"
                                         "A\0\xE9\0",
                                         6)),
              "A\xC3\xA9");
}

// The second, shorter write must replace the first entirely, and no .tmp file may be left beside
// the target.
TEST(FileIo, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    test::ScratchFolder folder("fileio");
    const std::string path = folder.Path() + "\\data.txt";
    ASSERT_TRUE(WriteFileAtomically(path, "first version"));
    ASSERT_TRUE(WriteFileAtomically(path, "second"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "second");
    EXPECT_EQ(GetFileAttributesW(Widen(path + ".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FileIo, FailedWriteKeepsThePreviousFile) {
    test::ScratchFolder folder("fileio-readonly");
    const std::string path = folder.File("locked.txt", "precious");
    // A read-only target makes the write fail; the old content must survive and no .tmp file may
    // remain.
    SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(WriteFileAtomically(path, "replacement"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "precious");
    EXPECT_EQ(GetFileAttributesW(Widen(path + ".tmp").c_str()), INVALID_FILE_ATTRIBUTES);

    // Returns false when the parent folder does not exist.
    EXPECT_FALSE(WriteFileAtomically(folder.Path() + "\\no such folder\\x.txt", "x"));
}

// Case folding reaches beyond ASCII, yet nothing else is normalised: trailing spaces, accents and
// invisible characters all make two texts differ.
TEST(OrdinalIdentity, CaseIsIgnoredBeyondAsciiNothingElseAndTheIndexAgrees) {
    OrdinalTextComparer comparer;
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"HKCU:Run\t\xC3\x89"
         "cole\tC:\\x.exe",
         "hkcu:run\t\xC3\xA9"
         "COLE\tc:\\X.EXE",
         true},
        {"\xD0\x96\xD1\x83\xD0\xBA", "\xD0\xB6\xD0\xA3\xD0\x9A", true},  // Cyrillic
        {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCF\x83\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91",
         true},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", true},
        {"Tool", "Tool ", false},
        {"\xC3\xA9t\xC3\xA9", "ete", false},  // accents count
        // Characters a locale ignores are another file here.
        {"C:\\Prog\\upd.exe",
         "C:\\Prog\\up\xC2\xAD"
         "d.exe",
         false},                                        // soft hyphen
        {"C:\\a.exe", "C:\\a\xE2\x80\x8D.exe", false},  // zero-width joiner
        {"C:\\a.exe",
         "\xEF\xBB\xBF"
         "C:\\a.exe",
         false},                              // U+FEFF
        {"Tool", "Tool\xEF\xB8\x8F", false},  // U+FE0F
        {"Tool", "To\xE2\x81\xA0ol", false},  // U+2060
        // A lone surrogate is not the replacement character.
        {"PT Lone \xED\xA0\x80 half", "PT Lone \xEF\xBF\xBD half", false},
        {"PT Lone \xED\xA0\x80 half", "pt lone \xED\xA0\x80 HALF", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(comparer.SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
        // Keys are compared only for equal pairs; the keys of unequal pairs are not checked here.
        if (c.same) {
            EXPECT_EQ(comparer.IdentityKey(c.a), comparer.IdentityKey(c.b)) << c.a;
        }
    }
    // The list is built on the same comparer, so Find matches a line that differs only in case, in
    // the name as well as the path, at index 0.
    EntryLineList list(comparer);
    list.Add("HKCU:Run\t\xD0\x96\xD1\x83\xD0\xBA\tC:\\a.exe");
    EXPECT_EQ(list.Find("hkcu:run\t\xD0\xB6\xD0\xA3\xD0\x9A\tc:\\A.exe"), 0u);
}
