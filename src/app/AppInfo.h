// Names and addresses that identify the program and its maker. Everything
// below the two names follows from them, joined at compile time, so that a
// new name or a new maker is one change here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace pellaro {

inline constexpr char kAppTitle[] = "Pellaro";
inline constexpr char kMakerName[] = "Dunmere";

namespace app_info {

// A text of fixed length made at compile time.
template <size_t N>
struct FixedText {
    char text[N] = {};
};

template <size_t... N>
constexpr auto Join(const char (&... parts)[N]) {
    FixedText<(N + ...) - sizeof...(N) + 1> joined;
    size_t at = 0;
    ((std::copy_n(parts, N - 1, joined.text + at), at += N - 1), ...);
    return joined;
}

template <size_t N>
constexpr FixedText<N> Lower(const char (&text)[N]) {
    FixedText<N> lower;
    for (size_t i = 0; i < N; ++i) {
        lower.text[i] =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    }
    return lower;
}

inline constexpr auto kDomain = Join(Lower(kMakerName).text, ".example");
inline constexpr auto kHome = Join("https://www.", kDomain.text);
inline constexpr auto kBugs = Join(kHome.text, "/bugs/view_all_bug_page.php?project_id=15");
inline constexpr auto kChangeLog = Join(kHome.text, "/bugs/changelog_page.php?project_id=15");
inline constexpr auto kEmail = Join("mailto:contact@", kDomain.text);
inline constexpr auto kForum = Join(kHome.text, "/forum");
inline constexpr auto kUpdateCheck = Join(kHome.text, "/rivu/check.php?uid=0");
inline constexpr auto kDownload = Join(kHome.text, "/?download");
inline constexpr auto kMakerKey = Join("SOFTWARE\\", kMakerName);
inline constexpr auto kSettingsKey = Join(kMakerKey.text, "\\", kAppTitle);
inline constexpr auto kInstalled = Join(kMakerName, " ", kAppTitle);

}  // namespace app_info

inline constexpr const char* kMakerHomePage = app_info::kHome.text;
inline constexpr const char* kBugTrackerUrl = app_info::kBugs.text;
inline constexpr const char* kChangeLogUrl = app_info::kChangeLog.text;
inline constexpr const char* kMakerEmail = app_info::kEmail.text;
inline constexpr const char* kMakerForum = app_info::kForum.text;
// The update check's query address and the page a newer version is got from.
inline constexpr const char* kUpdateCheckAddress = app_info::kUpdateCheck.text;
inline constexpr const char* kDownloadPage = app_info::kDownload.text;
// HKEY_CURRENT_USER\<kMakerKeyPath> holds the recorded program path;
// <kSettingsKeyPath> the settings.
inline constexpr const char* kMakerKeyPath = app_info::kMakerKey.text;
inline constexpr const char* kSettingsKeyPath = app_info::kSettingsKey.text;
// An uninstall entry whose name begins so marks an installed copy.
inline constexpr const char* kInstalledPrefix = app_info::kInstalled.text;

}  // namespace pellaro
