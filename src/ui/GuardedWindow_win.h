// The base of every window of ours: the main window, the update engine's
// message-only window and the modal dialogs. It binds the object to its
// window on creation, routes each message to OnMessage, turns every
// exception into the general error report, and unbinds on destruction.
//
// It also counts how deep the object is in its own messages (and in Busy
// scopes): OnUnwound runs when the count is back to 0, that is when nothing
// of this window is on the stack any more. Work that must not run inside a
// nested message loop waits for it.
#pragma once

#include <windows.h>

#include <optional>

namespace pellaro {

class GuardedWindow {
public:
    GuardedWindow(const GuardedWindow&) = delete;
    GuardedWindow& operator=(const GuardedWindow&) = delete;

    HWND Handle() const { return window_; }
    // The object bound to a window of ours, or null.
    static GuardedWindow* FromHandle(HWND window);

protected:
    GuardedWindow() = default;
    // Unbinds a window that still exists; a derived class that must see its
    // window's last messages destroys the window itself first.
    virtual ~GuardedWindow();

    // One message; no value means the default processing.
    virtual std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The stack has unwound: the outermost message or Busy scope ended.
    virtual void OnUnwound() {}

    // Messages and Busy scopes of this object now on the stack.
    int Depth() const { return depth_; }
    // Counts as a message on the stack: for work that starts outside one
    // (a test calling a command directly).
    class Busy {
    public:
        explicit Busy(GuardedWindow& owner) : owner_(owner) { ++owner_.depth_; }
        ~Busy() { owner_.Leave(); }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        GuardedWindow& owner_;
    };

    // For window classes: CreateWindowEx with this object as its parameter.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // For dialog templates: DialogBoxParam with this object as its parameter.
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Bind(HWND window);
    void Unbind();
    void Leave();
    // The message under the guard; DefWindowProc too for a window, so that
    // the modal loops it runs (moving, sizing) count as on the stack.
    static std::optional<LRESULT> Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        bool isDialog);

    HWND window_ = nullptr;
    int depth_ = 0;
    bool unwinding_ = false;
};

}  // namespace pellaro
