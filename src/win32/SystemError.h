// Win32 errors as one result with the system's own message text.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace pellaro {

std::string SystemErrorText(DWORD code);

// Raised where the program treats a failing system call as an error that
// ends the current action (it reaches the general error report).
class Win32Error : public std::runtime_error {
public:
    Win32Error(const std::string& what, DWORD code);
    DWORD code() const { return code_; }

private:
    DWORD code_;
};

}  // namespace pellaro
