// The floor of the latency benchmark: the warning's own dialog template,
// from Pellaro.exe's resources, shown as soon as a value is added to the
// user's Run key (or a file to a folder), and nothing else: what Wine's
// notification and dialog cost alone. Its arguments: the path of
// Pellaro.exe, and the folder to watch instead of the Run key.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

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

DWORD FileCount(const wchar_t* folder) {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((std::wstring(folder) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    DWORD files = 0;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return files;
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
    const wchar_t* folder = count > 2 ? arguments[2] : nullptr;
    const auto entries = [&] { return folder ? FileCount(folder) : ValueCount(run); };
    const HANDLE changed =
        folder ? FindFirstChangeNotificationW(folder, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME)
               : CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (changed == INVALID_HANDLE_VALUE || !changed) return 2;
    DWORD known = entries();
    for (;;) {
        if (!folder) {
            RegNotifyChangeKeyValue(run, FALSE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                    changed, TRUE);
        }
        if (MsgWaitForMultipleObjects(1, &changed, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) {
            if (folder) FindNextChangeNotification(changed);
            if (entries() > known) {
                DialogBoxParamW(pellaro, MAKEINTRESOURCEW(IDD_WARNING), nullptr, Warning, 0);
            }
            known = entries();
            continue;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return 0;
            DispatchMessageW(&message);
        }
    }
}
