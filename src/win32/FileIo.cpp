#include "win32/FileIo.h"

#include <algorithm>

#include "win32/Handles.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

// The bytes go to a temporary file beside the target, reach the disk, and
// only then replace the target. A read-only target is refused, as Windows
// refuses to replace it (Wine would).
std::wstring LongPathForm(const std::string& path) {
    if (path.starts_with("\\\\")) return L"\\\\?\\UNC\\" + Widen(path.substr(2));
    return L"\\\\?\\" + Widen(path);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const std::wstring target = Widen(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const std::wstring temporary = target + L".tmp";
    {
        FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        if (!WriteAll(file.get(), bytes) || !FlushFileBuffers(file.get())) {
            const DWORD error = GetLastError();
            file.reset();
            DeleteFileW(temporary.c_str());
            SetLastError(error);
            return false;
        }
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        SetLastError(error);
        return false;
    }
    return true;
}

bool ReadFileBytes(const std::string& path, std::string& bytes, size_t maxBytes) {
    FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    std::string content;
    char buffer[65536];
    DWORD got = 0;
    while (content.size() < maxBytes) {
        const size_t want = std::min(sizeof buffer, maxBytes - content.size());
        if (!ReadFile(file.get(), buffer, static_cast<DWORD>(want), &got, nullptr) || got == 0) {
            break;
        }
        content.append(buffer, got);
    }
    bytes = std::move(content);
    return true;
}

bool WriteTextFile(const std::string& path, std::string_view utf8) {
    return WriteFileAtomically(path, EncodeTextFile(utf8));
}

bool ReadTextFile(const std::string& path, std::string& utf8, size_t maxBytes) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes, maxBytes)) return false;
    utf8 = DecodeTextFile(bytes);
    return true;
}

}  // namespace pellaro
