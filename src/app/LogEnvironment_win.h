// The log's view of the system: local clock, the user's time separator,
// atomic file writes in the program's text encoding, reading any encoding
// it writes, the shell.
#pragma once

#include "app/U_Log.h"

namespace pellaro {

class WinLogEnvironment : public LogEnvironment {
public:
    LocalTime Now() const override;
    std::string TimeSeparator() const override;
    bool WriteTextFile(const std::string& path, const std::string& text) override;
    EarlierLog ReadEarlierLog(const std::string& path, size_t maxBytes) override;
    bool KeepAside(const std::string& path, const std::string& asidePath) override;
    void OpenWithShell(const std::string& path) override;
};

}  // namespace pellaro
