// The registry's kinds of entry: every string value of a key (the Run
// keys), and one named value of a key (Load, Shell, Userinit, ...), which
// for a value Windows needs to log on is an entry only when it differs from
// Windows' default, and is given the default back when removed.
#pragma once

#include "monitor/EntryKind_win.h"

namespace pellaro {

class KeyValuesKind : public EntryKind {
public:
    void Read(const StartupLocation& location, bool wow64, TKLog* log, RecurringProblems* problems,
              std::vector<std::string>& lines) const override;
    WatchTarget Watch(const StartupLocation& location, bool wow64) const override;
    std::optional<std::string> Sign(const StartupLocation& location, bool wow64,
                                    uint64_t settledBefore) const override;
    RemovalResult Remove(const StartupLocation& location, const TSuEntry& entry,
                         RemovalRecord record, const JournalFile& journal, TKLog* log,
                         bool wow64) const override;
    RestoreResult Restore(const StartupLocation& location, const RemovalRecord& record,
                          const JournalFile& journal, TKLog* log,
                          const AllowOverwrite& allowOverwrite) const override;
};

class OneValueKind : public EntryKind {
public:
    void Read(const StartupLocation& location, bool wow64, TKLog* log, RecurringProblems* problems,
              std::vector<std::string>& lines) const override;
    WatchTarget Watch(const StartupLocation& location, bool wow64) const override;
    std::optional<std::string> Sign(const StartupLocation& location, bool wow64,
                                    uint64_t settledBefore) const override;
    RemovalResult Remove(const StartupLocation& location, const TSuEntry& entry,
                         RemovalRecord record, const JournalFile& journal, TKLog* log,
                         bool wow64) const override;
    RestoreResult Restore(const StartupLocation& location, const RemovalRecord& record,
                          const JournalFile& journal, TKLog* log,
                          const AllowOverwrite& allowOverwrite) const override;
};

}  // namespace pellaro
