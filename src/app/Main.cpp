// Program entry: one instance per program file, the main window, the
// message loop.
#include <windows.h>

#include <utility>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/Report_win.h"
#include "app/SingleInstance_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_MainDlg.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/WideText.h"

namespace {

std::vector<std::string> CommandLineArguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; arguments && i < count; ++i) result.push_back(pellaro::Narrow(arguments[i]));
    LocalFree(arguments);
    return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace pellaro;
    const std::string programPath = ProgramPath();

    const std::vector<std::string> arguments = CommandLineArguments();
    // A report for a script: no window, and no need to ask a running copy.
    if (!arguments.empty() && SameTextAscii(arguments.front(), kReportArgument)) {
        return RunReport(programPath, arguments.size() > 1 ? arguments[1] : "");
    }

    // A second start only brings the first one up: it touches nothing else.
    const bool restarted = !arguments.empty() && arguments.front() == kRestartedArgument;
    InstanceGuard instanceGuard(programPath, restarted);
    if (!instanceGuard.IsFirst()) {
        instanceGuard.HandOver(GetCommandLineW());
        return 0;
    }

    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls,
                                     ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    MainDlgOptions options{programPath, arguments, instanceGuard.WindowClassName()};
    // For the notification benchmark only: the poll alone, to compare with.
    options.changeNotifications =
        GetEnvironmentVariableW(L"PELLARO_BENCH_POLL_ONLY", nullptr, 0) == 0;
    TMainDlg mainDlg(std::move(options));
    if (!mainDlg.Create(instance)) return 1;

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (mainDlg.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
