// Task definitions in Windows' own schema, read with MSXML 6: the triggers,
// the Exec actions and whether the task is enabled.
#include <gtest/gtest.h>

#include "monitor/TaskXml_win.h"
#include "win32/WideText.h"

using namespace pellaro;

namespace {

std::string Task(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
           "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
           "<RegistrationInfo><URI>\\Vendor\\Updater</URI></RegistrationInfo>" +
           body + "</Task>";
}

}  // namespace

TEST(TaskXml, TriggersActionsAndTheEnabledState) {
    const struct {
        const char* what;
        std::string xml;
        std::vector<std::string> triggers;
        std::string command;
        bool entry;
    } cases[] = {
        {"a logon trigger and two programs",
         Task("<Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>"
              "<Actions Context=\"Author\"><Exec><Command>C:\\Program "
              "Files\\Vendor\\up.exe</Command>"
              "<Arguments>/check</Arguments></Exec><Exec><Command>%windir%\\system32\\cmd.exe"
              "</Command><Arguments>/c \"echo &amp; hi\"</Arguments></Exec></Actions>"),
         {"at logon"},
         "\"C:\\Program Files\\Vendor\\up.exe\" /check | %windir%\\system32\\cmd.exe /c \"echo & "
         "hi\"",
         true},
        {"boot, daily, and a trigger switched off",
         Task("<Triggers><BootTrigger/><CalendarTrigger><StartBoundary>2026-01-01T09:00:00"
              "</StartBoundary><ScheduleByDay><DaysInterval>1</DaysInterval></ScheduleByDay>"
              "</CalendarTrigger><TimeTrigger><Enabled>false</Enabled></TimeTrigger></Triggers>"
              "<Actions><Exec><Command>\"C:\\A B\\b.exe\"</Command></Exec></Actions>"),
         {"at boot", "daily"},
         "\"C:\\A B\\b.exe\"",
         true},
        {"a COM handler runs no program",
         Task("<Triggers><LogonTrigger/></Triggers><Actions><ComHandler><ClassId>"
              "{00000000-0000-0000-0000-000000000001}</ClassId></ComHandler></Actions>"),
         {"at logon"},
         "",
         false},
        {"a disabled task",
         Task("<Settings><Enabled>false</Enabled></Settings><Triggers><LogonTrigger/></Triggers>"
              "<Actions><Exec><Command>C:\\x.exe</Command></Exec></Actions>"),
         {"at logon"},
         "C:\\x.exe",
         false},
    };
    for (const auto& c : cases) {
        std::string problem;
        const std::optional<TaskFacts> facts = ParseTaskXml(L"\xFEFF" + Widen(c.xml), &problem);
        ASSERT_TRUE(facts) << c.what << ": " << problem;
        EXPECT_EQ(facts->triggers, c.triggers) << c.what;
        EXPECT_EQ(TaskCommand(facts->actions), c.command) << c.what;
        EXPECT_EQ(IsTaskEntry(*facts), c.entry) << c.what;
    }
}

TEST(TaskXml, TextThatIsNoTaskIsRefusedWithAReason) {
    for (const char* text :
         {"<Task xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">", "<Other/>", "",
          "\x01\x02"}) {
        std::string problem;
        EXPECT_FALSE(ParseTaskXml(Widen(text), &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
}

TEST(TaskXml, OneParserReadsDefinitionsInTurnEachAsItsOwn) {
    const std::string logon = Task(
        "<Triggers><LogonTrigger/></Triggers><Actions><Exec><Command>C:\\a.exe</Command>"
        "</Exec></Actions>");
    const std::string boot = Task(
        "<Triggers><BootTrigger/></Triggers><Actions><Exec><Command>C:\\b.exe</Command>"
        "<Arguments>/b</Arguments></Exec></Actions>");
    const struct {
        std::string xml;
        std::vector<std::string> triggers;  // none when the text is no task
        std::string command;
    } turns[] = {
        {logon, {"at logon"}, "C:\\a.exe"},  {"<Other/>", {}, ""},
        {boot, {"at boot"}, "C:\\b.exe /b"}, {"<Task", {}, ""},
        {logon, {"at logon"}, "C:\\a.exe"},
    };
    const TaskXmlParser parser;
    for (const auto& turn : turns) {
        std::string problem;
        const std::optional<TaskFacts> facts = parser.Parse(Widen(turn.xml), &problem);
        if (turn.triggers.empty()) {
            EXPECT_FALSE(facts) << turn.xml;
            EXPECT_FALSE(problem.empty()) << turn.xml;
            continue;
        }
        ASSERT_TRUE(facts) << turn.xml << ": " << problem;
        EXPECT_EQ(facts->triggers, turn.triggers) << turn.xml;
        EXPECT_EQ(TaskCommand(facts->actions), turn.command) << turn.xml;
    }
}
