#include "monitor/ChangeWatcher_win.h"

#include "actions/FileUtils_win.h"
#include "monitor/FolderTreeWatch_win.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

constexpr DWORD kKeyChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
constexpr DWORD kFolderChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE;

// The path without its last part; empty at the root. A drive's root keeps
// its backslash ("C:\\"): "C:" alone names the drive's current folder.
std::wstring ParentPath(const std::wstring& path) {
    std::wstring parent = path;
    while (!parent.empty() && parent.back() == L'\\') parent.pop_back();
    const size_t at = parent.find_last_of(L'\\');
    if (at == std::wstring::npos) return {};
    parent.resize(at);
    if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
    return parent;
}

// What one target costs of the wait's handles. A folder watched folder by
// folder uses its one only while it is missing, watched through its parent.
size_t HandlesOf(const WatchTarget& target) { return target.root ? 2 : 1; }

}  // namespace

// What the thread holds for one target: the key (or its nearest parent)
// with an auto-reset event, or the folder's notification handle. A key is
// also watched through its parent, for its names only: a key deleted and
// made again is a new key, and not every registry signals the deletion on
// the old one.
struct ChangeWatcher::Watch {
    const WatchTarget* target = nullptr;
    RegKey key;
    bool onParent = false;
    KernelHandle keyEvent;
    RegKey parent;
    KernelHandle parentEvent;
    ChangeNotification folder;
    std::unique_ptr<FolderTreeWatch> tree;
    bool treeArmed = false;
    bool armed = false;
    bool parentArmed = false;

    HANDLE WaitHandle() const { return target->root ? keyEvent.get() : folder.get(); }
    // Whether every change of the target is seen: each of its folders
    // watched on its own.
    bool SeesEveryChange() const { return treeArmed && tree->EveryFolder(); }
};

// The targets go to threads in their order, each thread as many as its
// wait handles allow; all are armed before the constructor returns.
ChangeWatcher::ChangeWatcher(HWND window, UINT message, std::vector<WatchTarget> targets)
    : window_(window),
      message_(message),
      targets_(std::move(targets)),
      posted_(new std::atomic<bool>[targets_.size()]()),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    std::vector<KernelHandle> ready;
    std::vector<std::vector<size_t>> unarmed;
    unarmed.reserve(targets_.size());  // no reallocation while threads write
    for (size_t first = 0; first < targets_.size();) {
        size_t last = first;
        for (size_t handles = 0; last < targets_.size(); ++last) {
            handles += HandlesOf(targets_[last]);
            if (handles > kHandlesPerThread) break;
        }
        ready.emplace_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        unarmed.emplace_back();
        threads_.emplace_back([this, first, last, event = ready.back().get(),
                               list = &unarmed.back()] { Run(first, last, event, *list); });
        first = last;
    }
    for (size_t i = 0; i < ready.size(); ++i) {
        WaitForSingleObject(ready[i].get(), INFINITE);
        unarmedAtStart_.insert(unarmedAtStart_.end(), unarmed[i].begin(), unarmed[i].end());
    }
}

ChangeWatcher::~ChangeWatcher() {
    SetEvent(stop_.get());
    for (std::thread& thread : threads_) thread.join();
}

// The key itself when it exists, else the nearest parent that does: a
// RunOnce key comes and goes, and its parent tells when it comes.
bool ChangeWatcher::OpenKeyOrParent(Watch& watch) {
    const WatchTarget& target = *watch.target;
    watch.onParent = false;
    for (std::wstring path = target.keyPath;; path = ParentPath(path)) {
        if (RegKey key = OpenKey(target.root, path, KEY_NOTIFY | KEY_QUERY_VALUE | target.view)) {
            watch.key = std::move(key);
            return true;
        }
        watch.onParent = true;
        if (path.empty()) return false;
    }
}

// The folder with its subfolders when it exists, else the names of folders
// below its nearest existing parent: a Startup folder made later, maybe
// with its missing parents in one call, is then watched itself. The
// notification is opened anew at every arming: the handle holds the
// folder, and a deleted folder would stay until it is closed, so the
// folder could not be made again.
bool ChangeWatcher::ArmFolder(Watch& watch) {
    const std::wstring& folder = watch.target->folder;
    for (int attempt = 0; attempt < 4; ++attempt) {
        watch.folder.reset();
        watch.onParent = false;
        for (std::wstring path = folder; !path.empty();) {
            watch.folder.reset(FindFirstChangeNotificationW(
                path.c_str(), TRUE, watch.onParent ? FILE_NOTIFY_CHANGE_DIR_NAME : kFolderChanges));
            if (watch.folder) break;
            watch.onParent = true;
            path = ParentPath(path);
        }
        // Made between the look-up and the arming, unseen by the parent's
        // watch: then it is watched itself.
        if (!watch.folder || !watch.onParent || !WideDirectoryExists(Narrow(folder))) break;
    }
    return watch.armed = static_cast<bool>(watch.folder);
}

