// The update check: identifies the running program, asks the maker's
// server for the newest version, and tells the caller what it found.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/U_Log.h"
#include "update/HttpGet_win.h"

namespace pellaro {

class TRivuRida {
public:
    using DoneHandler = std::function<void(TRivuRida&)>;

    TRivuRida(TKLog* log, std::string title);
    ~TRivuRida();
    TRivuRida(const TRivuRida&) = delete;
    TRivuRida& operator=(const TRivuRida&) = delete;

    // Starts one check of the program file; returns at once. `onDone` runs
    // on this thread when the reply has been evaluated.
    void CheckForUpdate(const std::string& exePath, DoneHandler onDone);

    bool Busy = false;
    bool NewVersionAvailable = false;
    bool ServerReplied = false;

    // Where the query goes (tests use a loopback server), and its limits.
    std::string BaseAddress;
    HttpRequestSettings Settings;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RequestDone(const HttpOutcome& outcome);

    TKLog* log_;
    std::string title_;
    DoneHandler onDone_;
    uint32_t ownVH_ = 0;
    uint32_t ownVL_ = 0;
    DWORD startTick_ = 0;
    HWND window_ = nullptr;  // receives the request's outcome
};

}  // namespace pellaro
