// Scheduled tasks as entries, with a task file in Windows' own format
// (UTF-16LE with a byte-order mark) in a subfolder of the prefix's Tasks
// folder, and the prefix's Task Scheduler for disabling and enabling.
#include <gtest/gtest.h>
#include <taskschd.h>

#include <algorithm>

#include "MainDlgFixture.h"
#include "TaskFile.h"
#include "TestSupport.h"
#include "actions/FileUtils_win.h"
#include "actions/Removal_win.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/TaskKind_win.h"
#include "monitor/TaskService_win.h"
#include "monitor/WatchedLocations_win.h"
#include "win32/FileIo.h"
#include "win32/FolderWalk.h"
#include "win32/Handles.h"
#include "win32/WideText.h"

using namespace pellaro;
using test::MainDlgTest;

namespace {

constexpr char kTaskPath[] = "\\PellaroTest\\Sub\\Updater";
constexpr char kCommand[] = "\"C:\\Program Files\\Vendor\\up.exe\" /check | C:\\v\\second.exe";

constexpr char kActions[] =
    "<Exec><Command>C:\\Program Files\\Vendor\\up.exe</Command><Arguments>/check</Arguments>"
    "</Exec><Exec><Command>C:\\v\\second.exe</Command></Exec>";

std::string TaskXml(const std::string& uri, const std::string& actions) {
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
           "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
           "<RegistrationInfo><URI>" +
           uri +
           "</URI></RegistrationInfo>"
           "<Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>"
           "<Settings><Enabled>true</Enabled></Settings>"
           "<Actions Context=\"Author\">" +
           actions + "</Actions></Task>";
}

// Task files below the prefix's Tasks folder, in a folder of the test's
// own that goes with everything in it.
struct TemporaryTaskFolder {
    std::string root = SystemFolder() + "\\Tasks\\PellaroTest";
    TemporaryTaskFolder() { MakeFolder("\\Sub"); }
    ~TemporaryTaskFolder() {
        FsRedirectionOff off;
        std::vector<std::string> folders = {root};
        WalkFolder(root, true, [&](const FolderEntry& entry) {
            if (entry.IsFolder()) {
                folders.push_back(entry.path);
            } else {
                DeleteFileW(Widen(entry.path).c_str());
            }
            return true;
        });
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
            RemoveDirectoryW(Widen(*folder).c_str());
        }
    }
    void MakeFolder(const std::string& below) const {
        FsRedirectionOff off;
        CreateDirectoryW(Widen(root).c_str(), nullptr);
        CreateDirectoryW(Widen(root + below).c_str(), nullptr);
    }
    bool Write(const std::string& taskPath, const std::string& actions = kActions) const {
        return WriteTaskFile(taskPath, TaskXml(taskPath, actions));
    }
};

// The test's task in its subfolder.
struct TemporaryTaskFile : TemporaryTaskFolder {
    TemporaryTaskFile() { Write(kTaskPath); }
};

