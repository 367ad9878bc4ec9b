// pellaro_idle: a windowless GUI process that waits until it is killed.
// While one GUI process lives, Wine keeps its desktop process running; the
// tests then start in a fraction of the time. The desktop process must be
// started by this process, whose output goes nowhere: started by a test, it
// would inherit the test runner's output pipe and hold it open. So the
// runner waits for the file named on the command line, which this process
// writes once its window, and with it the desktop process, exists.
#include <windows.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    HWND window = CreateWindowExW(0, L"STATIC", L"pellaro_idle", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (window && arguments && count > 1) {
        HANDLE ready = CreateFileW(arguments[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    }
    LocalFree(arguments);
    MSG message;
    while (window && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
