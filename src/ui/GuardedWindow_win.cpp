#include "ui/GuardedWindow_win.h"

#include "ui/ErrorReport_win.h"

namespace pellaro {

namespace {

// A property, not the user data: message boxes and other windows of the
// thread keep their own data there, and the nested-loop clean-up looks at
// every dialog of the thread.
constexpr wchar_t kBinding[] = L"Pellaro.GuardedWindow";

}  // namespace

GuardedWindow* GuardedWindow::FromHandle(HWND window) {
    return window ? static_cast<GuardedWindow*>(GetPropW(window, kBinding)) : nullptr;
}

GuardedWindow::~GuardedWindow() { Unbind(); }

void GuardedWindow::Bind(HWND window) {
    window_ = window;
    SetPropW(window, kBinding, this);
}

void GuardedWindow::Unbind() {
    if (window_ && IsWindow(window_)) RemovePropW(window_, kBinding);
    window_ = nullptr;
}

// OnUnwound runs at depth 0, so that the work it starts is not "inside
// something else"; the flag keeps the ends of that work's own messages and
// scopes from starting it again.
void GuardedWindow::Leave() {
    if (--depth_ > 0 || unwinding_) return;
    unwinding_ = true;
    GuardedCall(
        window_,
        [&] {
            OnUnwound();
            return 0;
        },
        0);
    unwinding_ = false;
}

std::optional<LRESULT> GuardedWindow::Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            bool isDialog) {
    GuardedWindow* self = FromHandle(window);
    if (!self) return std::nullopt;
    ++self->depth_;
    std::optional<LRESULT> result = GuardedCall(
        window,
        [&]() -> std::optional<LRESULT> {
            std::optional<LRESULT> handled = self->OnMessage(message, wParam, lParam);
            if (!handled && !isDialog) handled = DefWindowProcW(window, message, wParam, lParam);
            return handled;
        },
        std::optional<LRESULT>(0));
    if (message == WM_NCDESTROY) {
        self->Unbind();
        self->Leave();
    } else if (FromHandle(window) == self) {
        // A window destroyed during its message may have taken its object
        // with it (the update engine destroyed by its own completion): only
        // a window still bound to the same object goes on.
        self->Leave();
    }
    return result;
}

LRESULT CALLBACK GuardedWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        static_cast<GuardedWindow*>(create->lpCreateParams)->Bind(window);
    }
    const std::optional<LRESULT> result = Route(window, message, wParam, lParam, false);
    return result ? *result : DefWindowProcW(window, message, wParam, lParam);
}

INT_PTR CALLBACK GuardedWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_INITDIALOG) reinterpret_cast<GuardedWindow*>(lParam)->Bind(window);
    const std::optional<LRESULT> result = Route(window, message, wParam, lParam, true);
    if (!result) return FALSE;
    if (message == WM_INITDIALOG) return *result;  // TRUE: the system sets the focus
    SetWindowLongPtrW(window, DWLP_MSGRESULT, *result);
    return TRUE;
}

}  // namespace pellaro
