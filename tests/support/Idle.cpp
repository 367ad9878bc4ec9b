// pellaro_idle: a windowless GUI process that waits until it is killed.
// While one GUI process lives, Wine keeps its desktop process running; the
// tests then start in a fraction of the time, and no short-lived desktop
// process holds the test runner's output pipe after a test has ended.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    HWND window = CreateWindowExW(0, L"STATIC", L"pellaro_idle", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
    MSG message;
    while (window && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
