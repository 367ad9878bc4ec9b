// A walk says whether it listed every folder it entered: what it visited
// is all there is only then.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "TestSupport.h"
#include "win32/FolderWalk.h"
#include "win32/WideText.h"

using namespace pellaro;

TEST(FolderWalk, SaysWhetherEveryFolderItEnteredWasListed) {
    const test::ScratchFolder scratch("folder-walk");
    const struct {
        const char* what;
        std::string folder;
        // Called for each entry; true to enter a folder.
        std::function<bool(const FolderEntry&)> visit;
        bool whole;
        std::set<std::string> visited;
    } cases[] = {
        {"a tree",
         scratch.Path() + "\\Tree",
         nullptr,
         true,
         {"A", "A\\B", "A\\B\\deep.txt", "top.txt"}},
        {"an empty folder", scratch.Path() + "\\Empty", nullptr, true, {}},
        {"a folder that is not there", scratch.Path() + "\\Missing", nullptr, false, {}},
        {"a subfolder gone before it is entered",
         scratch.Path() + "\\Tree",
         [&](const FolderEntry& entry) {
             if (entry.relative == "A\\B") {
                 DeleteFileW(Widen(entry.path + "\\deep.txt").c_str());
                 RemoveDirectoryW(Widen(entry.path).c_str());
             }
             return true;
         },
         false,
         {"A", "A\\B", "top.txt"}},
    };
    scratch.Folder("Empty");
    for (const auto& c : cases) {
        scratch.Folder("Tree");
        scratch.Folder("Tree\\A");
        scratch.Folder("Tree\\A\\B");
        scratch.File("Tree\\A\\B\\deep.txt");
        scratch.File("Tree\\top.txt");
        std::set<std::string> visited;
        const bool whole = WalkFolder(c.folder, true, [&](const FolderEntry& entry) {
            visited.insert(entry.relative);
            return c.visit ? c.visit(entry) : true;
        });
        EXPECT_EQ(whole, c.whole) << c.what;
        EXPECT_EQ(visited, c.visited) << c.what;
    }
    for (const char* file : {"Tree\\A\\B\\deep.txt", "Tree\\top.txt"}) {
        DeleteFileW(Widen(scratch.Path() + "\\" + file).c_str());
    }
    for (const char* folder : {"Tree\\A\\B", "Tree\\A", "Tree", "Empty"}) {
        RemoveDirectoryW(Widen(scratch.Path() + "\\" + folder).c_str());
    }
}
