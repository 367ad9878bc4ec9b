// Under Wine: the list editor's "Remove" on a 10,000-line list, through the
// real dialog and its list view, as the user clicks it: all rows, then
// every second row of a fresh list. Each figure is the time from the click
// to the button's return, the rows shown again included.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "lists/U_EditorDlg.h"
#include "resource.h"
#include "win32/OrdinalCompare.h"

using namespace pellaro;

namespace {

constexpr wchar_t kCaption[] = L"Bench List Editor";
constexpr int kLines = 10000;

HWND WaitForEditor() {
    for (int tries = 0; tries < 6000; ++tries) {
        if (HWND editor = FindWindowW(L"#32770", kCaption)) return editor;
        Sleep(10);
    }
    return nullptr;
}

// Opens the editor on `lines`, selects every `step`-th row, clicks "Remove"
// and closes; the click's milliseconds and the lines left.
double TimedRemove(const std::vector<std::string>& lines, int step, size_t& left) {
    OrdinalTextComparer comparer;
    EntryLineList list(comparer);
    list.Assign(lines);
    double milliseconds = -1;
    std::thread user([&] {
        HWND editor = WaitForEditor();
        if (!editor) return;
        HWND rows = GetDlgItem(editor, IDC_EDITOR_LST);
        const int count = ListView_GetItemCount(rows);
        for (int row = 0; row < count; row += step) {
            ListView_SetItemState(rows, row, LVIS_SELECTED, LVIS_SELECTED);
        }
        const auto start = std::chrono::steady_clock::now();
        SendMessageW(GetDlgItem(editor, IDC_EDITOR_REMOVE_BTN), BM_CLICK, 0, 0);
        milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
    });
    TEditorDlg editor;
    editor.Execute(GetModuleHandleW(nullptr), nullptr, "Bench List Editor", list);
    user.join();
    left = list.Count();
    return milliseconds;
}

}  // namespace

int wmain() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        const std::string number = std::to_string(i);
        lines.push_back("HKCU:Run\tEntry " + number + "\t\"C:\\Program Files\\Vendor " + number +
                        "\\app.exe\" -s");
    }
    size_t leftAll = 0;
    size_t leftHalf = 0;
    const double all = TimedRemove(lines, 1, leftAll);
    const double half = TimedRemove(lines, 2, leftHalf);
    std::printf(
        "list editor under Wine, %d lines: remove all %.0f ms (%zu left), "
        "remove every second %.0f ms (%zu left)\n",
        kLines, all, leftAll, half, leftHalf);
    return all < 0 || half < 0 ? 1 : 0;
}
