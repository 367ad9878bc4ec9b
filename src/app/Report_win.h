// "Pellaro.exe /report FILE" (or "-" for standard output): reads every
// location, the user's lists and the policy, writes the report and returns
// its exit code. No window, no tray, no log; a copy already running is not
// disturbed.
#pragma once

#include <string>

namespace pellaro {

inline constexpr char kReportArgument[] = "/report";

int RunReport(const std::string& programPath, const std::string& target);

}  // namespace pellaro
