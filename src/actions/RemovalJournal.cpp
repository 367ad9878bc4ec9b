/*
 * Converts the removal journal between text and records, and keeps the record list in order.
 * ParseJournalText splits the text into lines. After a matching header, each line goes through
 * ParseRecord (tab-split, hex-decoded fields) and then RecordFault, and any line that fails either
 * is kept as damaged text. JournalToText writes the header, the damaged lines and then the records
 * in the same hex form, so a rewrite loses no non-empty line's content. AddToJournal and
 * HoldsRecentRemoval compare records through SameRemoval, and UniqueMovedName picks a free name
 * for a moved file.
 */
#include "actions/RemovalJournal.h"

#include <algorithm>

#include "actions/RemovalRules.h"
#include "monitor/ServiceRules.h"
#include "monitor/StartupApproval.h"
#include "monitor/SubkeyRules.h"
#include "monitor/TaskRules.h"
#include "app/U_ZaltUtils.h"
#include "monitor/PloFct.h"

namespace pellaro {

namespace {

// Compared exactly and case-sensitively with the first line, so any other text there makes the
// whole journal not named.
constexpr char kHeader[] = "Pellaro removal journal 1";
// Records of earlier versions have no kind: nine fields, not ten. A record
// of an entry Task Manager knew has an eleventh: its approval value.
constexpr size_t kFieldsBeforeKinds = 9;
constexpr size_t kFieldCount = 10;
constexpr size_t kFieldsWithApproval = 11;
// Task Manager writes 12 bytes; anything much longer is not its value.
constexpr size_t kMaxApprovalBytes = 64;
// Hex always writes uppercase digits; Unhex also accepts lowercase ones, so a hand-edited record
// still parses.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes each byte as two digits, high half first: byte 0x3A becomes "3A" and empty input gives
// empty text. The unsigned cast keeps bytes above 0x7F from indexing the table with a negative
// value.
std::string Hex(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 15];
    }
    return text;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Fails on odd length or on any non-hex character, and may leave `bytes` partly filled then, so
// callers discard the record on false. "4a0D" gives the two bytes 0x4A and 0x0D.
bool Unhex(std::string_view text, std::string& bytes) {
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Takes only plain decimal digits (no sign, blank or empty text), at most ten of them. Summing in
// 64 bits lets "4294967296" fail the range test instead of wrapping, and `value` is left untouched
// on failure.
bool ParseNumber(std::string_view text, uint32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (number > UINT32_MAX) return false;
    value = static_cast<uint32_t>(number);
    return true;
}

// The decoded text must equal one reason's text exactly; a fifth reason would have to be added to
// this list to be readable.
bool ParseReason(std::string_view text, RemovalReason& reason) {
    for (const RemovalReason candidate : {RemovalReason::kUser, RemovalReason::kWarning,
                                          RemovalReason::kBlackList, RemovalReason::kPolicy}) {
        if (text == ReasonText(candidate)) {
            reason = candidate;
            return true;
        }
    }
    return false;
}

// Always returns at least one field, and n tabs give n+1 fields with empty ones kept: "a\t\tb"
// gives "a", "", "b". With no tab left, the npos length takes the rest of the line.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// Nine fields leave `kind` empty. An eleventh field must decode to at least one byte, since
// JournalToText writes that field only for a non-empty approval. Time need only be non-empty, and
// location must be non-empty, while name, data, command and moved file may be empty.
bool ParseRecord(std::string_view line, RemovalRecord& record) {
    const std::vector<std::string_view> f = SplitTabs(line);
    if (f.size() != kFieldCount && f.size() != kFieldsBeforeKinds &&
        f.size() != kFieldsWithApproval) {
        return false;
    }
    if (f.size() >= kFieldCount && !Unhex(f[9], record.kind)) return false;
    if (f.size() == kFieldsWithApproval &&
        (!Unhex(f[10], record.approval) || record.approval.empty())) {
        return false;
    }
    record.time = std::string(f[0]);
    std::string reason;
    return !record.time.empty() && Unhex(f[1], reason) && ParseReason(reason, record.reason) &&
           Unhex(f[2], record.location) && !record.location.empty() &&
           ParseNumber(f[3], record.view) && Unhex(f[4], record.name) &&
           ParseNumber(f[5], record.type) && Unhex(f[6], record.data) &&
           Unhex(f[7], record.command) && Unhex(f[8], record.movedFile);
}

}  // namespace

const char* ReasonText(RemovalReason reason) {
    switch (reason) {
        case RemovalReason::kUser: return "user";
        case RemovalReason::kWarning: return "warning";
        case RemovalReason::kBlackList: return "black list";
        case RemovalReason::kPolicy: return "policy";
    }
    return "";
}

// The checks run in order and the first fault found is returned. Folder records are handled first,
// so the moved-file test after them applies to every other kind, and the view test applies only to
// kinds other than folder, task and service. REG_MULTI_SZ is accepted only for a registry-value
// location, and a name is checked against its location's list only for that kind.
std::string RecordFault(const RemovalRecord& r) {
    const StartupLocation* location = FindLocation(r.location);  // exact tag
    if (!location) return "unknown location";
    if (!r.kind.empty() && r.kind != KindName(location->kind)) return "a kind its location is not";
    if (!r.approval.empty() &&
        (!ApprovalPlaceOf(r.location) || r.approval.size() > kMaxApprovalBytes)) {
        return "an approval value its location does not have";
    }
    if (location->kind == LocationKind::kFolder) {
        if (!IsSafeStartupName(r.name)) return "name outside its Startup folder";
        if (!IsSafeStartupName(r.movedFile)) return "moved file outside the Removed folder";
        if (r.view != kDefaultView || r.type != 0 || !r.data.empty()) return "file with value data";
        return {};
    }
    if (r.IsFile()) return "value with a moved file";
    if (location->kind == LocationKind::kTask) {
        if (!IsTaskPath(r.name)) return "not a task's path";
        if (r.type != 0 || r.view != kDefaultView) return "a task with value data";
        if (r.data.empty()) return "a task without its definition";
        return {};
    }
    if (location->kind == LocationKind::kService) {
        if (!IsServiceName(r.name)) return "not a service's name";
        if (r.type != 0 || r.view != kDefaultView) return "a service with value data";
        if (!ParseStartType(r.data)) return "not a start type a service starts by itself with";
        return {};
    }
    if (r.view != kDefaultView && r.view != kView64) return "unknown registry view";
    if (location->kind == LocationKind::kSubkeyValue) {
        if (r.type != 0) return "a subkey record with a value's type";
        const std::optional<KeptSubkey> kept = ParseKeptSubkey(r.data);
        return kept ? KeptSubkeyFault(*location, *kept) : "a subkey record that cannot be read";
    }
    if (location->kind == LocationKind::kRegistryValue && !IsValueRowName(*location, r.name)) {
        return "a name its location does not list";
    }
    const bool listedType =
        r.type == kStringType || r.type == kExpandStringType ||
        (location->kind == LocationKind::kRegistryValue && r.type == kMultiStringType);
    if (!listedType) return "a type its location does not list";
    return {};
}

// Always writes ten fields, so a record read with nine comes back with an empty tenth; the
// eleventh is added only for a non-empty approval. View and type are decimal, every other field is
// hex, and each line ends in CRLF.
std::string JournalToText(const JournalText& journal) {
    std::string text = std::string(kHeader) + "\r\n";
    for (const std::string& line : journal.damaged) text += line + "\r\n";
    for (const RemovalRecord& r : journal.records) {
        text += r.time + '\t' + Hex(ReasonText(r.reason)) + '\t' + Hex(r.location) + '\t' +
                std::to_string(r.view) + '\t' + Hex(r.name) + '\t' + std::to_string(r.type) + '\t' +
                Hex(r.data) + '\t' + Hex(r.command) + '\t' + Hex(r.movedFile) + '\t' + Hex(r.kind) +
                (r.approval.empty() ? "" : '\t' + Hex(r.approval)) + "\r\n";
    }
    return text;
}

JournalText ParseJournalText(std::string_view text) {
    JournalText journal;
    // Only one byte-order mark is removed, and only at the very start.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool first = true;
    // A last line without a newline is still read, and a final newline adds no empty line, because
    // the loop ends when `start` reaches the size.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Only the first line decides `named`. A matching header is skipped; any other first line
        // falls through and is kept as damaged. Empty text never enters the loop, so it stays
        // named.
        if (first) {
            first = false;
            journal.named = line == kHeader;
            if (journal.named) continue;
        }
        // Blank lines are neither records nor damaged lines, so a rewrite drops them.
        if (line.empty()) continue;
        RemovalRecord record;
        if (journal.named && ParseRecord(line, record) && RecordFault(record).empty()) {
            journal.records.push_back(std::move(record));
        } else {
            journal.damaged.emplace_back(line);
        }
    }
    return journal;
}

