#include "update/U_Rivu_Rida.h"

#include "update/U_HTTP_Custo_win.h"
#include "update/U_RivuFct_win.h"
#include "update/U_Version.h"
#include "update/UpdateQuery.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

constexpr UINT kOutcomeMessage = WM_APP + 10;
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
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), this);
}

// A request still under way posts to a window that is gone: its outcome is
// dropped by the system with the message.
TRivuRida::~TRivuRida() {
    onDone_ = nullptr;
    if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK TRivuRida::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (message == kOutcomeMessage) {
        auto* outcome = reinterpret_cast<HttpOutcome*>(lParam);
        auto* self = reinterpret_cast<TRivuRida*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self) self->RequestDone(*outcome);
        delete outcome;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void TRivuRida::CheckForUpdate(const std::string& exePath, DoneHandler onDone) {
    Busy = true;
    NewVersionAvailable = false;
    ServerReplied = false;
    LogAdd(log_, title_ + " Update self check : Initialization", kLogInfo);
    onDone_ = std::move(onDone);

    const TDisplayedFileInfo info = GetDisplayedFileInfo(exePath);
    const TRivuVersion own =
        TRivuVersion::CreateFromText(GetProductVersion(exePath, info.Product, info.Company));
    ownVH_ = own.VH();
    ownVL_ = own.VL();
    // The server's contract: the names as bytes of the system code page.
    const std::string address = UpdateQueryAddress(BaseAddress, ToAnsiBytes(info.Product),
                                                   ToAnsiBytes(info.Company), ownVH_, ownVL_);
    const std::string fixed = FixUrlScheme(address, IsSslAvailable());
    if (fixed != address) LogAdd(log_, "RivuRida : No SSL / Back to HTTP", kLogVerbose);
    startTick_ = GetTickCount();
    if (!window_ || !StartHttpGet(fixed, Settings, window_, kOutcomeMessage)) {
        // Not started: the check ends as a failed one, without a word.
        Busy = false;
        if (onDone_) onDone_(*this);
    }
}

void TRivuRida::RequestDone(const HttpOutcome& outcome) {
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
    Busy = false;
    if (onDone_) onDone_(*this);
}

}  // namespace pellaro
