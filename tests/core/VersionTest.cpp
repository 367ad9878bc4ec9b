/*
 * Tests TRivuVersion. CreateFromText reads up to four dot-separated parts from any text, and a
 * part that is not a number or exceeds 65535 becomes 0. VH packs parts one and two and VL parts
 * three and four, 16 bits each. IsNewerThan compares part by part, and IsNewerThanHL compares VH
 * first, then VL. IsVersion decides whether a server reply counts. UpdateQueryAddress builds the
 * check URL from these words.
 */
#include <gtest/gtest.h>

#include "update/U_Version.h"
#include "update/UpdateQuery.h"

using namespace pellaro;

TEST(Version, ParsesTextOfAnyQuality) {
    const struct {
        std::string text;
        const char* parts;
    } cases[] = {
        {"1.9.0.28", "1.9.0.28"},
        {"2.10", "2.10.0.0"},
        {"7", "7.0.0.0"},
        {"", "0.0.0.0"},
        {"3.1 beta", "3.0.0.0"},
        {"1.2.3.70000", "1.2.3.0"},
        {"65536.1.1.1", "0.1.1.1"},
        {"65535.0.0.0", "65535.0.0.0"},
        {"1.2.3.4.5", "1.2.3.0"},
        {"1..3", "1.0.3.0"},
        {"<html><body>Not found</body></html>", "0.0.0.0"},
        {"  4.$10.0x1F.X2", "4.16.31.2"},
        {"-1.+2. 3.4 ", "-1.2.3.0"},
        {"99999999999.1.0.0", "0.1.0.0"},
        {"- 5.1.0.0", "0.1.0.0"},
        {"$FFFFFFFF.1.0.0", "-1.1.0.0"},
    };
    // Traces: "1.2.3.4.5" makes the fourth part "4.5", which is no number, giving 0. "3.1 beta"
    // reads "1 beta" as 0. A leading space is accepted but a trailing one is not, so " 3" gives 3
    // and "4 " gives 0. "$" and "0x" mark hex.
    for (const auto& c : cases)
        EXPECT_EQ(TRivuVersion::CreateFromText(c.text).AsText(), c.parts) << c.text;
}

TEST(Version, PacksIntoVhAndVl) {
    const TRivuVersion version = TRivuVersion::CreateFromText("1.9.0.28");
    // VH = 1*65536 + 9 = 65545, VL = 0*65536 + 28 = 28.
    EXPECT_EQ(version.VH(), 65545u);
    EXPECT_EQ(version.VL(), 28u);
    EXPECT_EQ(version.VHText(), "65545");
    EXPECT_EQ(version.VLText(), "28");
    EXPECT_EQ(TRivuVersion::CreateFromHL(65545, 28).AsText(), "1.9.0.28");
    EXPECT_EQ(TRivuVersion::CreateFromHL(4294967295u, 0).AsText(), "65535.65535.0.0");
    // A part of -1 in the high half wraps to 0xFFFF0000, which is 4294901760.
    EXPECT_EQ(TRivuVersion::CreateFromText("-1.0.0.0").VHText(), "4294901760") << "wrapping";
}

TEST(Version, ComparesPartByPart) {
    const auto v = [](const char* text) { return TRivuVersion::CreateFromText(text); };
    EXPECT_TRUE(v("1.10.0.0").IsNewerThan(v("1.9.9.9")));
    EXPECT_FALSE(v("1.9.9.9").IsNewerThan(v("1.10.0.0")));
    EXPECT_FALSE(v("2.0.0.1").IsNewerThan(v("2.0.0.1")));
    EXPECT_TRUE(v("2.0.0.1").IsNewerThan(v("2.0.0.0")));
    const TRivuVersion same = v("1.9.0.28");
    EXPECT_FALSE(same.IsNewerThanHL(65545, 28));
    EXPECT_TRUE(same.IsNewerThanHL(65545, 27));
    EXPECT_FALSE(same.IsNewerThanHL(65546, 0));
    // VH 65536 beats VH 0 whatever VL holds.
    EXPECT_TRUE(v("1.0.0.0").IsNewerThanHL(0, 4294967295u)) << "VH decides first";
}

TEST(Version, SetMeansAPositiveSum) {
    // IsSet needs the parts to sum above zero: -3+1+1+1 = 0 is not set.
    EXPECT_FALSE(TRivuVersion::CreateFromText("").IsSet());
    EXPECT_FALSE(TRivuVersion::CreateFromText("0.0.0.0").IsSet());
    EXPECT_FALSE(TRivuVersion::CreateFromText("-3.1.1.1").IsSet());
    EXPECT_TRUE(TRivuVersion::CreateFromText("0.0.0.1").IsSet());
    EXPECT_TRUE(IsVersionText("1.2"));
    EXPECT_FALSE(IsVersionText(""));
    EXPECT_FALSE(IsVersionText("Not Found"));
}

// A server's reply counts only when it is a version: "-1" packs into words
// above every real version, and must not offer a download.
TEST(Version, AReplyIsAnAnswerOnlyWhenItIsAVersion) {
    const struct {
        const char* reply;
        bool answer;
    } cases[] = {{"1.2.3.4", true},
                 {"0.0.0.1", true},
                 {"2", true},
                 {"-1", false},
                 {"x", false},
                 {"", false},
                 {"-1.5", false},
                 {"1.-2.0.0", false},
                 {"0.0.0.0", false},
                 {"0x10", true},
                 {"70000", false},
                 {"1.2.3.-4", false},
                 // Found by fuzzing: these are no version, yet packed above 1.0.
                 {"-7", false},
                 {"$FFFFFFF9", false},
                 {"-7.9", false},
                 {"0.-1.5", false}};
    for (const auto& c : cases) {
        const TRivuVersion reply = TRivuVersion::CreateFromText(c.reply);
        EXPECT_EQ(reply.IsVersion(), c.answer) << c.reply;
        if (!c.answer) {
            // 1 << 16 is the VH of 1.0.0.0. Replies such as "-7" pack to a larger VH, so
            // IsNewerThanHL must also answer false for a reply IsVersion rejects.
            EXPECT_FALSE(reply.IsNewerThanHL(1 << 16, 0)) << c.reply << " is no answer";
        }
    }
}

TEST(UpdateQuery, AddressAndScheme) {
    // The parameters ProductName, Company, VH and VL are appended to the given base in that order,
    // with names percent-encoded and numbers in decimal.
    EXPECT_EQ(UpdateQueryAddress("https://h.example/rivu/check.php?uid=0", "Pellaro", "Dunmere",
                                 65545, 28),
              "https://h.example/rivu/check.php?uid=0&ProductName=Pellaro&Company=Dunmere&VH="
              "65545&VL=28");
    EXPECT_EQ(UpdateQueryAddress("b?uid=0", "My Tool~ \xE9t\xE9", "A-B.C_D", 0, 0),
              "b?uid=0&ProductName=My%20Tool%7E%20%E9t%E9&Company=A-B.C_D&VH=0&VL=0")
        << "bytes of the code page, upper-case hex";
    // With false, an https scheme in any case becomes lower-case http. With true, the URL is left
    // as it is.
    EXPECT_EQ(FixUrlScheme("HTTPS://h.example/x", false), "http://h.example/x");
    EXPECT_EQ(FixUrlScheme("https://h.example/x", true), "https://h.example/x");
    EXPECT_EQ(FixUrlScheme("http://h.example/x", false), "http://h.example/x");
}
