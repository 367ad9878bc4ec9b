/*
 * Checks WindowsVersionText against hand-built WindowsVersionFacts instead of a live system. Two
 * helpers fill the fields that an NT-family or a 9x-family answer would carry. Three tests then
 * compare the produced text for tables of versions, builds and service packs, and for answers that
 * are missing or that come from another platform.
 */
#include <gtest/gtest.h>

#include "app/U_ZaltUtils.h"

using namespace pellaro;

namespace {

// Builds an NT-family answer (platformId 2) whose version lives only in the workstation fields,
// leaving major, minor and servicePack unset.
WindowsVersionFacts Nt(int major, int minor, std::string build = "") {
    WindowsVersionFacts f;
    f.versionExOk = true;
    f.platformId = 2;
    f.workstationOk = true;
    f.workstationMajor = major;
    f.workstationMinor = minor;
    f.buildNumber = std::move(build);
    return f;
}

// Builds a 9x-family answer (platformId 1) carrying major, minor and the service-pack string, with
// no workstation fields set.
WindowsVersionFacts Win9x(int major, int minor, std::string servicePack = "") {
    WindowsVersionFacts f;
    f.versionExOk = true;
    f.platformId = 1;
    f.major = major;
    f.minor = minor;
    f.servicePack = std::move(servicePack);
    return f;
}

}  // namespace

TEST(WindowsVersionText, NtTable) {
    const struct {
        WindowsVersionFacts facts;
        const char* text;
    } cases[] = {
        {Nt(5, 0), "5.0 (Windows 2000)"},
        {Nt(5, 1), "5.1 (Windows XP)"},
        {Nt(5, 2), "5.2"},
        {Nt(6, 0), "6.0 (Vista)"},
        {Nt(6, 1), "6.1 (Seven)"},
        {Nt(6, 2), "6.2 (Windows8)"},
        {Nt(6, 3), "6.3 (Windows8.1)"},
        {Nt(6, 4), "6.4"},
        {Nt(10, 0, "19045"), "10.0.19045 (Windows10)"},
        {Nt(10, 0, "19999"), "10.0.19999 (Windows10)"},
        {Nt(10, 0, "20000"), "11.0.20000 (Windows11)"},
        {Nt(10, 0, "22631"), "11.0.22631 (Windows11)"},
        {Nt(10, 0, ""), "10.0.0 (Windows10)"},
        {Nt(10, 0, "abc"), "10.0.0 (Windows10)"},
        {Nt(10, 1, "22631"), "10.1"},
    };
    for (const auto& c : cases) {
        // The expected text is streamed as the failure message, so a failing row in the loop can
        // be told apart from the others.
        EXPECT_EQ(WindowsVersionText(c.facts), c.text) << c.text;
    }
}

TEST(WindowsVersionText, Win9xTable) {
    EXPECT_EQ(WindowsVersionText(Win9x(4, 0)), "4.0 (95)");
    EXPECT_EQ(WindowsVersionText(Win9x(4, 10, " A ")), "4.10 (98SE)");
    EXPECT_EQ(WindowsVersionText(Win9x(4, 10, "A")), "4.10 (98)");  // second character counts
    EXPECT_EQ(WindowsVersionText(Win9x(4, 10, "")), "4.10 (98)");
    EXPECT_EQ(WindowsVersionText(Win9x(4, 90)), "4.90 (ME)");
    EXPECT_EQ(WindowsVersionText(Win9x(4, 3)), "4.3 (Unknown)");
}

TEST(WindowsVersionText, UnknownWhenTheSystemDoesNotAnswer) {
    WindowsVersionFacts noAnswer;
    EXPECT_EQ(WindowsVersionText(noAnswer), "Unknown");
    // Each case breaks one condition of an otherwise good answer: no versionExOk at all, no
    // workstation answer, or a platform id other than 1 and 2. All three must give "Unknown".
    WindowsVersionFacts noWorkstation = Nt(10, 0, "19045");
    noWorkstation.workstationOk = false;
    EXPECT_EQ(WindowsVersionText(noWorkstation), "Unknown");
    WindowsVersionFacts otherPlatform = Nt(10, 0);
    otherPlatform.platformId = 3;
    EXPECT_EQ(WindowsVersionText(otherPlatform), "Unknown");
}
