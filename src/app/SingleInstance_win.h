// One instance per program file and logon session. The first instance owns
// a named mutex and a window class, both named after a hash of its
// case-folded path; a second start finds that window, hands its command
// line over with WM_COPYDATA, and ends.
#pragma once

#include <windows.h>

#include <string>

#include "win32/Handles.h"

namespace pellaro {

// The WM_COPYDATA tag of a handed-over command line.
inline constexpr ULONG_PTR kCommandLineCopyData = 0x50656C31;  // "Pel1"
// The argument of an instance started again as administrator: it waits for
// the one that started it to end.
inline constexpr char kRestartedArgument[] = "/restarted";

std::wstring InstanceNameFor(const std::string& programPath);

class InstanceGuard {
public:
    // `waitForPrevious`: a first instance that is ending (a restart) is
    // waited for, up to ten seconds, before this one counts as second.
    explicit InstanceGuard(const std::string& programPath, bool waitForPrevious = false);
    bool IsFirst() const { return first_; }
    // Class name of the main window: the second instance finds it by it.
    const std::wstring& WindowClassName() const { return className_; }
    // In a second instance: brings the first window up and hands the command
    // line over. False when the first window could not be reached.
    bool HandOver(const std::wstring& commandLine) const;

private:
    KernelHandle mutex_;
    bool first_ = false;
    std::wstring className_;
};

}  // namespace pellaro
