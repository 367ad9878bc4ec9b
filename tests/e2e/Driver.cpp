/*
 * Drives another process's windows for the end-to-end tests. It launches programs with their
 * standard handles on NUL, finds top windows by caption prefix and optionally by process id, and
 * posts clicks, commands and close messages. Reading list-view cells and status-bar text, and
 * setting list selection, go through RemoteBuffer, memory allocated inside the target process,
 * because those messages carry pointers that must be valid there. Waits rest on WaitUntil with
 * millisecond timeouts, and StartThroughFirstScan, AnswerWarning and Stop bundle the start, answer
 * and close steps the tests repeat.
 */
#include "Driver.h"

#include <commctrl.h>

#include "win32/WideText.h"

namespace pellaro::driver {

namespace {

// Quotes only what needs it: installers look for their switches unquoted.
std::wstring QuoteArgument(const std::string& argument) {
    // An empty argument still gets quotes so it counts as one argument; e.g. /S stays bare, while
    // a path with a space is wrapped in quotes.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
        return Widen(argument);
    }
    return L"\"" + Widen(argument) + L"\"";
}

// Passed through EnumWindows as its LPARAM; found stays null unless a window matches.
struct WindowSearch {
    std::wstring prefix;
    DWORD processId;
    HWND found;
};

// A processId of 0 matches windows of any process. Captions are read up to 511 characters, and
// returning FALSE stops the enumeration at the first match, so among several matches the
// enumeration order decides.
BOOL CALLBACK MatchTopWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    if (search->processId) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != search->processId) return TRUE;
    }
    wchar_t caption[512] = {};
    GetWindowTextW(window, caption, 512);
    if (std::wstring_view(caption).starts_with(search->prefix)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A buffer inside another process, for messages that return text.
class RemoteBuffer {
public:
    // If OpenProcess or VirtualAllocEx fails, Address stays null and Write and Read return false;
    // callers check Address before use.
    RemoteBuffer(HWND window, size_t size) : size_(size) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                                   processId));
        if (process_) {
            address_ = VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                      PAGE_READWRITE);
        }
    }
    ~RemoteBuffer() {
        // Size 0 with MEM_RELEASE frees the whole allocation made in the constructor.
        if (address_) VirtualFreeEx(process_.get(), address_, 0, MEM_RELEASE);
    }
    void* Address() const { return address_; }
    bool Write(const void* data, size_t size, size_t offset = 0) const {
        return address_ && WriteProcessMemory(process_.get(), static_cast<char*>(address_) + offset,
                                              data, size, nullptr);
    }
    bool Read(void* data, size_t size, size_t offset = 0) const {
        return address_ && ReadProcessMemory(process_.get(), static_cast<char*>(address_) + offset,
                                             data, size, nullptr);
    }

private:
    KernelHandle process_;
    void* address_ = nullptr;
    size_t size_;
};

}  // namespace

// A process still running when its Process goes away is terminated with code 1, and given up to 5
// s to end, so a failed test leaves no program behind.
Process::~Process() {
    if (handle && WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(handle.get(), 1);
        WaitForSingleObject(handle.get(), 5000);
    }
}

Process Launch(const std::string& exePath, const std::vector<std::string>& arguments) {
    std::wstring commandLine = QuoteArgument(exePath);
    for (const std::string& argument : arguments) commandLine += L" " + QuoteArgument(argument);
    // The NUL handle must be inheritable, and CreateProcessW must be called with inheritance on,
    // for the child to receive it as stdin, stdout and stderr.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    FileHandle nowhere(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                   0, nullptr));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere.get();
    PROCESS_INFORMATION info = {};
    Process process;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &info)) {
        // Only the process handle is kept; the thread handle is closed at once.
        CloseHandle(info.hThread);
        process.handle.reset(info.hProcess);
        process.id = info.dwProcessId;
    }
    return process;
}

// STILL_ACTIVE stands for a missing handle, a timeout or a failed wait alike, so callers that
// expect 0 see a failure in each case.
DWORD WaitForExit(const Process& process, DWORD timeoutMs) {
    if (!process.handle) return STILL_ACTIVE;
    if (WaitForSingleObject(process.handle.get(), timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.handle.get(), &code);
    return code;
}

HWND FindTopWindow(const std::string& captionPrefix, DWORD processId) {
    WindowSearch search{Widen(captionPrefix), processId, nullptr};
    EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForTopWindow(const std::string& captionPrefix, DWORD timeoutMs, DWORD processId) {
    HWND found = nullptr;
    // The assignment inside the predicate keeps the window found on the poll that succeeded.
    WaitUntil([&] { return (found = FindTopWindow(captionPrefix, processId)) != nullptr; },
              timeoutMs);
    return found;
}

std::string WindowText(HWND window) {
    // Asks for the length first and allocates one extra character for the terminator, then trims
    // at the first null.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcsnlen(text.c_str(), text.size()));
    return Narrow(text);
}

HWND FindChildByText(HWND parent, const std::string& className, const std::string& text) {
    return FindWindowExW(parent, nullptr, Widen(className).c_str(), Widen(text).c_str());
}

HWND FindChildByClass(HWND parent, const std::string& className) {
    return FindWindowExW(parent, nullptr, Widen(className).c_str(), nullptr);
}

HWND WaitForChildByClass(HWND parent, const std::string& className, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindChildByClass(parent, className)) != nullptr; }, timeoutMs);
    return found;
}

