// The update check: identifies the running program, asks the maker's
// server for the newest version, and tells the caller what it found.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/U_Log.h"
#include "ui/GuardedWindow_win.h"
#include "update/HttpGet_win.h"

namespace pellaro {

class TRivuRida : private GuardedWindow {
public:
    using DoneHandler = std::function<void(TRivuRida&)>;

    TRivuRida(TKLog* log, std::string title);
    ~TRivuRida() override;

    // Starts one check of the program file; returns at once. `onDone` runs
    // on this thread once the check has ended, whichever way: a reply, a
    // failure, the deadline. It may destroy the engine.
    void CheckForUpdate(const std::string& exePath, DoneHandler onDone);

    bool Busy = false;
    bool NewVersionAvailable = false;
    bool ServerReplied = false;

    // Where the query goes (tests use a loopback server), and its limits;
    // `Settings.timeoutMs` bounds each step and the whole check.
    std::string BaseAddress;
    HttpRequestSettings Settings;

private:
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void RequestDone(const HttpOutcome& outcome);
    void DeadlinePassed();
    // Idle again, then the caller's handler (last: it may destroy us).
    void EndCheck();

    TKLog* log_;
    std::string title_;
    DoneHandler onDone_;
    uint32_t ownVH_ = 0;
    uint32_t ownVL_ = 0;
    DWORD startTick_ = 0;
    std::shared_ptr<HttpRequest> request_;
    std::string address_;  // of the request under way
    // Tells this check's outcome from a late one of an earlier check.
    WPARAM checkNumber_ = 0;
};

}  // namespace pellaro
