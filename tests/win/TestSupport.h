// Helpers of the in-process Windows tests: scratch folders in the prefix's
// drive C (never its Desktop or Documents, which lead into the home
// folder), and the path of the built Pellaro.exe.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../e2e/PellaroExe.h"
#include "app/LogEnvironment_win.h"
#include "app/U_Log.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"

namespace pellaro::test {

// A fresh, empty folder C:\pellaro-tests\<name>, removed with its content.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) : path_("C:\\pellaro-tests\\" + name) {
        CreateDirectoryW(L"C:\\pellaro-tests", nullptr);
        DeleteFolderFiles(path_, "*");
        CreateDirectoryW(Widen(path_).c_str(), nullptr);
    }
    ~ScratchFolder() { DeleteFolderFiles(path_, "*"); }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name, const std::string& content = "x") const {
        const std::string path = path_ + "\\" + name;
        WriteFileAtomically(path, content);
        return path;
    }
    std::string Folder(const std::string& name) const {
        const std::string path = path_ + "\\" + name;
        CreateDirectoryW(Widen(path).c_str(), nullptr);
        return path;
    }

private:
    std::string path_;
};

// A real log, kept in memory for the test to read; its file lands in the
// scratch area.
class CapturingLog {
public:
    // With `debug`, Verbose lines are kept too.
    explicit CapturingLog(bool debug = false)
        : log_("C:\\pellaro-tests\\capture.log", debug, 10000, environment_) {}
    TKLog* get() { return &log_; }

private:
    WinLogEnvironment environment_;
    TKLog log_;
};

// The first `count` of the "|"-ended texts a dialog showed (name, command
// and location of a warning), without what follows them.
inline std::wstring FirstTexts(const std::wstring& seen, int count) {
    size_t end = 0;
    for (int i = 0; i < count && end != std::wstring::npos; ++i) {
        end = seen.find(L'|', end);
        if (end != std::wstring::npos) ++end;
    }
    return end == std::wstring::npos ? seen : seen.substr(0, end);
}

// A visible window of this process with exactly this caption, or null.
inline HWND FindOwnWindow(const std::wstring& caption) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, nullptr, caption.c_str())) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

// The same, once it shows (null after `timeoutMs`); for a second thread,
// or a loop of this one.
inline HWND WaitForOwnWindow(const std::wstring& caption, DWORD timeoutMs = 10000) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    HWND found = nullptr;
    while (!(found = FindOwnWindow(caption)) && GetTickCount64() < end) Sleep(20);
    return found;
}

// Answers the dialogs with a given caption that this process shows, from a
// second thread: each one gets the command (a button's id), or WM_CLOSE
// (the close box) when the command is 0. Counts them, and the most that
// were open at the same time.
class DialogAnswerer {
public:
    DialogAnswerer(std::wstring caption, int command)
        : caption_(std::move(caption)), command_(command), thread_([this] { Run(); }) {}
    ~DialogAnswerer() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    int Answered() const { return answered_; }
    int MostAtOnce() const { return mostAtOnce_; }
    // What the answered dialogs showed in their edit boxes and filled-in
    // texts, in order; read after Stop().
    const std::vector<std::wstring>& Seen() const { return seen_; }
    // What the dialog of this number showed, while the answerer still runs.
    std::wstring SeenSoFar(size_t index) const {
        std::lock_guard<std::mutex> lock(seenMutex_);
        return index < seen_.size() ? seen_[index] : std::wstring();
    }

private:
    std::vector<HWND> OpenDialogs() const {
        std::vector<HWND> found;
        HWND window = nullptr;
        while ((window = FindWindowExW(nullptr, window, nullptr, caption_.c_str())) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(window))
                found.push_back(window);
        }
        return found;
    }
    void Run() {
        while (!stop_) {
            const std::vector<HWND> open = OpenDialogs();
            mostAtOnce_ = std::max<int>(mostAtOnce_, static_cast<int>(open.size()));
            for (HWND dialog : open) {
                if (GetPropW(dialog, L"PellaroTestAnswered")) continue;
                SetPropW(dialog, L"PellaroTestAnswered", reinterpret_cast<HANDLE>(1));
                Sleep(50);  // let the dialog finish its set-up
                std::wstring texts;
                for (HWND child = GetWindow(dialog, GW_CHILD); child;
                     child = GetWindow(child, GW_HWNDNEXT)) {
                    wchar_t cls[32] = {}, text[512] = {};
                    GetClassNameW(child, cls, 32);
                    GetWindowTextW(child, text, 512);
                    // Edit boxes, and the texts a dialog fills in (a label
                    // has no id of its own).
                    const bool filledIn = _wcsicmp(cls, L"Static") == 0 && text[0] != 0 &&
                                          (GetDlgCtrlID(child) & 0xFFFF) != 0xFFFF;
                    if (_wcsicmp(cls, L"Edit") != 0 && !filledIn) continue;
                    texts += std::wstring(text) + L"|";
                }
                {
                    std::lock_guard<std::mutex> lock(seenMutex_);
                    seen_.push_back(texts);
                }
                ++answered_;
                if (command_) {
                    PostMessageW(dialog, WM_COMMAND, command_, 0);
                } else {
                    PostMessageW(dialog, WM_CLOSE, 0, 0);
                }
            }
            Sleep(20);
        }
    }

    std::wstring caption_;
    int command_;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::atomic<int> mostAtOnce_{0};
    std::vector<std::wstring> seen_;
    mutable std::mutex seenMutex_;
    std::thread thread_;
};

// Writes a shortcut file with the shell's own link object.
inline bool CreateShortcut(const std::string& lnkPath, const std::string& target,
                           const std::string& arguments) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        return false;
    }
    link->SetPath(Widen(target).c_str());
    link->SetArguments(Widen(arguments).c_str());
    IPersistFile* file = nullptr;
    bool saved = false;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        saved = SUCCEEDED(file->Save(Widen(lnkPath).c_str(), TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

}  // namespace pellaro::test
