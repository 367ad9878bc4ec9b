// Entries that are a value in a subkey of the row's key: RunOnceEx's lines
// (every string of each numbered subkey and its "Depend" subkey), Active
// Setup's stub paths, debuggers set for a program, Winlogon's notification
// packages (SubkeyRules). Removal deletes the value, or the whole subkey
// where the row says so; the journal keeps what it deleted, with types.
#pragma once

#include "monitor/EntryKind_win.h"

namespace pellaro {

class SubkeyValueKind : public EntryKind {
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
