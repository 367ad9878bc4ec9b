#include "update/U_Rivu_Rida.h"

#include <exception>

#include "update/U_HTTP_Custo_win.h"
#include "update/U_RivuFct_win.h"
#include "update/U_Version.h"
#include "update/UpdateQuery.h"
#include "win32/AppMessages.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

constexpr UINT_PTR kDeadlineTimer = 1;
constexpr wchar_t kWindowClass[] = L"Pellaro.UpdateEngine";

}  // namespace

TRivuRida::TRivuRida(TKLog* log, std::string title)
    : BaseAddress(kUpdateCheckAddress), log_(log), title_(std::move(title)) {
    Settings.maxBodyBytes = kMaxReplyBytes;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when already registered
    CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                    GetModuleHandleW(nullptr), static_cast<GuardedWindow*>(this));
}

// A request still under way is cancelled; an outcome it posted before is
// dropped by the system with the window.
TRivuRida::~TRivuRida() {
    onDone_ = nullptr;
    if (request_) request_->Cancel();
    if (HWND window = Handle()) DestroyWindow(window);
}

std::optional<LRESULT> TRivuRida::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kHttpOutcomeMessage: {
            const std::unique_ptr<HttpOutcome> outcome(reinterpret_cast<HttpOutcome*>(lParam));
            if (Busy && wParam == checkNumber_) RequestDone(*outcome);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kDeadlineTimer) DeadlinePassed();
            return 0;
        default: return std::nullopt;
    }
}

void TRivuRida::CheckForUpdate(const std::string& exePath, DoneHandler onDone) {
    Busy = true;
    NewVersionAvailable = false;
    ServerReplied = false;
    ++checkNumber_;
    LogAdd(log_, title_ + " Update self check : Initialization", kLogInfo);
    onDone_ = std::move(onDone);

    std::string address;
    try {
        const TDisplayedFileInfo info = GetDisplayedFileInfo(exePath);
        const TRivuVersion own =
            TRivuVersion::CreateFromText(GetProductVersion(exePath, info.Product, info.Company));
        ownVH_ = own.VH();
        ownVL_ = own.VL();
        // The server's contract: the names as bytes of the system code page.
        address = UpdateQueryAddress(BaseAddress, ToAnsiBytes(info.Product),
                                     ToAnsiBytes(info.Company), ownVH_, ownVL_);
    } catch (const std::exception& error) {
        LogAdd(log_, title_ + " Update self check : " + error.what(), kLogError);
        EndCheck();
        return;
    }
    const std::string fixed = FixUrlScheme(address, IsSslAvailable());
    if (fixed != address) LogAdd(log_, "RivuRida : No SSL / Back to HTTP", kLogVerbose);
    startTick_ = GetTickCount();
    address_ = fixed;
    if (Handle())
        request_ = StartHttpGet(fixed, Settings, Handle(), kHttpOutcomeMessage, checkNumber_);
    if (!request_) {
        // Not started: the check ends as a failed one, without a word.
        EndCheck();
        return;
    }
    // WinHTTP bounds each step; a server that drips its reply would pass
    // them all. The whole check has this one deadline.
    SetTimer(Handle(), kDeadlineTimer, Settings.timeoutMs, nullptr);
}

void TRivuRida::RequestDone(const HttpOutcome& outcome) {
    // No secure channel (a system or a server without a protocol in
    // common): the same query once more over plain HTTP, within the same
    // deadline.
    const std::string plain = FixUrlScheme(address_, false);
    if (IsSecureChannelFailure(outcome.error) && plain != address_) {
        LogAdd(log_, "RivuRida : No SSL / Back to HTTP", kLogVerbose);
        address_ = plain;
        request_ = StartHttpGet(plain, Settings, Handle(), kHttpOutcomeMessage, checkNumber_);
        if (request_) return;
    }
    if (outcome.error != 0) {
        LogAdd(log_,
               title_ + " Update self check : Server error (" + std::to_string(outcome.error) + ")",
               kLogError);
    } else {
        const TRivuVersion server = TRivuVersion::CreateFromText(outcome.body);
        const auto elapsed = static_cast<int32_t>(GetTickCount() - startTick_);
        LogAdd(log_,
               title_ + " Update self check : Server replied " + server.AsText() + " in " +
                   std::to_string(elapsed) + "ms",
               kLogInfo);
        const bool answer = server.IsVersion();
        if (!answer) {
            LogAdd(log_,
                   title_ + " Update self check : Server error (0 Cause : " + outcome.reason + ")",
                   kLogVerbose);
        }
        ServerReplied = answer;
        NewVersionAvailable = answer && server.IsNewerThanHL(ownVH_, ownVL_);
    }
    EndCheck();
}

void TRivuRida::DeadlinePassed() {
    if (!Busy) return;
    LogAdd(log_,
           title_ + " Update self check : Server error (" + std::to_string(ERROR_WINHTTP_TIMEOUT) +
               ")",
           kLogError);
    EndCheck();
}

void TRivuRida::EndCheck() {
    if (Handle()) KillTimer(Handle(), kDeadlineTimer);
    if (request_) {
        request_->Cancel();
        request_.reset();
    }
    Busy = false;
    // Taken out first: the handler may destroy this engine, and with it
    // the member it would be running from.
    const DoneHandler done = std::move(onDone_);
    onDone_ = nullptr;
    if (done) done(*this);
}

}  // namespace pellaro
