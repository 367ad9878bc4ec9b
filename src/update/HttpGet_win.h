// One asynchronous HTTP GET through WinHTTP. The outcome is posted to a
// window of the calling thread, so it is handled on the user-interface
// thread.
#pragma once

#include <windows.h>

#include <string>

namespace pellaro {

struct HttpOutcome {
    DWORD error = 0;     // 0, or the WinHTTP / system error that ended the request
    std::string reason;  // the reply's reason phrase
    std::string body;    // at most the bound given; empty when it was longer
    bool tooLong = false;
};

struct HttpRequestSettings {
    DWORD timeoutMs = 10000;
    DWORD maxRedirects = 5;
    size_t maxBodyBytes = 64;
};

// Starts the GET; `window` receives `message` with an HttpOutcome* in
// lParam, which the receiver deletes. False when it cannot start (nothing
// will be posted then).
bool StartHttpGet(const std::string& address, const HttpRequestSettings& settings, HWND window,
                  UINT message);

}  // namespace pellaro