bool ChangeWatcher::Arm(Watch& watch) {
    const WatchTarget& target = *watch.target;
    if (target.treeWatch) {
        if (!watch.tree) watch.tree = std::make_unique<FolderTreeWatch>(target.folder);
        watch.treeArmed = watch.tree->Arm();
        if (watch.treeArmed) {
            watch.folder.reset();
            return watch.armed = true;
        }
        // Not there (yet): watched through its parent, as any folder.
    }
    if (!target.root) return ArmFolder(watch);
    // A key deleted since the last arming is opened again, or its parent.
    if (watch.key &&
        RegQueryInfoKeyW(watch.key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_KEY_DELETED) {
        watch.key.reset();
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        if ((!watch.key || watch.onParent) && !OpenKeyOrParent(watch)) return watch.armed = false;
        // On an ancestor, any key made below it counts: a key may be made
        // with its missing parents in one call.
        watch.armed = RegNotifyChangeKeyValue(watch.key.get(),
                                              watch.onParent || target.subtree ? TRUE : FALSE,
                                              watch.onParent ? REG_NOTIFY_CHANGE_NAME : kKeyChanges,
                                              watch.keyEvent.get(), TRUE) == ERROR_SUCCESS;
        if (!watch.armed || !watch.onParent) return watch.armed;
        // The key may have been made between the look-up and the arming,
        // unseen by the ancestor's watch: then it is watched itself.
        if (!OpenKey(target.root, target.keyPath, KEY_QUERY_VALUE | target.view)) return true;
    }
    return watch.armed;
}

// The names under the key's parent; a watch on the nearest parent already
// covers them while the key is missing.
void ChangeWatcher::ArmParent(Watch& watch) {
    const WatchTarget& target = *watch.target;
    watch.parentArmed = false;
    if (!target.root) return;
    if (!watch.parent) {
        watch.parent = OpenKey(target.root, ParentPath(target.keyPath), KEY_NOTIFY | target.view);
        if (!watch.parent) return;
    }
    watch.parentArmed = RegNotifyChangeKeyValue(watch.parent.get(), FALSE, REG_NOTIFY_CHANGE_NAME,
                                                watch.parentEvent.get(), TRUE) == ERROR_SUCCESS;
}

// Notifications fire once: each is armed again after it fires. A key's
// notification belongs to the thread that asked for it, and a tree's
// watches complete on the thread that armed them, so each thread arms its
// targets, waits alertably and lives as long as the watcher.
void ChangeWatcher::Run(size_t first, size_t last, HANDLE ready, std::vector<size_t>& unarmed) {
    std::vector<Watch> watches(last - first);
    std::vector<bool> reported(targets_.size());
    for (size_t i = first; i < last; ++i) {
        Watch& watch = watches[i - first];
        watch.target = &targets_[i];
        watch.keyEvent.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        watch.parentEvent.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        const bool armed = Arm(watch);
        if (!armed) unarmed.push_back(i);
        ArmParent(watch);
        // A reader that read before the watch began reads again.
        if (const auto& count = targets_[i].count) {
            ++count->changes;
            count->watched = watch.SeesEveryChange();
        }
    }
    SetEvent(ready);
    struct Waiting {
        size_t index;
        bool parent;
    };
    for (;;) {
        std::vector<HANDLE> handles = {stop_.get()};
        std::vector<Waiting> waiting;
        for (size_t i = first; i < last; ++i) {
            const Watch& watch = watches[i - first];
            if (watch.armed && watch.WaitHandle()) {
                handles.push_back(watch.WaitHandle());
                waiting.push_back({i, false});
            }
            if (watch.parentArmed) {
                handles.push_back(watch.parentEvent.get());
                waiting.push_back({i, true});
            }
        }
        const DWORD woken = WaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()),
                                                     handles.data(), FALSE, INFINITE, TRUE);
        if (woken == WAIT_OBJECT_0) break;
        if (woken == WAIT_IO_COMPLETION) {
            // A tree's watches completed: the tree is armed anew, since a
            // folder may have come or gone.
            for (size_t i = first; i < last; ++i) {
                Watch& watch = watches[i - first];
                if (watch.tree && watch.tree->TakeChanged()) Changed(watch, i, reported);
            }
            continue;
        }
        if (woken >= WAIT_OBJECT_0 + handles.size()) {
            PostMessageW(window_, message_, kStopped, static_cast<LPARAM>(GetLastError()));
            break;
        }
        const auto [index, parent] = waiting[woken - WAIT_OBJECT_0 - 1];
        Watch& watch = watches[index - first];
        // Armed again before the window hears of it, so that a change made
        // while it scans is not missed. A change of names under the parent
        // may be the key made anew: it is opened again.
        if (parent) {
            ArmParent(watch);
            watch.key.reset();
        }
        Changed(watch, index, reported);
    }
    for (size_t i = first; i < last; ++i) {
        if (const auto& count = targets_[i].count) count->watched = false;
    }
}

// Tells the window, and the target's reader, of a change, and arms the
// target again; a target that could not be armed again is reported once.
// A key is armed before the window hears of it, so that a change made while
// it scans is not missed. A tree watched folder by folder opens a watch on
// every folder at its arming (a second for thousands of them): the window
// hears first, with the count moved, and the count moves again once the
// tree is armed, so a reader that read it meanwhile reads it again.
void ChangeWatcher::Changed(Watch& watch, size_t index, std::vector<bool>& reported) {
    const auto& count = targets_[index].count;
    const auto post = [&] {
        if (count) ++count->changes;
        if (!posted_[index].exchange(true)) {
            PostMessageW(window_, message_, kChanged, static_cast<LPARAM>(index));
        }
    };
    if (watch.tree) post();
    const bool armed = Arm(watch);
    if (count) count->watched = watch.SeesEveryChange();
    post();
    if (!armed && !reported[index]) {
        reported[index] = true;
        PostMessageW(window_, message_, kUnarmed, static_cast<LPARAM>(index));
    }
}

}  // namespace pellaro
