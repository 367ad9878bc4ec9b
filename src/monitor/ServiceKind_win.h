// Services and drivers that start by themselves (boot, system, automatic,
// delayed too), read from their keys under the Services key of
// HKLM\SYSTEM\CurrentControlSet. Removing one disables it through the
// service manager; the journal keeps the start type it had, and restoring
// puts it back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "monitor/EntryKind_win.h"
#include "monitor/LocationKey_win.h"
#include "win32/Handles.h"

namespace pellaro {

// "Run now" of a service: the service manager starts it, as Windows does;
// its image path run as a plain program would be something else. False,
// logged, when it cannot.
bool StartServiceNow(const std::string& name, TKLog* log);

class ServiceKind : public EntryKind {
public:
    // `settledBefore` gives the `settledBefore` of the services' signs
    // (tests take every time as settled).
    explicit ServiceKind(std::function<uint64_t()> settledBefore = SettledBefore)
        : settledBefore_(std::move(settledBefore)) {}
    void Read(const StartupLocation& location, bool wow64, TKLog* log, RecurringProblems* problems,
              std::vector<std::string>& lines) const override;
    WatchTarget Watch(const StartupLocation& location, bool wow64) const override;
    void ForgetKept() const override { stale_ = true; }
    RemovalResult Remove(const StartupLocation& location, const TSuEntry& entry,
                         RemovalRecord record, const JournalFile& journal, TKLog* log,
                         bool wow64) const override;
    RestoreResult Restore(const StartupLocation& location, const RemovalRecord& record,
                          const JournalFile& journal, TKLog* log,
                          const AllowOverwrite& allowOverwrite) const override;

private:
    bool OpenAndArm(const StartupLocation& location, bool wow64) const;
    void ReadInFull(const StartupLocation& location, bool wow64,
                    std::optional<std::string> sign) const;
    void SignAsRead() const;

    std::function<uint64_t()> settledBefore_;
    // The lines of the last full read, kept until the key's own watch
    // signals a change below it.
    mutable std::vector<std::string> cached_;
    // The services among them that start by themselves, and the sign of
    // the keys the read came from (ServicesSign).
    mutable std::vector<std::wstring> started_;
    mutable std::optional<std::string> sign_;
    mutable uint64_t readAt_ = 0;   // GetTickCount64 at the last full read
    mutable uint64_t trustMs_ = 0;  // how long its sign may stand in for a read
    // GetTickCount64 when SignAsRead last asked for the sign; 0: never.
    mutable uint64_t signAskedAt_ = 0;
    mutable bool cacheWow64_ = false;
    mutable bool stale_ = true;  // its own change is not waited for
    mutable RegKey opened_;      // the Services key, watched while changes_ is set
    mutable KernelHandle changes_;
};

}  // namespace pellaro
