// pellaro_drive: the driver from the command line, for scripts.
//   pellaro_drive wait CAPTION_PREFIX [TIMEOUT_MS]   prints the window caption
//   pellaro_drive click CAPTION_PREFIX BUTTON_TEXT
//   pellaro_drive command CAPTION_PREFIX COMMAND_ID
//   pellaro_drive close CAPTION_PREFIX
//   pellaro_drive rows CAPTION_PREFIX                prints the list rows, TAB-separated
//   pellaro_drive rect CAPTION_PREFIX                prints "WIDTHxHEIGHT+X+Y" of the window
// Exit code 0 on success, 1 when the window or control was not found.
#include <cstdio>
#include <string>

#include "Driver.h"
#include "win32/WideText.h"

using namespace pellaro;
using namespace pellaro::driver;

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: pellaro_drive wait|click|command|close|rows|rect CAPTION_PREFIX ...\n",
                   stderr);
        return 2;
    }
    const std::string verb = Narrow(argv[1]);
    const std::string prefix = Narrow(argv[2]);
    const std::string extra = argc > 3 ? Narrow(argv[3]) : std::string();
    const DWORD timeout = verb == "wait" && !extra.empty() ? std::stoul(extra) : 10000;
    HWND window = WaitForTopWindow(prefix, timeout);
    if (!window) return 1;
    if (verb == "wait") {
        std::printf("%s\n", WindowText(window).c_str());
    } else if (verb == "click") {
        if (!ClickButton(window, extra)) return 1;
    } else if (verb == "command") {
        InvokeCommand(window, std::stoi(extra));
    } else if (verb == "close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else if (verb == "rect") {
        RECT rect;
        GetWindowRect(window, &rect);
        std::printf("%ldx%ld+%ld+%ld\n", rect.right - rect.left, rect.bottom - rect.top, rect.left,
                    rect.top);
    } else if (verb == "rows") {
        HWND list = FindChildByClass(window, "SysListView32");
        if (!list) return 1;
        for (int row = 0; row < ListViewRowCount(list); ++row) {
            std::printf("%s\t%s\t%s\n", ListViewCellText(list, row, 0).c_str(),
                        ListViewCellText(list, row, 1).c_str(),
                        ListViewCellText(list, row, 2).c_str());
        }
    } else {
        return 2;
    }
    return 0;
}
