// The Windows event log, source "Pellaro": written only where the source is
// registered (the installer registers it, with this program as its message
// file), so that a portable copy never fills the log with events that
// cannot be read, and never fails because of it.
#pragma once

#include <windows.h>

#include "app/Events.h"

namespace pellaro {

inline constexpr char kEventSourceKey[] =
    "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Pellaro";

class WinEventLog : public GuardEventSink {
public:
    WinEventLog();
    ~WinEventLog() override;
    WinEventLog(const WinEventLog&) = delete;
    WinEventLog& operator=(const WinEventLog&) = delete;

    bool Registered() const { return source_ != nullptr; }
    // Nothing happens when the source is not registered or the write fails.
    void Report(const EventRecord& record) override;

private:
    HANDLE source_ = nullptr;
};

}  // namespace pellaro
