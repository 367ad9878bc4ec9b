// "Pellaro.exe /report FILE": every current entry as one JSON object per
// line, for the scripts that collect it from many PCs, and an exit code
// that says whether any entry is unknown.
#pragma once

#include <string>
#include <vector>

#include "monitor/ListPolicy.h"
#include "monitor/PloFct.h"

namespace pellaro {

struct ReportRow {
    TSuEntry entry;
    std::string kind;  // "registry", "folder", "service" or "task"
    ListJudgement judged;
    bool ownEntry = false;  // the program's own entry: accepted, as "white"
    bool disabled = false;  // Task Manager has it off: Windows does not start it
};

// The report's exit codes.
inline constexpr int kReportAllKnown = 0;
inline constexpr int kReportSomeUnknown = 1;
inline constexpr int kReportFailed = 2;

// The kind of a location's entries, by its tag.
std::string ReportKindOf(const std::string& tag);
// A JSON string: quotes, backslashes and control characters escaped; the
// rest (UTF-8) as it is.
std::string JsonString(std::string_view text);
// {"location":...,"name":...,"command":...,"kind":...,"state":...,"policy":...}
// and "disabled":true for an entry Task Manager has off.
std::string ReportLine(const ReportRow& row);
// Every row's line, each ended by a line feed.
std::string ReportText(const std::vector<ReportRow>& rows);
// 1 when an entry that Windows starts is unknown, else 0.
int ReportExitCode(const std::vector<ReportRow>& rows);

}  // namespace pellaro
