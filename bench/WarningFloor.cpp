// The floor of the latency benchmark: the warning's own dialog template,
// from Pellaro.exe's resources, shown as soon as a value is added to the
// user's Run key, and nothing else: what Wine's notification and dialog
// cost alone. Its argument is the path of Pellaro.exe.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "resource.h"

namespace {

INT_PTR CALLBACK Warning(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

DWORD ValueCount(HKEY key) {
    DWORD values = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    return values;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count < 2) return 2;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const HMODULE pellaro = LoadLibraryExW(arguments[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HKEY run = nullptr;
    if (!pellaro ||
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_NOTIFY | KEY_QUERY_VALUE, &run) != ERROR_SUCCESS) {
        return 2;
    }
    const HANDLE changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD known = ValueCount(run);
    for (;;) {
        RegNotifyChangeKeyValue(run, FALSE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                changed, TRUE);
        if (MsgWaitForMultipleObjects(1, &changed, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) {
            const DWORD now = ValueCount(run);
            if (now > known) {
                DialogBoxParamW(pellaro, MAKEINTRESOURCEW(IDD_WARNING), nullptr, Warning, 0);
            }
            known = ValueCount(run);
            continue;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return 0;
            DispatchMessageW(&message);
        }
    }
}
