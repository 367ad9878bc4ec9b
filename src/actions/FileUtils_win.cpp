/*
 * Win32 file tests and queries for UTF-8 paths, each path widened before the call. Existence tests
 * read the directory entry through FindEntry, file size comes from the attributes with that entry
 * as fallback, and the byte comparison and version text build on those two.
 */
#include "actions/FileUtils_win.h"

#include <vector>

#include "win32/FileIo.h"
#include "win32/Handles.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

bool FindEntry(const std::string& path, WIN32_FIND_DATAW& data) {
    FindHandle find(FindFirstFileW(Widen(path).c_str(), &data));
    return static_cast<bool>(find);
}

// Only the shapes "C:" and "C:\" count; the letter itself is not checked.
bool IsDriveText(const std::string& path) {
    return (path.size() == 2 && path[1] == ':') ||
           (path.size() == 3 && path[1] == ':' && path[2] == '\\');
}

}  // namespace

bool WideFileExists(const std::string& path) {
    WIN32_FIND_DATAW data;
    return FindEntry(path, data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WideDirectoryExists(const std::string& path) {
    // A drive root has no directory entry of its own for FindFirstFileW to find, so the drive type
    // decides instead.
    if (IsDriveText(path)) {
        const wchar_t root[] = {static_cast<wchar_t>(path[0]), L':', L'\\', 0};
        return GetDriveTypeW(root) != DRIVE_UNKNOWN;
    }
    WIN32_FIND_DATAW data;
    return FindEntry(path, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WideDeleteFile(const std::string& path) { return DeleteFileW(Widen(path).c_str()) != 0; }

bool WideCreateDirectory(const std::string& path, SECURITY_ATTRIBUTES* attributes) {
    return CreateDirectoryW(LongPathForm(path).c_str(), attributes) != 0;
}

uint64_t FileSize64(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &info)) {
        // A high word of 1 and a low word of 5 give 4294967301.
        return (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
    WIN32_FIND_DATAW data;
    if (FindEntry(path, data)) {
        return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    // Zero for a missing file as well as for an empty one.
    return 0;
}

bool FileExistsNotEmpty(const std::string& path) {
    // Both tests run while this object lives, under the same setting.
    FsRedirectionOff redirectionOff;
    return WideFileExists(path) && FileSize64(path) > 0;
}

bool SameFileBytes(const std::string& a, const std::string& b) {
    // 64 << 20 is 67108864 bytes.
    constexpr uint64_t kLargest = 64ull << 20;
    if (!WideFileExists(a) || !WideFileExists(b)) return false;
    const uint64_t size = FileSize64(a);
    // Sizes are compared first, so files that differ in size are never read.
    if (size != FileSize64(b) || size > kLargest) return false;
    std::string bytesA;
    std::string bytesB;
    return ReadFileBytes(a, bytesA) && ReadFileBytes(b, bytesB) && bytesA == bytesB;
}

std::string FileVersionText(const std::string& path) {
    if (!WideFileExists(path)) return "File not found";
    const std::wstring widePath = Widen(path);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(widePath.c_str(), &handle);
    if (size == 0) return {};
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // A zero length means the root block had no fixed version information.
    if (!GetFileVersionInfoW(widePath.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
        length == 0) {
        return {};
    }
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionLS));
}

}  // namespace pellaro
