// Names and addresses that identify the program and its maker.
#pragma once

namespace pellaro {

inline constexpr char kAppTitle[] = "Pellaro";
inline constexpr char kMakerName[] = "Dunmere";
inline constexpr char kMakerWebHost[] = "https://www.dunmere.example";
inline constexpr char kBugTrackerUrl[] =
    "https://www.dunmere.example/bugs/view_all_bug_page.php?project_id=15";
inline constexpr char kMakerEmail[] = "mailto:contact@dunmere.example";
inline constexpr char kMakerHomePage[] = "https://www.dunmere.example";
inline constexpr char kMakerForum[] = "https://www.dunmere.example/forum";
inline constexpr char kChangeLogUrl[] =
    "https://www.dunmere.example/bugs/changelog_page.php?project_id=15";

}  // namespace pellaro
