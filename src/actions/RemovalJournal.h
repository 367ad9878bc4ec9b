// The journal of removals: what each removal took away, so that it can be
// put back byte for byte. The file is ours ("removed.journal" in the data
// folder): a first line that names it, then one record per line, every
// field hex-encoded so that no name or data can break a line or a field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/PloFct.h"

namespace pellaro {

enum class RemovalReason { kUser, kWarning, kBlackList, kPolicy };
// "user", "warning", "black list", "policy"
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
    // The location's kind (KindName); empty in records of earlier versions,
    // whose kind is their location's.
    std::string kind;
    // Task Manager's approval value of the entry (raw REG_BINARY bytes),
    // when it had one: put back with the entry.
    std::string approval;

    bool IsFile() const { return !movedFile.empty(); }
    bool operator==(const RemovalRecord&) const = default;
};

enum class RemovalResult {
    kRemoved,             // gone now
    kGone,                // not there any more when the removal came (logged)
    kKept,                // refused, or the delete failed (logged)
    kNotJournaled,        // its record could not be written: nothing was removed (logged)
    kNeedsAdministrator,  // Windows refused: only an administrator may (logged)
};
enum class RestoreResult { kRestored, kDeclined, kFailed };

// The entry a record stands for, as the lists hold it.
inline TSuEntry RecordEntry(const RemovalRecord& record) {
    return {record.location, record.name, record.command};
}

// The same removal again: everything but the time and the reason is the
// same, so restoring either puts back the very same thing.
bool SameRemoval(const RemovalRecord& a, const RemovalRecord& b);

inline constexpr size_t kJournalLimit = 500;
inline constexpr char kJournalFileName[] = "removed.journal";
inline constexpr char kRemovedFolderName[] = "Removed";

// The registry views a record may name: the one view of 32-bit Windows, or
// the 64-bit view (KEY_WOW64_64KEY) on 64-bit Windows.
inline constexpr uint32_t kDefaultView = 0;
inline constexpr uint32_t kView64 = 0x0100;
// The value types a watched location lists (REG_SZ, REG_EXPAND_SZ, and for
// one value REG_MULTI_SZ).
inline constexpr uint32_t kStringType = 1;
inline constexpr uint32_t kExpandStringType = 2;
inline constexpr uint32_t kMultiStringType = 7;

// Why a record cannot stand for a removal Pellaro made, or empty when it
// can. A record is only ever restored to where removal could have taken it
// from: a known location's tag, a name that location lists, a type it holds
// and its view; a moved file inside the "Removed" folder.
std::string RecordFault(const RemovalRecord& record);

struct JournalText {
    std::vector<RemovalRecord> records;  // oldest first, each without fault
    // The lines that are no record, or a record with a fault: skipped, and
    // written back as they were, so that nothing another program put there
    // is lost, and nothing it names is touched.
    std::vector<std::string> damaged;
    // The first line names the journal (or the text is empty). A journal
    // that is not named is not ours to rewrite.
    bool named = true;
};

// The header, the damaged lines as they were, then the records.
std::string JournalToText(const JournalText& journal);
// A missing or empty text is an empty journal; a UTF-8 byte-order mark
// before the first line is allowed. A first line that does not name the
// journal makes the text not named, and every line damaged.
JournalText ParseJournalText(std::string_view text);

// Adds the record, keeping the newest kJournalLimit; returns the records
// that fell out, whose moved files must go too. A record of the same
// removal as an earlier one takes its place: a program that writes its
// value back again and again leaves one record, not hundreds that push
// every other removal out of the journal.
std::vector<RemovalRecord> AddToJournal(std::vector<RemovalRecord>& records, RemovalRecord record);
// Whether the journal already holds this removal among its newer half:
// then it restores this removal as well, and the journal need not be
// written again (a program that fights its removal costs no rewrites).
bool HoldsRecentRemoval(const std::vector<RemovalRecord>& records, const RemovalRecord& record);

// A name in the "Removed" folder for a file, unique against the taken ones:
// the name itself, else "name (2).ext", "name (3).ext", ...
std::string UniqueMovedName(std::string_view name, const std::vector<std::string>& taken);

}  // namespace pellaro