bool Listed(const std::string& line, TKLog* log = nullptr) {
    const std::vector<std::string> lines = ReadStartupLocations(log, true);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether a log line holds `text`.
bool Logged(TKLog* log, const std::string& text) {
    return std::any_of(log->Lines().begin(), log->Lines().end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

// Whether the Task Scheduler has the task enabled.
bool SchedulerEnabled() {
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> task;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    return SUCCEEDED(TaskService().Find(kTaskPath, folder, task)) &&
           SUCCEEDED(task->get_Enabled(&enabled)) && enabled == VARIANT_TRUE;
}

}  // namespace

TEST(TaskKind, ATaskFileIsListedDisabledByRemovalAndEnabledByRestore) {
    ComScope com;
    const TemporaryTaskFile file;
    const std::string line = std::string("Task\t") + kTaskPath + "\t" + kCommand;
    ASSERT_TRUE(Listed(line));
    ASSERT_TRUE(SchedulerEnabled()) << "the Task Scheduler finds the file";

    test::ScratchFolder data("task-journal");
    const JournalFile journal(data.Path() + "\\");
    test::CapturingLog log;
    EXPECT_EQ(RemoveEntry(LineToEntry(line), RemovalReason::kUser, journal, log.get(), true),
              RemovalResult::kRemoved);
    EXPECT_FALSE(SchedulerEnabled()) << "remove means disable";
    // Read back as the guard reads it: under Wine the file registered again
    // is written over the old without truncating it, and the scheduler's
    // text then tells.
    EXPECT_FALSE(Listed(line, log.get())) << "the list no longer shows it";
    EXPECT_FALSE(Logged(log.get(), "Unable to read the task"));
    const std::vector<RemovalRecord> records = journal.Records(nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, "task");
    EXPECT_NE(records[0].data.find("<Command>C:\\v\\second.exe</Command>"), std::string::npos)
        << "the journal keeps the definition";

    EXPECT_EQ(
        RestoreRecord(records[0], journal, log.get(), [](const RemovalRecord&) { return true; }),
        RestoreResult::kRestored);
    EXPECT_TRUE(SchedulerEnabled());
}

// A task file in UTF-8 after its byte-order mark (as Wine writes one it
// registers again) is read as well as Windows' own UTF-16.
TEST(TaskKind, ATaskFileInUtf8IsListed) {
    ComScope com;
    const TemporaryTaskFolder folder;
    const std::string xml = TaskXml(kTaskPath, kActions);
    {
        FsRedirectionOff off;
        ASSERT_TRUE(WriteFileAtomically(folder.root + "\\Sub\\Updater", "\xEF\xBB\xBF" + xml));
    }
    EXPECT_TRUE(Listed(std::string("Task\t") + kTaskPath + "\t" + kCommand));
}

// The main list shows the task as an entry, and the status bar when the
// selected task runs.
TEST_F(MainDlgTest, TheSelectedTaskSaysWhenItRuns) {
    const TemporaryTaskFile file;
    Open({});
    dlg_->AppEvtActivate();
    const int row = test::RowOf(dlg_->EntryList(), kTaskPath);
    ASSERT_GE(row, 0);
    EXPECT_EQ(dlg_->EntryList().ItemToEntry(row).Command, kCommand);
    test::SelectOnly(dlg_->EntryList(), {row});
    wchar_t text[128] = {};
    SendMessageW(dlg_->Layout().Status(), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(Narrow(text), "Runs at logon");
}

// With the poll off only the task folders' own watches can start a scan: a
// task written into a subfolder that was there at start-up, and one into a
// folder made later, each raise their warning.
TEST_F(MainDlgTest, ATaskInAnyTaskFolderRaisesItsWarning) {
    const TemporaryTaskFolder tasks;
    pollScans_ = false;
    Open({});
    dlg_->AppEvtActivate();
    ASSERT_TRUE(dlg_->WatchingChanges());
    test::DialogAnswerer warnings(L"New entry detected !", 0);
    const auto warned = [&](int count) {
        test::PumpUntil([&] { return warnings.Answered() >= count; }, 10000);
        return warnings.SeenSoFar(count - 1);
    };
    ASSERT_TRUE(tasks.Write(kTaskPath));
    // Name, command and location first (the command holds a "|" of its own).
    EXPECT_TRUE(warned(1).starts_with(Widen(std::string(kTaskPath) + "|" + kCommand + "|Task|")))
        << warned(1);

    tasks.MakeFolder("\\Later");
    test::PumpUntil([] { return false; }, 300);  // the new folder's own scan
    ASSERT_TRUE(tasks.Write("\\PellaroTest\\Later\\Made"));
    EXPECT_TRUE(warned(2).starts_with(
        Widen(std::string("\\PellaroTest\\Later\\Made|") + kCommand + "|Task|")))
        << warned(2);
}

// "Run now" runs the task's actions (here one that leaves a file), not its
// command line as one program: through the Task Scheduler, or where it
// cannot run tasks (Wine), each program itself.
TEST(TaskKind, RunNowRunsTheTaskThroughTheScheduler) {
    ComScope com;
    const TemporaryTaskFolder tasks;
    const test::ScratchFolder scratch("task-run");
    const std::string marker = scratch.Path() + "\\ran.txt";
    ASSERT_TRUE(tasks.Write("\\PellaroTest\\Runs",
                            "<Exec><Command>cmd.exe</Command><Arguments>/c echo ran&gt;\"" +
                                marker + "\"</Arguments></Exec>"));
    test::CapturingLog log;
    EXPECT_TRUE(RunTaskNow("\\PellaroTest\\Runs", log.get()));
    test::PumpUntil([&] { return WideFileExists(marker); }, 10000);
    EXPECT_TRUE(WideFileExists(marker));

    EXPECT_FALSE(RunTaskNow("\\PellaroTest\\Missing", log.get()));
    ASSERT_FALSE(log.get()->Lines().empty());
    EXPECT_NE(log.get()->Lines().back().find("Unable to run the task \\PellaroTest\\Missing"),
              std::string::npos);
}

// A definition without settings runs enabled, and Wine's scheduler then
// calls it disabled from the start: a removal counts only once the list no
// longer shows the task, whatever the scheduler said before.
TEST(TaskKind, ARemovalCountsOnlyWhenTheListNoLongerShowsTheTask) {
    ComScope com;
    const TemporaryTaskFolder folder;
    ASSERT_TRUE(WriteTaskFile(kTaskPath, LogonTaskXml("C:\\v\\plain.exe")));
    const std::string line = std::string("Task\t") + kTaskPath + "\tC:\\v\\plain.exe";
    ASSERT_TRUE(Listed(line));

    test::ScratchFolder data("task-journal-plain");
    const JournalFile journal(data.Path() + "\\");
    test::CapturingLog log;
    EXPECT_EQ(RemoveEntry(LineToEntry(line), RemovalReason::kUser, journal, log.get(), true),
              RemovalResult::kRemoved);
    EXPECT_FALSE(Listed(line));
}
