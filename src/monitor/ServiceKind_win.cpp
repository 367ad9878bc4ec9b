#include "monitor/ServiceKind_win.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <type_traits>

#include "monitor/LocationKey_win.h"
#include "monitor/StartupReader_win.h"
#include "monitor/WatchedSign_win.h"
#include "monitor/ServiceRules.h"
#include "win32/Registry.h"
#include "win32/SystemError.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

using ServiceHandle =
    std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, decltype(&CloseServiceHandle)>;

ServiceHandle Handle(SC_HANDLE handle) { return {handle, &CloseServiceHandle}; }

bool ReadDword(HKEY key, const wchar_t* name, uint32_t& value) {
    DWORD type = 0;
    std::string data;
    if (!ReadRawValue(key, name, type, data) || type != REG_DWORD || data.size() != 4) {
        return false;
    }
    std::memcpy(&value, data.data(), 4);
    return true;
}

// A service's facts from its key; false when the key cannot be read or has
// no start type. Only the start type of a service that does not start by
// itself: it is no entry, and most services are such.
bool ReadFacts(HKEY services, const std::wstring& name, ServiceFacts& facts) {
    RegKey key = OpenKey(services, name, KEY_QUERY_VALUE);
    if (!key || !ReadDword(key.get(), L"Start", facts.start)) return false;
    facts.name = Narrow(name);
    if (!StartsByItself(facts.start)) return true;
    uint32_t delayed = 0;
    facts.delayed = ReadDword(key.get(), L"DelayedAutostart", delayed) && delayed == 1;
    ReadDword(key.get(), L"Type", facts.type);
    ReadStringValue(key.get(), L"ImagePath", facts.imagePath, true);
    if (RegKey parameters = OpenKey(key.get(), std::wstring(L"Parameters"), KEY_QUERY_VALUE)) {
        ReadStringValue(parameters.get(), L"ServiceDll", facts.serviceDll, true);
    }
    return true;
}

// What the lines are read from: every service's own key (its start type,
// image path and type are values there; a Parameters key made or deleted
// changes its time too), and the Parameters key of each service that
// starts by itself (its DLL). Windows writes deep below the Services key
// all the time (its activity moderator below "bam" at every program's
// start and end): such a write leaves this sign as it was. None while a
// time is too recent to tell, or a key cannot be asked.
std::optional<std::string> ServicesSign(HKEY services, const std::vector<std::wstring>& started,
                                        uint64_t settledBefore) {
    std::optional<std::string> sign = KeyChangeSign(services, true, settledBefore);
    for (const std::wstring& name : started) {
        if (!sign) break;
        LONG status = ERROR_SUCCESS;
        const RegKey parameters =
            OpenKey(services, name + L"\\Parameters", KEY_QUERY_VALUE, &status);
        std::optional<std::string> own =
            parameters
                ? KeyChangeSign(parameters.get(), false, settledBefore)
                : (status == ERROR_FILE_NOT_FOUND ? std::optional<std::string>("-") : std::nullopt);
        sign = own ? std::optional(*sign + '\n' + *own) : std::nullopt;
    }
    return sign;
}

RegKey OpenServices(const StartupLocation& location, bool wow64, REGSAM rights) {
    return OpenLocationKey(KeyOf(location, wow64), rights);
}

// The service through the service manager, for changing its start type.
ServiceHandle OpenForConfig(const std::string& name, DWORD& error) {
    ServiceHandle manager = Handle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        error = GetLastError();
        return Handle(nullptr);
    }
    ServiceHandle service = Handle(OpenServiceW(manager.get(), Widen(name).c_str(),
                                                SERVICE_CHANGE_CONFIG | SERVICE_QUERY_CONFIG));
    if (!service) error = GetLastError();
    return service;
}

// Sets the start type through the service manager, and the delayed flag
// (the manager's own call for it is missing on some systems: the value it
// keeps is written then).
DWORD SetStartType(const std::string& name, uint32_t start, bool delayed,
                   const RegKey& serviceKey) {
    DWORD error = ERROR_SUCCESS;
    ServiceHandle service = OpenForConfig(name, error);
    if (!service) return error;
    if (!ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, start, SERVICE_NO_CHANGE, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        return GetLastError();
    }
    if (start != kAutoStart) return ERROR_SUCCESS;
    SERVICE_DELAYED_AUTO_START_INFO info = {delayed ? TRUE : FALSE};
    if (!ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &info) &&
        serviceKey) {
        WriteDwordValue(serviceKey.get(), L"DelayedAutostart", delayed ? 1 : 0);
    }
    return ERROR_SUCCESS;
}

