// One asynchronous HTTP GET through WinHTTP. The outcome is posted to a
// window of the calling thread, so it is handled on the user-interface
// thread.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <memory>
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

// A request under way, shared by its caller and WinHTTP's callbacks.
class HttpRequest {
public:
    // Ends the request without an outcome: nothing is posted after this
    // returns (an outcome posted before it still arrives).
    void Cancel();

private:
    friend struct RequestContext;
    // Set once by whoever ends the request first: the outcome or Cancel.
    std::atomic<bool> finished_{false};
    HINTERNET handle_ = nullptr;
};

// The protocol versions the update check offers: TLS 1.0 to 1.2, asked for
// explicitly, since Windows 7's WinHTTP offers only 1.0 by default.
// MinGW's header lacks the flags.
inline constexpr DWORD kSecureProtocols = 0x80 | 0x200 | 0x800;  // TLS 1.0, 1.1, 1.2
// Whether this system's WinHTTP accepts TLS 1.2 among the protocols.
bool OffersTls12();
// A request error that says no secure channel could be made: no protocol
// or cipher in common. A certificate that fails its checks is not one:
// going on unencrypted then would hand the answer to whoever forged it.
bool IsSecureChannelFailure(DWORD error);

// Starts the GET; `window` receives `message` with `tag` in wParam and an
// HttpOutcome* in lParam, which the receiver deletes. Null when it cannot
// start (nothing will be posted then).
std::shared_ptr<HttpRequest> StartHttpGet(const std::string& address,
                                          const HttpRequestSettings& settings, HWND window,
                                          UINT message, WPARAM tag);

}  // namespace pellaro
