/*
 * Writes events only when the source's key exists under HKEY_LOCAL_MACHINE. Report widens each
 * string and passes it as an insertion string, and the destructor deregisters the source.
 */
#include "app/EventLog_win.h"

#include <string>
#include <vector>

#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

WinEventLog::WinEventLog() {
    // The key is opened only to test that it exists.
    if (OpenKey(HKEY_LOCAL_MACHINE, kEventSourceKey, KEY_QUERY_VALUE | NativeView())) {
        source_ = RegisterEventSourceW(nullptr, L"Pellaro");
    }
}

WinEventLog::~WinEventLog() {
    if (source_) DeregisterEventSource(source_);
}

void WinEventLog::Report(const EventRecord& record) {
    if (!source_) return;
    std::vector<std::wstring> texts;
    for (const std::string& text : record.strings) texts.push_back(Widen(text));
    std::vector<LPCWSTR> strings;
    // Pointers are taken only after texts is complete, so no later growth can move them.
    for (const std::wstring& text : texts) strings.push_back(text.c_str());
    ReportEventW(source_, record.type, 0, record.id, nullptr, static_cast<WORD>(strings.size()), 0,
                 strings.data(), nullptr);
}

}  // namespace pellaro