RemovalResult Refused(const std::string& name, DWORD error, TKLog* log) {
    if (error == ERROR_ACCESS_DENIED) {
        LogAdd(log, "Administrator rights needed to disable the service : " + name, kLogInfo);
        return RemovalResult::kNeedsAdministrator;
    }
    LogAdd(log, Win32Error("Unable to disable the service " + name, error).what(), kLogInfo);
    return RemovalResult::kKept;
}

}  // namespace

bool StartServiceNow(const std::string& name, TKLog* log) {
    ServiceHandle manager = Handle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ServiceHandle service =
        manager ? Handle(OpenServiceW(manager.get(), Widen(name).c_str(), SERVICE_START))
                : Handle(nullptr);
    if (service && StartServiceW(service.get(), 0, nullptr)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_ALREADY_RUNNING) return true;
    LogAdd(log, Win32Error("Unable to start the service " + name, error).what(), kLogInfo);
    return false;
}

// The whole Services key is read again only after a change below it: with a
// few hundred services, reading them at every poll would cost more than
// everything else. A watch of its own on the key (subtree) says when; where
// it cannot be armed, every read is a full one. After a change, the
// services are read again only when the sign of their keys moved.
void ServiceKind::Read(const StartupLocation& location, bool wow64, TKLog* log,
                       RecurringProblems* problems, std::vector<std::string>& lines) const {
    const bool changed =
        stale_ || !changes_ || WaitForSingleObject(changes_.get(), 0) != WAIT_TIMEOUT;
    if (!changed && cacheWow64_ == wow64) {
        if (!sign_) SignAsRead();
    } else if (!OpenAndArm(location, wow64)) {
        LogProblem(log, problems, "Unable to open " + KeyOf(location, wow64).Text());
        cached_.clear();
        stale_ = true;  // read in full once it opens, whatever its sign
    } else if (stale_ || cacheWow64_ != wow64) {
        ReadInFull(location, wow64, std::nullopt);
    } else {
        // Taken after the arming and before the read: a change after it
        // moves the next one. It stands in for the read for a while only
        // (SignTrustMs): a program with the rights to change a service
        // could set its key's time back.
        std::optional<std::string> sign = ServicesSign(opened_.get(), started_, settledBefore_());
        if (!sign || sign != sign_ || GetTickCount64() - readAt_ >= trustMs_) {
            ReadInFull(location, wow64, std::move(sign));
        }
    }
    lines.insert(lines.end(), cached_.begin(), cached_.end());
}

// Opens the Services key and arms its watch before the read: a change
// during the read signals the next one. The key of the last watch is
// closed first, since closing a watched key signals its event, which would
// make every read a full one.
bool ServiceKind::OpenAndArm(const StartupLocation& location, bool wow64) const {
    opened_.reset();
    RegKey services = OpenServices(location, wow64, kReadAccess | KEY_NOTIFY);
    if (!services) return false;
    if (!changes_) changes_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ResetEvent(changes_.get());
    if (RegNotifyChangeKeyValue(services.get(), TRUE,
                                REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, changes_.get(),
                                TRUE) != ERROR_SUCCESS) {
        changes_.reset();
    }
    opened_ = std::move(services);
    return true;
}

