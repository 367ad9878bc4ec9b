#include "monitor/SubtreeWatchProbe_win.h"

#include <windows.h>

#include <string>

#include "win32/Handles.h"

namespace pellaro {

namespace {

// Long enough for any system that reports at all: Wine's reports come
// within milliseconds, Windows' before the file's making returns.
constexpr DWORD kReportWaitMs = 500;

bool MakeFile(const std::wstring& path) {
    return static_cast<bool>(FileHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

bool ReportNames(const BYTE* buffer, DWORD bytes, const std::wstring& name) {
    for (DWORD offset = 0; offset + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
        const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + offset);
        if (std::wstring(record->FileName, record->FileNameLength / sizeof(wchar_t)) == name) {
            return true;
        }
        if (record->NextEntryOffset == 0) break;
        offset += record->NextEntryOffset;
    }
    return false;
}

// A file made in a subfolder, then one in the folder itself: the first
// report names the first file where subfolders are reported, and only the
// second where they are not, so no wait decides the answer.
bool SeesIntoSubfolder(const std::wstring& folder) {
    const FileHandle handle(CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    const KernelHandle reported(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!handle || !reported) return false;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = reported.get();
    alignas(DWORD) BYTE buffer[4096];
    if (!ReadDirectoryChangesW(handle.get(), buffer, sizeof buffer, TRUE,
                               FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped, nullptr)) {
        return false;
    }
    DWORD bytes = 0;
    if (MakeFile(folder + L"\\sub\\inner") && MakeFile(folder + L"\\outer") &&
        WaitForSingleObject(reported.get(), kReportWaitMs) == WAIT_OBJECT_0 &&
        GetOverlappedResult(handle.get(), &overlapped, &bytes, FALSE)) {
        return ReportNames(buffer, bytes, L"sub\\inner");
    }
    // The buffer is the system's until the cancelled watch completes.
    CancelIo(handle.get());
    GetOverlappedResult(handle.get(), &overlapped, &bytes, TRUE);
    return false;
}

// The root of the volume holding `path` ("C:\\", "\\\\server\\share\\"),
// in capitals; empty when it cannot be had.
std::wstring VolumeOf(const std::wstring& path) {
    wchar_t volume[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(path.c_str(), volume, MAX_PATH + 1)) return {};
    CharUpperW(volume);
    return volume;
}

struct Answer {
    bool seen = false;
    std::wstring volume;  // where it was asked
};

Answer Probe() {
    wchar_t temporary[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH) return {};
    const std::wstring folder = std::wstring(temporary) + L"Pellaro watch " +
                                std::to_wstring(GetCurrentProcessId()) + L"." +
                                std::to_wstring(GetTickCount());
    if (!CreateDirectoryW(folder.c_str(), nullptr)) return {};
    const bool seen =
        CreateDirectoryW((folder + L"\\sub").c_str(), nullptr) && SeesIntoSubfolder(folder);
    DeleteFileW((folder + L"\\sub\\inner").c_str());
    DeleteFileW((folder + L"\\outer").c_str());
    RemoveDirectoryW((folder + L"\\sub").c_str());
    RemoveDirectoryW(folder.c_str());
    return {seen, VolumeOf(temporary)};
}

}  // namespace

bool SubtreeWatchesSeeSubfolders(const std::wstring& root) {
    static const Answer answer = Probe();
    return answer.seen && !answer.volume.empty() && VolumeOf(root) == answer.volume;
}

}  // namespace pellaro
