// The event log's texts, from the real program's message table, as a
// collector shows them; and the source, written to only where registered.
#include <gtest/gtest.h>

#include "../e2e/PellaroExe.h"
#include "app/EventLog_win.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

using namespace pellaro;

namespace {

// FormatMessageW with the program as the message file, as the event
// viewer does: the event's text with its strings in place.
std::string Formatted(HMODULE program, const EventRecord& record) {
    // The wide copies are all made before any pointer is taken. Pushing into `texts` after taking
    // c_str() could move the strings and leave the argument pointers dangling.
    std::vector<std::wstring> texts;
    for (const std::string& text : record.strings) texts.push_back(Widen(text));
    std::vector<DWORD_PTR> arguments;
    for (const std::wstring& text : texts)
        arguments.push_back(reinterpret_cast<DWORD_PTR>(text.c_str()));
    wchar_t* buffer = nullptr;
    // ARGUMENT_ARRAY makes the last parameter an array of DWORD_PTR, one per %n insert.
    // ALLOCATE_BUFFER makes FormatMessageW LocalAlloc the result and store its address through
    // `buffer`.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY |
            FORMAT_MESSAGE_ALLOCATE_BUFFER,
        program, record.id, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<wchar_t*>(&buffer), 0, reinterpret_cast<va_list*>(arguments.data()));
    // A zero length means formatting failed, and the empty text then fails the comparison instead
    // of passing unnoticed.
    std::string text = length ? Narrow(std::wstring(buffer, length)) : std::string();
    LocalFree(buffer);
    return text;
}

}  // namespace

TEST(EventLog, EachEventReadsAsTheDocumentedText) {
    // Loads the real exe as data only, so its message table can be read without running any of its
    // code.
    const HMODULE program =
        LoadLibraryExW(Widen(test::PellaroExe()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    // The "%1" and "100%" in the name test that inserted strings are placed verbatim:
    // FormatMessageW does not expand inserts found inside an insert.
    const TSuEntry entry{"HKCU:Run", "Caf\xC3\xA9 %1 100%", "\"C:\\a b\\c.exe\" /q"};
    const std::string fields =
        "\r\n\r\nLocation: HKCU:Run\r\nName: Caf\xC3\xA9 %1 100%\r\nCommand: \"C:\\a b\\c.exe\" /q";
    const struct {
        GuardEvent event;
        std::string text;
    } cases[] = {
        {GuardEvent::kNewEntry, "A new startup entry appeared." + fields},
        {GuardEvent::kRemovedByUser, "A startup entry was removed by the user." + fields},
        {GuardEvent::kRemovedByBlackList,
         "A startup entry was removed: it is on the black list." + fields},
        {GuardEvent::kRestored, "A removed startup entry was restored." + fields},
        {GuardEvent::kRemovedByPolicy,
         "A startup entry was removed by policy: no list knows it, and the policy removes "
         "unknown entries." +
             fields},
        {GuardEvent::kAllowedByPolicy,
         "A new startup entry was allowed by policy: no list knows it, and the policy allows "
         "unknown entries." +
             fields},
        {GuardEvent::kFailed,
         "Pellaro could not do what was asked: only an administrator may "
         "remove it" +
             fields},
    };
    for (const auto& c : cases) {
        // The reason text appears only in the kFailed message; the other events ignore it.
        const EventRecord record = EventFor(c.event, entry, "only an administrator may remove it");
        EXPECT_EQ(Formatted(program, record), c.text + "\r\n") << record.id;
    }
    FreeLibrary(program);
}

// Registered by the installer (here by hand): the source opens and takes
// events (Wine keeps none); not registered: nothing is written, nothing fails.
TEST(EventLog, OnlyARegisteredSourceIsWritten) {
    // Deletes any earlier registration so the first log object starts unregistered.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, Widen(kEventSourceKey).c_str());
    {
        WinEventLog log;
        EXPECT_FALSE(log.Registered());
        // Has no expectation: the test passes as long as reporting to an unregistered source
        // neither throws nor crashes.
        log.Report(EventFor(GuardEvent::kNewEntry, {"HKCU:Run", "a", "b"}));
    }
    RegKey source = CreateKey(HKEY_LOCAL_MACHINE, kEventSourceKey, KEY_SET_VALUE | NativeView());
    ASSERT_TRUE(source);
    WriteStringValue(source.get(), L"EventMessageFile", test::PellaroExe());
    // 7 sets the error, warning and information type bits (1, 2 and 4).
    WriteDwordValue(source.get(), L"TypesSupported", 7);
    {
        WinEventLog log;
        EXPECT_TRUE(log.Registered());
        log.Report(EventFor(GuardEvent::kFailed, {"HKCU:Run", "a", "b"}, "why"));
    }
    // Closes the key's handle before the tree holding it is deleted.
    source.reset();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, Widen(kEventSourceKey).c_str());
}