// `sign`: taken before the read, with the last read's list of the services
// that start by themselves (where this read's differs, the next sign does
// too, and the next change reads them all again, once); none at a first
// read, which a logon's need not wait for: a read that finds no change
// takes it then.
void ServiceKind::ReadInFull(const StartupLocation& location, bool wow64,
                             std::optional<std::string> sign) const {
    const auto start = std::chrono::steady_clock::now();
    sign_ = std::move(sign);
    cached_.clear();
    started_.clear();
    cacheWow64_ = wow64;
    stale_ = false;
    for (const std::wstring& name : SubkeyNames(opened_.get())) {
        ServiceFacts facts;
        if (!ReadFacts(opened_.get(), name, facts) || !StartsByItself(facts.start)) continue;
        started_.push_back(name);
        cached_.push_back(EntryToLine({location.tag, facts.name, ServiceCommand(facts)}));
    }
    readAt_ = GetTickCount64();
    trustMs_ = SignTrustMs(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
}

// The sign of the keys the kept lines were read from, taken at a read that
// found no change since the first one. The watch was armed before that
// read, so the keys are as read while it stays quiet, and were still when
// the sign was taken if it is quiet after.
void ServiceKind::SignAsRead() const {
    // A time that stays too recent (the clock set back since it was
    // written) gives no sign: asked again once a settling time has passed,
    // not at every poll.
    const uint64_t now = GetTickCount64();
    if (!changes_ || (signAskedAt_ && now - signAskedAt_ < kSettleTime / 10000)) return;
    signAskedAt_ = now;
    std::optional<std::string> sign = ServicesSign(opened_.get(), started_, settledBefore_());
    if (WaitForSingleObject(changes_.get(), 0) == WAIT_TIMEOUT) sign_ = std::move(sign);
}

WatchTarget ServiceKind::Watch(const StartupLocation& location, bool wow64) const {
    WatchTarget target = KeyWatch(location, wow64);
    target.subtree = true;  // a service's values are in its own key
    return target;
}

// Remove means disable: the start type goes into the journal first, then
// the service manager sets "disabled", and the registry must say so.
RemovalResult ServiceKind::Remove(const StartupLocation& location, const TSuEntry& entry,
                                  RemovalRecord record, const JournalFile& journal, TKLog* log,
                                  bool wow64) const {
    if (!IsServiceName(entry.Name)) {
        LogAdd(log, "Refused to change what is not a service : " + entry.Name, kLogInfo);
        return RemovalResult::kKept;
    }
    RegKey services = OpenServices(location, wow64, kReadAccess);
    ServiceFacts facts;
    if (!services || !ReadFacts(services.get(), Widen(entry.Name), facts) ||
        !StartsByItself(facts.start)) {
        LogAdd(log, "Service not found, or not starting by itself : " + entry.Name, kLogInfo);
        return RemovalResult::kGone;
    }
    if (ServiceCommand(facts) != entry.Command) {
        LogAdd(log, "Changed since it was listed, not removed : " + EntryToLine(entry), kLogInfo);
        return RemovalResult::kKept;
    }
    record.data = StartTypeText(facts.start, facts.delayed);
    stale_ = true;
    const auto recorded = SaveRecordFirst(journal, std::move(record), entry, log);
    if (!recorded) return RemovalResult::kNotJournaled;
    const DWORD error = SetStartType(entry.Name, kDisabledStart, false, RegKey());
    ServiceFacts now;
    if (error != ERROR_SUCCESS || !ReadFacts(services.get(), Widen(entry.Name), now) ||
        now.start != kDisabledStart) {
        recorded->RemovalFailed();
        return Refused(entry.Name, error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE, log);
    }
    LogAdd(log, "Service disabled : " + entry.Name, kLogInfo);
    recorded->RemovalDone();
    return RemovalResult::kRemoved;
}

// Restore puts the start type back. A service set to another start type
// meanwhile is changed only when the user says so.
RestoreResult ServiceKind::Restore(const StartupLocation& location, const RemovalRecord& record,
                                   const JournalFile&, TKLog* log,
                                   const AllowOverwrite& allowOverwrite) const {
    const std::optional<StartType> kept = ParseStartType(record.data);
    RegKey services = OpenServices(location, false, kReadAccess);
    RegKey key = services
                     ? OpenKey(services.get(), Widen(record.name), KEY_QUERY_VALUE | KEY_SET_VALUE)
                     : RegKey();
    ServiceFacts facts;
    if (!kept || !key || !ReadFacts(services.get(), Widen(record.name), facts)) {
        LogAdd(log, "Unable to restore, the service is gone : " + record.name, kLogInfo);
        return RestoreResult::kFailed;
    }
    const bool same = facts.start == kept->start && facts.delayed == kept->delayed;
    if (!same && facts.start != kDisabledStart && !allowOverwrite(record)) {
        return RestoreResult::kDeclined;
    }
    LogAdd(log, "Restoring : " + EntryToLine(RecordEntry(record)), kLogInfo);
    stale_ = true;
    if (const DWORD error = SetStartType(record.name, kept->start, kept->delayed, key);
        error != ERROR_SUCCESS) {
        LogAdd(log, Win32Error("Unable to restore the service " + record.name, error).what(),
               kLogInfo);
        return RestoreResult::kFailed;
    }
    return RestoreResult::kRestored;
}

}  // namespace pellaro
