// The floor of the idle benchmark: a window that does nothing but run a
// 2000 ms timer, with the system libraries Pellaro.exe loads.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <winhttp.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    DWORD handle = 0;
    GetFileVersionInfoSizeW(folder, &handle);
    WinHttpCheckPlatform();
    HWND window = CreateWindowExW(0, WC_LISTVIEWW, L"pellaro_idle_window", WS_OVERLAPPEDWINDOW, 0,
                                  0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    SetTimer(window, 1, 2000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    OleUninitialize();
    return 0;
}
