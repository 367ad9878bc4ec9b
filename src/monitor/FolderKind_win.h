// The files of a Startup folder and of its subfolders: removing one moves
// it aside into the "Removed" folder, restoring moves it back.
#pragma once

#include "monitor/EntryKind_win.h"
#include <map>

#include "monitor/StartupFolderPaths_win.h"
#include "monitor/WatchedSign_win.h"

namespace pellaro {

class FolderFileKind : public EntryKind {
public:
    void Read(const StartupLocation& location, bool wow64, TKLog* log, RecurringProblems* problems,
              std::vector<std::string>& lines) const override;
    WatchTarget Watch(const StartupLocation& location, bool wow64) const override;
    void ForgetKept() const override;
    std::optional<std::string> Sign(const StartupLocation& location, bool wow64,
                                    uint64_t settledBefore) const override;
    std::optional<std::string> ReadSigned(const StartupLocation& location, bool wow64,
                                          uint64_t settledBefore, TKLog* log,
                                          RecurringProblems* problems,
                                          std::vector<std::string>& lines) const override;
    RemovalResult Remove(const StartupLocation& location, const TSuEntry& entry,
                         RemovalRecord record, const JournalFile& journal, TKLog* log,
                         bool wow64) const override;
    RestoreResult Restore(const StartupLocation& location, const RemovalRecord& record,
                          const JournalFile& journal, TKLog* log,
                          const AllowOverwrite& allowOverwrite) const override;

private:
    // A folder's sign: kept while its watch sees no change, else a walk.
    std::optional<std::string> WalkedSign(const StartupLocation& location,
                                          const std::string& folder, uint64_t settledBefore,
                                          TKLog* log, RecurringProblems* problems,
                                          std::vector<std::string>* lines) const;

    // The signs' look-ups, kept between polls (the scan's thread only).
    mutable StartupFolderPaths paths_;
    mutable std::map<std::string, WatchedSign> signs_;  // by the location's tag
};

}  // namespace pellaro