// Kind and approval are not compared either, so two records differing only there count as one
// removal.
bool SameRemoval(const RemovalRecord& a, const RemovalRecord& b) {
    return a.location == b.location && a.view == b.view && a.name == b.name && a.type == b.type &&
           a.data == b.data && a.command == b.command && a.movedFile == b.movedFile;
}

// Every earlier record of the same removal is erased, and none of them is returned. Because
// `movedFile` is part of the comparison, they name the new record's moved file. With 500 distinct
// records, a new one makes 501, the cut falls one past the start, and the oldest record is
// returned. A duplicate keeps the count at 500 and returns nothing.
std::vector<RemovalRecord> AddToJournal(std::vector<RemovalRecord>& records, RemovalRecord record) {
    std::erase_if(records,
                  [&record](const RemovalRecord& earlier) { return SameRemoval(earlier, record); });
    records.push_back(std::move(record));
    std::vector<RemovalRecord> dropped;
    if (records.size() > kJournalLimit) {
        const auto cut = records.begin() + static_cast<long>(records.size() - kJournalLimit);
        dropped.assign(std::make_move_iterator(records.begin()), std::make_move_iterator(cut));
        records.erase(records.begin(), cut);
    }
    return dropped;
}

bool HoldsRecentRemoval(const std::vector<RemovalRecord>& records, const RemovalRecord& record) {
    // Only the newest half is searched: all 100 records of a 100-record journal, but the last 250
    // of a 500-record one. An empty list gives false.
    const size_t recent = std::min(records.size(), kJournalLimit / 2);
    return std::any_of(records.end() - static_cast<long>(recent), records.end(),
                       [&record](const RemovalRecord& r) { return SameRemoval(r, record); });
}

std::string UniqueMovedName(std::string_view name, const std::vector<std::string>& taken) {
    const auto isTaken = [&taken](const std::string& candidate) {
        return std::any_of(taken.begin(), taken.end(), [&](const std::string& other) {
            return SameTextAscii(other, candidate);
        });
    };
    if (!isTaken(std::string(name))) return std::string(name);
    const size_t slash = name.find_last_of('\\');
    const size_t dot = name.find_last_of('.');
    // A dot counts only after the last backslash and not at position 0. "tool.lnk" taken gives
    // "tool (2).lnk", then "tool (3).lnk", while ".profile" becomes ".profile (2)".
    const bool hasExtension = dot != std::string_view::npos &&
                              (slash == std::string_view::npos || dot > slash) && dot > 0;
    const std::string_view stem = hasExtension ? name.substr(0, dot) : name;
    const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();
    // The loop ends because `taken` is finite, so some number is eventually free.
    for (int number = 2;; ++number) {
        std::string candidate =
            std::string(stem) + " (" + std::to_string(number) + ")" + std::string(extension);
        if (!isTaken(candidate)) return candidate;
    }
}

}  // namespace pellaro
