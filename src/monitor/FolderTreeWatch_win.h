// A folder tree watched for any change below it: with one watch of the
// whole tree where the system reports subfolders' changes to it, else
// (Wine) with a watch of every folder on its own. The watches cost no wait
// handles:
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
    enum class Reach { kWholeTree, kEachFolder };

    // With the reach the system needs for the tree
    // (SubtreeWatchesSeeSubfolders).
    explicit FolderTreeWatch(std::wstring root);
    FolderTreeWatch(std::wstring root, Reach reach);
    // Cancels every watch and waits, alertably and briefly, for the system
    // to let go of their buffers.
    ~FolderTreeWatch();
    FolderTreeWatch(const FolderTreeWatch&) = delete;
    FolderTreeWatch& operator=(const FolderTreeWatch&) = delete;

    // Watches the tree as it is now: every watch is opened anew, since an
    // open one holds its folder, which then could not be deleted and made
    // again. False when the root itself cannot be watched.
    bool Arm();
    // Whether the last arming watched every folder of the tree (a
    // whole-tree watch does): one that could not be watched or listed, for
    // whatever reason, leaves its changes unseen.
    bool EveryFolder() const { return everyFolder_; }
    // Whether a change was seen since the last call.
    bool TakeChanged();
    size_t WatchCount() const { return folders_.size(); }

private:
    struct Folder;
    static void WINAPI Completed(DWORD error, DWORD bytes, OVERLAPPED* overlapped);
    // False when the folder cannot be watched.
    bool Watch(const std::wstring& path);
    void CloseAll();

    std::wstring root_;
    Reach reach_;
    std::vector<std::unique_ptr<Folder>> folders_;
    // Closed watches whose completion has not run yet: the system may still
    // write to their buffers until it does.
    std::vector<std::unique_ptr<Folder>> closing_;
    bool changed_ = false;
    bool everyFolder_ = false;
};

}  // namespace pellaro
