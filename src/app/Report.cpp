/*
 * Turns report rows into JSON lines and an exit code. ReportLine builds each object from the
 * entry's fields, its kind and a state taken from the list judgement; ReportText joins the lines,
 * and ReportExitCode scans the same states.
 */
#include "app/Report.h"

#include <cstdio>

namespace pellaro {

std::string ReportKindOf(const std::string& tag) {
    const StartupLocation* location = FindLocation(tag);
    // A tag that no location knows is reported as registry, like any kind other than folder,
    // service or task.
    if (!location) return "registry";
    switch (location->kind) {
        case LocationKind::kFolder: return "folder";
        case LocationKind::kService: return "service";
        case LocationKind::kTask: return "task";
        default: return "registry";
    }
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x",
                                  static_cast<unsigned char>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

namespace {

const char* StateOf(const ReportRow& row) {
    // The program's own entry counts as white unless the black list names it.
    if (row.ownEntry && row.judged.listed != ListedOn::kBlack) return "white";
    switch (row.judged.listed) {
        case ListedOn::kWhite: return "white";
        case ListedOn::kBlack: return "black";
        default: return "unknown";
    }
}

}  // namespace

std::string ReportLine(const ReportRow& row) {
    std::string line = "{\"location\":" + JsonString(row.entry.Location) +
                       ",\"name\":" + JsonString(row.entry.Name) +
                       ",\"command\":" + JsonString(row.entry.Command) +
                       ",\"kind\":" + JsonString(row.kind) + ",\"state\":\"" + StateOf(row) +
                       "\",\"policy\":" + (row.judged.byPolicy ? "true" : "false");
    if (row.disabled) line += ",\"disabled\":true";
    return line + "}";
}

std::string ReportText(const std::vector<ReportRow>& rows) {
    std::string text;
    for (const ReportRow& row : rows) text += ReportLine(row) + "\n";
    return text;
}

int ReportExitCode(const std::vector<ReportRow>& rows) {
    for (const ReportRow& row : rows) {
        // Disabled rows never change the code: a single unknown enabled row gives 1.
        if (!row.disabled && std::string(StateOf(row)) == "unknown") return kReportSomeUnknown;
    }
    return kReportAllKnown;
}

}  // namespace pellaro
