#include <gtest/gtest.h>

#include "actions/Export.h"

using namespace pellaro;

namespace {

// ASCII text as UTF-16 LE bytes.
std::string Wide(std::string_view text) {
    std::string bytes;
    for (const char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

}  // namespace

TEST(Export, BytesOfTheTwoFormats) {
    EXPECT_EQ(ExportBytes({}, ";"), "\xFF\xFE");
    const TSuEntry app{"HKCU:Run", "App", "C:\\App\\app.exe"};
    EXPECT_EQ(ExportBytes({app}, ";"), "\xFF\xFE" + Wide("HKCU:Run;App;C:\\App\\app.exe"));
    const TSuEntry semicolon{"Startup (User)", "b;c.lnk", "C:\\x.exe;y"};
    EXPECT_EQ(ExportBytes({app, semicolon}, "\t"),
              "\xFF\xFE" +
                  Wide("HKCU:Run\tApp\tC:\\App\\app.exe\r\nStartup (User)\tb;c.lnk\tC:\\x.exe;y"))
        << "one CR LF between rows, none after the last, nothing quoted";
    EXPECT_EQ(ExportBytes({{"HKCU:Run", "\xC3\xA9\xF0\x9F\x98\x80", ""}}, ";"),
              "\xFF\xFE" + Wide("HKCU:Run;") + std::string("\xE9\x00\x3D\xD8\x00\xDE;\x00", 8))
        << "names beyond the code page survive, surrogate pairs included";
}

TEST(Search, TextAddressAndMenuItem) {
    EXPECT_EQ(SearchText("Tool.LNK"), "Tool");
    EXPECT_EQ(SearchAddress("My App"), "https://www.google.com/search?q=My%20App");
    EXPECT_EQ(SearchAddress("Sync+Backup"), "https://www.google.com/search?q=Sync%2BBackup");
    EXPECT_EQ(SearchAddress("Caf\xC3\xA9.lnk"), "https://www.google.com/search?q=Caf%C3%A9")
        << "UTF-8, as search engines expect";
    const SearchItem empty = SearchMenuItem(".lnk");
    EXPECT_EQ(empty.caption, "Search ");
    EXPECT_FALSE(empty.enabled);
    const SearchItem tool = SearchMenuItem("Tool.lnk");
    EXPECT_EQ(tool.caption, "Search Tool");
    EXPECT_TRUE(tool.enabled);
    EXPECT_EQ(RunLogText({"HKCU:Run", "A", "C:\\a.exe /x"}), "Running : A [C:\\a.exe /x]");
}