// Posts BM_CLICK rather than sending it, so the call returns at once even when the click opens a
// modal loop; true only means the button was found.
bool ClickButton(HWND parent, const std::string& caption) {
    HWND button = FindChildByText(parent, "Button", caption);
    if (!button) return false;
    PostMessageW(button, BM_CLICK, 0, 0);
    return true;
}

void InvokeCommand(HWND window, int commandId) {
    // Posted with notification code 0 and no control handle, the form of a menu command.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
}

int ListViewRowCount(HWND listView) {
    return static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
}

// Each cell is read through its own remote buffer; the first exact match wins.
int ListViewFindRow(HWND listView, int column, const std::string& text) {
    for (int row = 0; row < ListViewRowCount(listView); ++row) {
        if (ListViewCellText(listView, row, column) == text) return row;
    }
    return -1;
}

// Two LVM_SETITEMSTATE calls: index -1 clears selection on every item, then the chosen row gets
// LVIS_SELECTED, leaving exactly that row selected.
void SelectListViewRow(HWND listView, int row) {
    RemoteBuffer remote(listView, sizeof(LVITEMW));
    if (!remote.Address()) return;
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    remote.Write(&item, sizeof item);
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(remote.Address()));
    item.state = LVIS_SELECTED;
    remote.Write(&item, sizeof item);
    SendMessageW(listView, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.Address()));
}

// The LVITEMW and its text buffer share one remote allocation, the text right after the struct, so
// pszText points into the target process. Up to 2048 characters are read back and cut at the first
// null.
std::string ListViewCellText(HWND listView, int row, int column) {
    constexpr int kChars = 2048;
    RemoteBuffer remote(listView, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
    if (!remote.Address()) return {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.cchTextMax = kChars;
    item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote.Address()) + sizeof item);
    remote.Write(&item, sizeof item);
    SendMessageW(listView, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.Address()));
    std::wstring text(kChars, L'\0');
    remote.Read(text.data(), kChars * sizeof(wchar_t), sizeof item);
    text.resize(wcsnlen(text.c_str(), text.size()));
    return Narrow(text);
}

std::string StatusBarText(HWND statusBar, int part) {
    constexpr int kChars = 512;
    RemoteBuffer remote(statusBar, kChars * sizeof(wchar_t));
    if (!remote.Address()) return {};
    // SB_GETTEXTW writes the part's text straight into the remote buffer, which is then read back
    // and cut at the first null.
    SendMessageW(statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(remote.Address()));
    std::wstring text(kChars, L'\0');
    remote.Read(text.data(), kChars * sizeof(wchar_t));
    text.resize(wcsnlen(text.c_str(), text.size()));
    return Narrow(text);
}

// One deadline covers both waits, e.g. with 30000 ms and the window found after 4000 ms, the
// status-bar wait gets the remaining 26000 ms; non-empty text in part 0 counts as the first scan
// being done.
HWND WaitForFirstScan(DWORD processId, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    HWND window = WaitForTopWindow("Pellaro v", timeoutMs, processId);
    HWND status = window ? FindChildByClass(window, "msctls_statusbar32") : nullptr;
    if (!status) return nullptr;
    const ULONGLONG now = GetTickCount64();
    // left is clamped to 0 once the deadline has passed, so WaitUntil gets no negative
    // wrap-around.
    const DWORD left = now < end ? static_cast<DWORD>(end - now) : 0;
    return WaitUntil([&] { return !StatusBarText(status, 0).empty(); }, left) ? window : nullptr;
}

// Returns the warning's three Edit fields, or an empty vector if they never appear within 10 s.
// The fields are re-read on each poll, because the dialog can be found before they are filled.
std::vector<std::string> AnswerWarning(const Running& running, const char* button) {
    HWND warning = nullptr;
    std::vector<std::string> fields;
    // Visible, and its fields filled: the dialog has finished its set-up.
    WaitUntil(
        [&] {
            warning = FindTopWindow("New entry detected !", running.process.id);
            fields.clear();
            if (!warning || !IsWindowVisible(warning)) return false;
            for (HWND child = GetWindow(warning, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t cls[16] = {};
                GetClassNameW(child, cls, 16);
                if (_wcsicmp(cls, L"Edit") == 0) fields.push_back(WindowText(child));
            }
            // Complete when exactly three Edit children exist and the third, the tag in the tests,
            // has text.
            return fields.size() == 3 && !fields[2].empty();
        },
        10000);
    if (!warning || fields.size() != 3) return {};
    ClickButton(warning, button);
    // Waits up to 5 s for the warning to go away; the result is not checked, and the fields are
    // returned either way.
    WaitUntil([&] { return !FindTopWindow("New entry detected !", running.process.id); }, 5000);
    return fields;
}

Running StartThroughFirstScan(const std::string& exePath) {
    Running running{Launch(exePath, {}), nullptr};
    running.window = WaitForFirstScan(running.process.id);
    return running;
}

DWORD Stop(Running& running) {
    // WM_CLOSE is skipped when no window was found; the wait still reports the exit code or
    // STILL_ACTIVE.
    if (running.window) PostMessageW(running.window, WM_CLOSE, 0, 0);
    return WaitForExit(running.process, 20000);
}

}  // namespace pellaro::driver
