// A tree watched folder by folder, followed as it changes: each arming
// takes in the folders that came and lets go of those that went. A tree
// watched as a whole sees into its subfolders where the system's probe
// says it does.
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "monitor/FolderTreeWatch_win.h"
#include "monitor/SubtreeWatchProbe_win.h"
#include "win32/FileIo.h"
#include "win32/Handles.h"
#include "win32/WideText.h"

using namespace pellaro;

namespace {

// Waits alertably, as the watcher's thread does, for the watch to see a
// change, then arms it again.
bool SeenAndArmed(FolderTreeWatch& watch) {
    for (int wait = 0; wait < 100; ++wait) {
        SleepEx(20, TRUE);
        if (watch.TakeChanged()) return watch.Arm();
    }
    return false;
}

// Whether a change is seen within `ms`, waiting alertably.
bool SeenWithin(FolderTreeWatch& watch, DWORD ms) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < ms;) {
        SleepEx(20, TRUE);
        if (watch.TakeChanged()) return true;
    }
    return false;
}

}  // namespace

// One watch, whatever the tree holds; what happens in a subfolder is heard
// exactly where the probe says a whole-tree watch hears it (Wine: not),
// and so the tree is watched folder by folder where it is not.
TEST(FolderTreeWatch, AWholeTreeWatchSeesIntoSubfoldersWhereTheProbeSaysSo) {
    const test::ScratchFolder scratch("tree-watch-whole");
    scratch.Folder("A");
    scratch.Folder("A\\B");
    FolderTreeWatch watch(Widen(scratch.Path()), FolderTreeWatch::Reach::kWholeTree);
    ASSERT_TRUE(watch.Arm());
    EXPECT_EQ(watch.WatchCount(), 1u);
    EXPECT_TRUE(watch.EveryFolder());

    scratch.File("A\\B\\inner.txt");
    EXPECT_EQ(SeenWithin(watch, 500), SubtreeWatchesSeeSubfolders(Widen(scratch.Path())));
    scratch.File("outer.txt");
    EXPECT_TRUE(SeenWithin(watch, 2000));
    for (const char* file : {"A\\B\\inner.txt", "outer.txt"}) {
        DeleteFileW(Widen(scratch.Path() + "\\" + file).c_str());
    }
    RemoveDirectoryW(Widen(scratch.Path() + "\\A\\B").c_str());
    RemoveDirectoryW(Widen(scratch.Path() + "\\A").c_str());
}

TEST(FolderTreeWatch, FollowsFoldersMadeRenamedAndDeleted) {
    const test::ScratchFolder scratch("tree-watch");
    const std::string a = scratch.Folder("A");
    scratch.Folder("A\\B");
    FolderTreeWatch watch(Widen(scratch.Path()), FolderTreeWatch::Reach::kEachFolder);
    ASSERT_TRUE(watch.Arm());
    EXPECT_EQ(watch.WatchCount(), 3u);
    EXPECT_TRUE(watch.EveryFolder());

    const struct {
        const char* what;
        std::function<void()> change;
        size_t folders;
    } steps[] = {
        {"two folders made in one go", [&] { scratch.Folder("A\\C"), scratch.Folder("A\\C\\D"); },
         5},
        {"a file two folders down", [&] { scratch.File("A\\C\\D\\x.txt"); }, 5},
        {"a folder renamed, with one below it",
         [&] { MoveFileW(Widen(a + "\\C").c_str(), Widen(a + "\\E").c_str()); }, 5},
        {"a file in the renamed folder's subfolder", [&] { scratch.File("A\\E\\D\\y.txt"); }, 5},
        // Under Wine a folder with a watch open is deleted only once the
        // watch is closed: at the next arming, after the next change.
        {"a folder deleted, then a file beside it",
         [&] {
             RemoveDirectoryW(Widen(a + "\\B").c_str());
             scratch.File("A\\beside.txt");
         },
         4},
        {"made again", [&] { scratch.Folder("A\\B"); }, 5},
        {"a file in the folder made again", [&] { scratch.File("A\\B\\new.txt"); }, 5},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_TRUE(SeenAndArmed(watch)) << step.what;
        EXPECT_EQ(watch.WatchCount(), step.folders) << step.what;
    }
    EXPECT_TRUE(watch.EveryFolder());
    for (const char* file :
         {"A\\E\\D\\x.txt", "A\\E\\D\\y.txt", "A\\beside.txt", "A\\B\\new.txt"}) {
        DeleteFileW(Widen(scratch.Path() + "\\" + file).c_str());
    }
    for (const char* folder : {"A\\E\\D", "A\\E", "A\\B", "A"}) {
        RemoveDirectoryW(Widen(scratch.Path() + "\\" + folder).c_str());
    }
}

// Watched folder by folder, a folder that cannot be watched (here another
// program holds it open, sharing nothing) leaves the tree's changes to the
// reads until an arming watches it again.
TEST(FolderTreeWatch, AFolderThatCannotBeWatchedIsNoWatchOfEveryFolder) {
    const test::ScratchFolder scratch("tree-watch-held");
    scratch.Folder("A");
    const std::string held = scratch.Folder("A\\held");
    FolderTreeWatch watch(Widen(scratch.Path()), FolderTreeWatch::Reach::kEachFolder);
    {
        const FileHandle exclusive(CreateFileW(Widen(held).c_str(), FILE_LIST_DIRECTORY, 0, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(exclusive);
        ASSERT_TRUE(watch.Arm());
        EXPECT_FALSE(watch.EveryFolder());
    }
    ASSERT_TRUE(watch.Arm());
    EXPECT_TRUE(watch.EveryFolder());
    EXPECT_EQ(watch.WatchCount(), 3u);
    RemoveDirectoryW(Widen(held).c_str());
    RemoveDirectoryW(Widen(scratch.Path() + "\\A").c_str());
}
