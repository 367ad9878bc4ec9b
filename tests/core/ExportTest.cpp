/*
 * Pins down, byte for byte, how entries become UTF-16 LE export text and how a startup entry's
 * name becomes a web search and a menu caption. Each export begins with the FF FE byte order mark.
 * Fields are joined by the given separator and rows by CR LF, and UTF-8 that cannot be decoded
 * turns into U+FFFD.
 */
#include <gtest/gtest.h>

#include "actions/Export.h"

using namespace pellaro;

namespace {

// ASCII text as UTF-16 LE bytes.
std::string Wide(std::string_view text) {
    // Each character becomes its own byte followed by a zero high byte, which is right only for
    // ASCII; expectations holding other characters are written as raw bytes instead.
    std::string bytes;
    for (const char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

}  // namespace

TEST(Export, BytesOfTheTwoFormats) {
    // An empty entry list still yields the two-byte mark, with nothing after it.
    EXPECT_EQ(ExportBytes({}, ";"), "\xFF\xFE");
    const TSuEntry app{"HKCU:Run", "App", "C:\\App\\app.exe"};
    EXPECT_EQ(ExportBytes({app}, ";"), "\xFF\xFE" + Wide("HKCU:Run;App;C:\\App\\app.exe"));
    const TSuEntry semicolon{"Startup (User)", "b;c.lnk", "C:\\x.exe;y"};
    EXPECT_EQ(ExportBytes({app, semicolon}, "\t"),
              "\xFF\xFE" +
                  Wide("HKCU:Run\tApp\tC:\\App\\app.exe\r\nStartup (User)\tb;c.lnk\tC:\\x.exe;y"))
        << "one CR LF between rows, none after the last, nothing quoted";
    // The third argument adds two more columns to each row, in order. The second row's empty last
    // column still leaves its separator, so that row ends with ";".
    EXPECT_EQ(
        ExportBytes({app, semicolon}, ";", {{"Verified: Acme Ltd", "App"}, {"Not signed", ""}}),
        "\xFF\xFE" + Wide("HKCU:Run;App;C:\\App\\app.exe;Verified: Acme Ltd;App\r\n"
                          "Startup (User);b;c.lnk;C:\\x.exe;y;Not signed;"))
        << "who made each program after its command";
    // The expected tail is built with an explicit length of 8 because it holds zero bytes, where a
    // plain literal would stop.
    EXPECT_EQ(ExportBytes({{"HKCU:Run", "\xC3\xA9\xF0\x9F\x98\x80", ""}}, ";"),
              "\xFF\xFE" + Wide("HKCU:Run;") + std::string("\xE9\x00\x3D\xD8\x00\xDE;\x00", 8))
        << "names beyond the code page survive, surrogate pairs included";
    const std::string replacement("\xFD\xFF", 2);
    const struct {
        const char* what;
        std::string utf8;
        int replaced;  // bytes that become U+FFFD
    } broken[] = {{"an overlong slash", "\xC0\xAF", 2},
                  {"an overlong three-byte form", "\xE0\x80\xAF", 3},
                  {"an encoded surrogate", "\xED\xA0\x80", 3},
                  {"past U+10FFFF", "\xF4\x90\x80\x80", 4},
                  {"a lone continuation byte", "\x80", 1}};
    for (const auto& c : broken) {
        std::string expected = "\xFF\xFE" + Wide("HKCU:Run;");
        // One replacement per byte of the broken sequence: the three-byte encoded surrogate, for
        // example, yields three U+FFFD units, six bytes in all.
        for (int i = 0; i < c.replaced; ++i) expected += replacement;
        expected += Wide(";");
        EXPECT_EQ(ExportBytes({{"HKCU:Run", c.utf8, ""}}, ";"), expected) << c.what;
    }
}

TEST(Search, TextAddressAndMenuItem) {
    EXPECT_EQ(SearchText("Tool.LNK"), "Tool");
    EXPECT_EQ(SearchAddress("My App"), "https://www.google.com/search?q=My%20App");
    EXPECT_EQ(SearchAddress("Sync+Backup"), "https://www.google.com/search?q=Sync%2BBackup");
    EXPECT_EQ(SearchAddress("Caf\xC3\xA9.lnk"), "https://www.google.com/search?q=Caf%C3%A9")
        << "UTF-8, as search engines expect";
    // A name that is only the extension leaves nothing to search, so the caption stays "Search "
    // and the item is disabled.
    const SearchItem empty = SearchMenuItem(".lnk");
    EXPECT_EQ(empty.caption, "Search ");
    EXPECT_FALSE(empty.enabled);
    const SearchItem tool = SearchMenuItem("Tool.lnk");
    EXPECT_EQ(tool.caption, "Search Tool");
    EXPECT_TRUE(tool.enabled);
    EXPECT_EQ(RunLogText({"HKCU:Run", "A", "C:\\a.exe /x"}), "Running : A [C:\\a.exe /x]");
}
