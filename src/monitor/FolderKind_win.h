// The files of a Startup folder and of its subfolders: removing one moves
// it aside into the "Removed" folder, restoring moves it back.
#pragma once

#include "monitor/EntryKind_win.h"
#include "monitor/StartupFolderPaths_win.h"

namespace pellaro {

class FolderFileKind : public EntryKind {
public:
    void Read(const StartupLocation& location, bool wow64, TKLog* log, RecurringProblems* problems,
              std::vector<std::string>& lines) const override;
    WatchTarget Watch(const StartupLocation& location, bool wow64) const override;
    void ForgetKept() const override { paths_ = StartupFolderPaths(); }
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
    // The signs' look-ups, kept between polls (the scan's thread only).
    mutable StartupFolderPaths paths_;
};

}  // namespace pellaro
