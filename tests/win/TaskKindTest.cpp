// Scheduled tasks as entries, with a task file in Windows' own format
// (UTF-16LE with a byte-order mark) in a subfolder of the prefix's Tasks
// folder, and the prefix's Task Scheduler for disabling and enabling.
#include <gtest/gtest.h>
#include <taskschd.h>

#include <algorithm>

#include "MainDlgFixture.h"
#include "TestSupport.h"
#include "actions/Removal_win.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/WatchedLocations_win.h"
#include "win32/FileIo.h"
#include "win32/Handles.h"
#include "win32/WideText.h"

using namespace pellaro;
using test::MainDlgTest;

namespace {

constexpr char kTaskPath[] = "\\PellaroTest\\Sub\\Updater";
constexpr char kCommand[] = "\"C:\\Program Files\\Vendor\\up.exe\" /check | C:\\v\\second.exe";

std::string TaskXml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
           "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
           "<RegistrationInfo><URI>\\PellaroTest\\Sub\\Updater</URI></RegistrationInfo>"
           "<Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>"
           "<Settings><Enabled>true</Enabled></Settings>"
           "<Actions Context=\"Author\"><Exec><Command>C:\\Program Files\\Vendor\\up.exe</Command>"
           "<Arguments>/check</Arguments></Exec><Exec><Command>C:\\v\\second.exe</Command></Exec>"
           "</Actions></Task>";
}

// The task file, in place for the test's lifetime.
struct TemporaryTaskFile {
    std::string root = SystemFolder() + "\\Tasks\\PellaroTest";
    TemporaryTaskFile() {
        FsRedirectionOff off;
        CreateDirectoryW(Widen(root).c_str(), nullptr);
        CreateDirectoryW(Widen(root + "\\Sub").c_str(), nullptr);
        const std::wstring text = L"\xFEFF" + Widen(TaskXml());
        WriteFileAtomically(Path(), std::string(reinterpret_cast<const char*>(text.data()),
                                                text.size() * sizeof(wchar_t)));
    }
    ~TemporaryTaskFile() {
        FsRedirectionOff off;
        DeleteFileW(Widen(Path()).c_str());
        RemoveDirectoryW(Widen(root + "\\Sub").c_str());
        RemoveDirectoryW(Widen(root).c_str());
    }
    std::string Path() const { return root + "\\Sub\\Updater"; }
};

bool Listed(const std::string& line) {
    const std::vector<std::string> lines = ReadStartupLocations(nullptr, true);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether the Task Scheduler has the task enabled.
bool SchedulerEnabled() {
    ComPtr<ITaskService> service;
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ITaskService, service.out()))) {
        return false;
    }
    VARIANT empty;
    VariantInit(&empty);
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> task;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    return SUCCEEDED(service->Connect(empty, empty, empty, empty)) &&
           SUCCEEDED(service->GetFolder(Bstr(L"\\PellaroTest\\Sub").get(), folder.put())) &&
           SUCCEEDED(folder->GetTask(Bstr(L"Updater").get(), task.put())) &&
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
