#include "monitor/FolderTreeWatch_win.h"

#include <algorithm>

#include "monitor/SubtreeWatchProbe_win.h"
#include "win32/FolderWalk.h"
#include "win32/Handles.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// Whatever a listing shows of a file: its name, size, time and attributes.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                           FILE_NOTIFY_CHANGE_ATTRIBUTES;
// What changed is not read, only that something did: a buffer too small for
// the record still completes the watch.
constexpr DWORD kBufferSize = 512;
// How long the destructor waits for cancelled watches to complete.
constexpr DWORD kCancelWaitMs = 1000;

}  // namespace

struct FolderTreeWatch::Folder {
    FolderTreeWatch* owner = nullptr;
    FileHandle handle;
    OVERLAPPED overlapped = {};  // hEvent is unused by completion routines: it holds `this`
    bool pending = false;
    alignas(DWORD) BYTE buffer[kBufferSize];

    bool Issue() {
        overlapped = {};
        overlapped.hEvent = this;
        const BOOL subtree = owner->reach_ == Reach::kWholeTree ? TRUE : FALSE;
        pending = ReadDirectoryChangesW(handle.get(), buffer, sizeof buffer, subtree, kChanges,
                                        nullptr, &overlapped, &FolderTreeWatch::Completed) != 0;
        return pending;
    }
};

FolderTreeWatch::FolderTreeWatch(std::wstring root)
    : FolderTreeWatch(root,
                      SubtreeWatchesSeeSubfolders(root) ? Reach::kWholeTree : Reach::kEachFolder) {}

FolderTreeWatch::FolderTreeWatch(std::wstring root, Reach reach)
    : root_(std::move(root)), reach_(reach) {}

FolderTreeWatch::~FolderTreeWatch() {
    CloseAll();
    const DWORD start = GetTickCount();
    while (!closing_.empty() && GetTickCount() - start < kCancelWaitMs) {
        SleepEx(10, TRUE);
        std::erase_if(closing_, [](const auto& folder) { return !folder->pending; });
    }
    // A watch the system never completed keeps its buffer: leaked, never
    // written after being freed.
    for (auto& folder : closing_) folder.release();
}

// Any completion is a change; one that ends in an error (the folder went,
// or its watch was closed) too, and the next arming settles it.
void WINAPI FolderTreeWatch::Completed(DWORD error, DWORD, OVERLAPPED* overlapped) {
    Folder* folder = static_cast<Folder*>(overlapped->hEvent);
    folder->pending = false;
    if (!folder->handle) return;  // closed: only its buffer waited for this
    folder->owner->changed_ = true;
    if (error == ERROR_SUCCESS || error == ERROR_NOTIFY_ENUM_DIR) folder->Issue();
}

void FolderTreeWatch::CloseAll() {
    for (auto& folder : folders_) {
        folder->handle.reset();  // cancels its watch; the completion follows
        if (folder->pending) closing_.push_back(std::move(folder));
    }
    folders_.clear();
}

bool FolderTreeWatch::Watch(const std::wstring& path) {
    auto folder = std::make_unique<Folder>();
    folder->owner = this;
    folder->handle.reset(CreateFileW(
        path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!folder->handle || !folder->Issue()) return false;
    folders_.push_back(std::move(folder));
    return true;
}

bool FolderTreeWatch::Arm() {
    CloseAll();
    std::erase_if(closing_, [](const auto& folder) { return !folder->pending; });
    changed_ = false;
    everyFolder_ = false;
    if (!Watch(root_)) return false;
    everyFolder_ = true;
    if (reach_ == Reach::kWholeTree) return true;
    // A folder that cannot be watched or listed (gone meanwhile, the system
    // out of watches, or not this user's to open) leaves its changes to the
    // reads. The user's rights too: the Task Scheduler shows a user tasks
    // in folders they may not list.
    const bool listed = WalkFolder(Narrow(root_), true, [&](const FolderEntry& entry) {
        if (entry.IsFolder() && !entry.IsLink() && !Watch(Widen(entry.path))) {
            everyFolder_ = false;
        }
        return true;
    });
    everyFolder_ = everyFolder_ && listed;
    return true;
}

bool FolderTreeWatch::TakeChanged() { return std::exchange(changed_, false); }

}  // namespace pellaro
