// Services as entries, with real services made through the service manager
// of the prefix: listed when they start by themselves, disabled by a
// removal, their start type put back by a restore, and disabled again when
// a black-listed one is switched back on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "MainDlgFixture.h"
#include "TestSupport.h"
#include "actions/Removal_win.h"
#include "monitor/ServiceKind_win.h"
#include "monitor/ServiceRules.h"
#include "monitor/WatchedLocations_win.h"
#include "win32/Registry.h"

using namespace pellaro;
using test::MainDlgTest;

namespace {

constexpr char kServicesPath[] = "SYSTEM\\CurrentControlSet\\Services\\";

// A service of the prefix for the test's lifetime; made anew when a test
// that died left it.
class TemporaryService {
public:
    TemporaryService(const wchar_t* name, const wchar_t* imagePath, DWORD start) : name_(name) {
        manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (SC_HANDLE old = OpenServiceW(manager_, name, DELETE)) {
            DeleteService(old);
            CloseServiceHandle(old);
        }
        service_ = CreateServiceW(manager_, name, name, SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, start, SERVICE_ERROR_IGNORE, imagePath,
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~TemporaryService() {
        if (service_) {
            DeleteService(service_);
            CloseServiceHandle(service_);
        }
        if (manager_) CloseServiceHandle(manager_);
    }
    bool ok() const { return service_ != nullptr; }
    // As another program would: through the service manager.
    void SetStart(DWORD start) const {
        ChangeServiceConfigW(service_, SERVICE_NO_CHANGE, start, SERVICE_NO_CHANGE, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    uint32_t Start() const {
        RegKey key = OpenKey(HKEY_LOCAL_MACHINE, std::string(kServicesPath) + Narrow(name_),
                             KEY_QUERY_VALUE);
        DWORD type = 0;
        std::string data;
        uint32_t start = 99;
        if (key && ReadRawValue(key.get(), L"Start", type, data) && data.size() == 4) {
            std::memcpy(&start, data.data(), 4);
        }
        return start;
    }

private:
    std::wstring name_;
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

// Whether the scan lists the line (or not), waiting a moment: the Services
// key's own watch may signal a moment after the change.
bool ListedIs(const std::string& line, bool listed) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const std::vector<std::string> lines = ReadStartupLocations(nullptr, true);
        if ((std::find(lines.begin(), lines.end(), line) != lines.end()) == listed) return true;
        Sleep(10);
    }
    return false;
}
bool Listed(const std::string& line) { return ListedIs(line, true); }
bool Unlisted(const std::string& line) { return ListedIs(line, false); }

}  // namespace

TEST(ServiceKind, AnAutomaticServiceIsListedDisabledByRemovalAndRestored) {
    TemporaryService automatic(L"PellaroTestAuto", L"C:\\pt\\svc.exe -run", SERVICE_AUTO_START);
    TemporaryService demand(L"PellaroTestDemand", L"C:\\pt\\demand.exe", SERVICE_DEMAND_START);
    ASSERT_TRUE(automatic.ok() && demand.ok());
    const std::string line = "Service\tPellaroTestAuto\tC:\\pt\\svc.exe -run";
    EXPECT_TRUE(Listed(line));
    EXPECT_TRUE(Unlisted("Service\tPellaroTestDemand\tC:\\pt\\demand.exe"))
        << "started on demand: no entry";

    // The DLL a shared process loads is part of the command: a new one is a
    // new entry.
    {
        RegKey parameters =
            CreateKey(HKEY_LOCAL_MACHINE,
                      std::string(kServicesPath) + "PellaroTestAuto\\Parameters", KEY_SET_VALUE);
        WriteStringValue(parameters.get(), L"ServiceDll", "C:\\pt\\helper.dll", REG_EXPAND_SZ);
    }
    EXPECT_TRUE(Listed(line + " | ServiceDll: C:\\pt\\helper.dll"));
    {
        RegKey parameters =
            OpenKey(HKEY_LOCAL_MACHINE, std::string(kServicesPath) + "PellaroTestAuto\\Parameters",
                    KEY_SET_VALUE);
        DeleteValue(parameters.get(), L"ServiceDll");
    }
    ASSERT_TRUE(Listed(line));

    // "Run now" asks the service manager, which cannot start a program
    // that is not there.
    {
        test::CapturingLog runLog;
        EXPECT_FALSE(StartServiceNow("PellaroTestAuto", runLog.get()));
        ASSERT_FALSE(runLog.get()->Lines().empty());
        EXPECT_NE(runLog.get()->Lines().front().find("Unable to start the service PellaroTestAuto"),
                  std::string::npos);
    }

    test::ScratchFolder data("service-journal");
    const JournalFile journal(data.Path() + "\\");
    test::CapturingLog log;
    const TSuEntry entry = LineToEntry(line);
    EXPECT_EQ(RemoveEntry({"Service", "PellaroTestAuto", "C:\\other.exe"}, RemovalReason::kUser,
                          journal, log.get(), true),
              RemovalResult::kKept)
        << "changed since it was listed";
    EXPECT_EQ(RemoveEntry(entry, RemovalReason::kUser, journal, log.get(), true),
              RemovalResult::kRemoved);
    EXPECT_EQ(automatic.Start(), kDisabledStart) << "remove means disable";
    EXPECT_TRUE(Unlisted(line));
    const std::vector<RemovalRecord> records = journal.Records(nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].data, "2");
    EXPECT_EQ(records[0].kind, "service");

    EXPECT_EQ(
        RestoreRecord(records[0], journal, log.get(), [](const RemovalRecord&) { return false; }),
        RestoreResult::kRestored)
        << "a disabled service needs no question";
    EXPECT_EQ(automatic.Start(), kAutoStart);
    EXPECT_TRUE(Listed(line));
    EXPECT_TRUE(journal.Records(nullptr).empty());
}

// Black-listed, a service switched back on is disabled again at the next
// scan.
// After a change below the Services key, the services are read again only
// when the times of the keys they are read from moved (their sign, taken
// at a read that found no change). Every change that shows in a line moves
// them: here every time counts as settled, so the sign alone decides
// whether the read is a full one.
TEST(ServiceKind, EveryChangeThatShowsInALineIsReadAgain) {
    const ServiceKind kind([] { return UINT64_MAX; });
    const StartupLocation& location = *FindLocation("Service");
    const std::string services = kServicesPath;
    const auto write = [&](const std::string& key, const wchar_t* name, DWORD type,
                           const std::wstring& text, DWORD number = 0) {
        RegKey open = CreateKey(HKEY_LOCAL_MACHINE, services + key, KEY_SET_VALUE);
        if (type == REG_DWORD) {
            RegSetValueExW(open.get(), name, 0, type, reinterpret_cast<const BYTE*>(&number), 4);
        } else {
            RegSetValueExW(open.get(), name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        }
    };
    const auto shared = [&](const std::string& name, DWORD start) {
        write(name, L"Start", REG_DWORD, L"", start);
        write(name, L"Type", REG_DWORD, L"", SERVICE_WIN32_SHARE_PROCESS);
        write(name, L"ImagePath", REG_EXPAND_SZ, L"C:\\svchost.exe -k pt");
        write(name + "\\Parameters", L"ServiceDll", REG_EXPAND_SZ, L"C:\\one.dll");
    };
    shared("PT Sign Auto", SERVICE_AUTO_START);
    shared("PT Sign Demand", SERVICE_DEMAND_START);
    // Listed (or not) once the kind's own watch has seen the change.
    const auto listedIs = [&](const std::string& line, bool listed) {
        for (int attempt = 0; attempt < 50; ++attempt, Sleep(10)) {
            std::vector<std::string> lines;
            kind.Read(location, true, nullptr, nullptr, lines);
            if ((std::find(lines.begin(), lines.end(), line) != lines.end()) == listed) return true;
        }
        return false;
    };
    const std::string autoLine = "Service\tPT Sign Auto\tC:\\svchost.exe -k pt";
    ASSERT_TRUE(listedIs(autoLine + " | ServiceDll: C:\\one.dll", true));

    const struct {
        const char* what;
        std::function<void()> change;
        std::string line;
        bool listed;
    } changes[] = {
        {"a write deep below a service, then its DLL",
         [&] {
             write("PT Sign Auto\\State\\Deep", L"x", REG_SZ, L"deep");
             write("PT Sign Auto\\Parameters", L"ServiceDll", REG_EXPAND_SZ, L"C:\\two.dll");
         },
         autoLine + " | ServiceDll: C:\\two.dll", true},
        {"its image path",
         [&] { write("PT Sign Auto", L"ImagePath", REG_EXPAND_SZ, L"C:\\other.exe"); },
         "Service\tPT Sign Auto\tC:\\other.exe | ServiceDll: C:\\two.dll", true},
        {"a service switched to start by itself",
         [&] { write("PT Sign Demand", L"Start", REG_DWORD, L"", SERVICE_AUTO_START); },
         "Service\tPT Sign Demand\tC:\\svchost.exe -k pt | ServiceDll: C:\\one.dll", true},
        {"the DLL of the service just switched on",
         [&] {
             write("PT Sign Demand\\Parameters", L"ServiceDll", REG_EXPAND_SZ, L"C:\\three.dll");
         },
         "Service\tPT Sign Demand\tC:\\svchost.exe -k pt | ServiceDll: C:\\three.dll", true},
        {"a service deleted",
         [&] { RegDeleteTreeW(HKEY_LOCAL_MACHINE, Widen(services + "PT Sign Auto").c_str()); },
         "Service\tPT Sign Auto\tC:\\other.exe | ServiceDll: C:\\two.dll", false},
    };
    for (const auto& c : changes) {
        std::vector<std::string> quiet;
        kind.Read(location, true, nullptr, nullptr, quiet);  // no change: it signs what it read
        c.change();
        EXPECT_TRUE(listedIs(c.line, c.listed)) << c.what;
    }
    for (const char* name : {"PT Sign Auto", "PT Sign Demand"}) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, Widen(services + name).c_str());
    }
}

TEST_F(MainDlgTest, ABlackListedServiceSwitchedBackOnIsDisabledAgain) {
    TemporaryService service(L"PellaroTestBlack", L"C:\\pt\\black.exe", SERVICE_AUTO_START);
    ASSERT_TRUE(service.ok());
    test::MakeDataFolder();
    Open({});
    dlg_->AppEvtActivate();
    dlg_->AddToBlackList(std::vector{TSuEntry{"Service", "PellaroTestBlack", "C:\\pt\\black.exe"}});
    EXPECT_EQ(service.Start(), kDisabledStart);
    service.SetStart(SERVICE_AUTO_START);
    ASSERT_EQ(service.Start(), kAutoStart);
    for (int scan = 0; scan < 50 && service.Start() != kDisabledStart; ++scan) {
        dlg_->ScanEntries();
        Sleep(10);
    }
    EXPECT_EQ(service.Start(), kDisabledStart);
    for (const char* file : {"white.lst", "black.lst", "removed.journal"}) {
        DeleteFileW(Widen(test::DataFolder() + file).c_str());
    }
}
