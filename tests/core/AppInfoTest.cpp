#include <gtest/gtest.h>

#include "app/AppInfo.h"

using namespace pellaro;

// The derived names are where earlier versions stored the settings and
// where the installer and the server expect them: they must not drift.
TEST(AppInfo, DerivedNamesKeepTheirStoredForms) {
    const struct {
        const char* derived;
        const char* expected;
    } cases[] = {
        {kMakerKeyPath, "SOFTWARE\\Dunmere"},
        {kSettingsKeyPath, "SOFTWARE\\Dunmere\\Pellaro"},
        {kInstalledPrefix, "Dunmere Pellaro"},
        {kMakerHomePage, "https://www.dunmere.example"},
        {kUpdateCheckAddress, "https://www.dunmere.example/rivu/check.php?uid=0"},
        {kDownloadPage, "https://www.dunmere.example/?download"},
        {kMakerEmail, "mailto:contact@dunmere.example"},
        {kMakerForum, "https://www.dunmere.example/forum"},
        {kBugTrackerUrl, "https://www.dunmere.example/bugs/view_all_bug_page.php?project_id=15"},
        {kChangeLogUrl, "https://www.dunmere.example/bugs/changelog_page.php?project_id=15"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.derived, c.expected);
}
