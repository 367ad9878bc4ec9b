// Every folder of a tree watched on its own. Some file systems (Wine's) do
// not report what happens in subfolders to a watch of the whole tree; a
// watch per folder sees it everywhere. The watches cost no wait handles:
// each folder's change is a completion routine, which runs on the thread
// that armed it, in that thread's alertable waits. So the object belongs to
// one thread, which must wait alertably (WaitForMultipleObjectsEx, SleepEx
// with `alertable` true) for changes to be seen.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace pellaro {

class FolderTreeWatch {
public:
    explicit FolderTreeWatch(std::wstring root);
    // Cancels every watch and waits, alertably and briefly, for the system
    // to let go of their buffers.
    ~FolderTreeWatch();
    FolderTreeWatch(const FolderTreeWatch&) = delete;
    FolderTreeWatch& operator=(const FolderTreeWatch&) = delete;

    // Watches the tree as it is now: every watch is opened anew, since an
    // open one holds its folder, which then could not be deleted and made
    // again. False when the root itself cannot be watched.
    bool Arm();
    // Whether the last arming watched every folder of the tree that this
    // user may list: one that could not be watched for another reason
    // leaves its changes unseen.
    bool EveryFolder() const { return everyFolder_; }
    // Whether a change was seen since the last call.
    bool TakeChanged();
    size_t FolderCount() const { return folders_.size(); }

private:
    struct Folder;
    static void WINAPI Completed(DWORD error, DWORD bytes, OVERLAPPED* overlapped);
    // ERROR_SUCCESS, or why the folder cannot be watched.
    DWORD Watch(const std::wstring& path);
    void CloseAll();

    std::wstring root_;
    std::vector<std::unique_ptr<Folder>> folders_;
    // Closed watches whose completion has not run yet: the system may still
    // write to their buffers until it does.
    std::vector<std::unique_ptr<Folder>> closing_;
    bool changed_ = false;
    bool everyFolder_ = false;
};

}  // namespace pellaro
