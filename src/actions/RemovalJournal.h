// The journal of removals: what each removal took away, so that it can be
// put back byte for byte. The file is ours ("removed.journal" in the data
// folder): a first line that names it, then one record per line, every
// field hex-encoded so that no name or data can break a line or a field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellaro {

enum class RemovalReason { kUser, kWarning, kBlackList };
// "user", "warning", "black list"
const char* ReasonText(RemovalReason reason);

struct RemovalRecord {
    std::string time;  // local time, "YYYY-MM-DD hh:mm:ss"
    RemovalReason reason = RemovalReason::kUser;
    std::string location;   // the entry's location tag
    uint32_t view = 0;      // the registry view it was read in (KEY_WOW64_ flags); 0 for files
    std::string name;       // the value's name, or the file's name inside its folder
    uint32_t type = 0;      // the value's type (REG_SZ, ...); 0 for files
    std::string data;       // the value's data, raw bytes; empty for files
    std::string command;    // the entry's command as the list showed it
    std::string movedFile;  // a file's name inside the "Removed" folder

    bool IsFile() const { return !movedFile.empty(); }
    bool operator==(const RemovalRecord&) const = default;
};

// The same removal again: everything but the time and the reason is the
// same, so restoring either puts back the very same thing.
bool SameRemoval(const RemovalRecord& a, const RemovalRecord& b);

inline constexpr size_t kJournalLimit = 500;
inline constexpr char kJournalFileName[] = "removed.journal";
inline constexpr char kRemovedFolderName[] = "Removed";

struct JournalText {
    std::vector<RemovalRecord> records;  // oldest first
    size_t damaged = 0;                  // lines skipped
};

std::string JournalToText(const std::vector<RemovalRecord>& records);
// A missing or empty text is an empty journal; a first line that does not
// name the journal makes every line damaged.
JournalText ParseJournalText(std::string_view text);

// Adds the record, keeping the newest kJournalLimit; returns the records
// that fell out, whose moved files must go too. A record of the same
// removal as an earlier one takes its place: a program that writes its
// value back again and again leaves one record, not hundreds that push
// every other removal out of the journal.
std::vector<RemovalRecord> AddToJournal(std::vector<RemovalRecord>& records, RemovalRecord record);

// A name in the "Removed" folder for a file, unique against the taken ones:
// the name itself, else "name (2).ext", "name (3).ext", ...
std::string UniqueMovedName(std::string_view name, const std::vector<std::string>& taken);

}  // namespace pellaro
