// Names and commands that hold the separators of our own files, with the
// real exe: they are warned about, black-listed and removed like any other,
// and they plant nothing in the black list.
#include <gtest/gtest.h>

#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "actions/FileUtils_win.h"
#include "lists/ListFile.h"
#include "win32/Registry.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// Waits for the warning, presses "Add to Blacklist" and waits until the
// warning has gone; false when none came.
bool BlackListFromTheWarning(DWORD processId) {
    HWND warning = WaitForTopWindow("New entry detected !", 8000, processId);
    return warning && WaitUntil([&] { return ClickButton(warning, "Add to Blacklist"); }, 5000) &&
           WaitUntil([&] { return !FindTopWindow("New entry detected !", processId); }, 5000);
}

// Waits until the value is gone, noting whether a warning showed meanwhile.
bool GoneWithoutAWarning(const std::string& name, DWORD processId) {
    bool asked = false;
    const bool gone = WaitUntil(
        [&] {
            asked = asked || FindTopWindow("New entry detected !", processId) != nullptr;
            return !test::UserRunValueExists(name);
        },
        8000);
    return gone && !asked;
}

}  // namespace

TEST(HostileNamesE2e, SeparatorsInANameOrACommandChangeNothingElse) {
    for (const char* file : {"white.lst", "black.lst"}) {
        DeleteFileW(Widen(test::DataFolder() + file).c_str());
    }
    test::InstalledMark installed;
    test::ProgramCopy program("hostile", false);
    // Another program's entry, which a planted line would name.
    test::TemporaryValue bystander(HKEY_CURRENT_USER, test::kRunPath, 0, "PT AV", "C:\\av.exe");
    const std::string tabName = "PT Tab\tName";
    const std::string injector = "PT Injector";
    const std::string injected = "C:\\u.exe\r\nHKCU:Run\tPT AV\tC:\\av.exe";
    {
        Process pellaro = Launch(program.Path(), {});
        HWND window = WaitForFirstScan(pellaro.id);
        ASSERT_NE(window, nullptr);
        {
            test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, tabName, "C:\\t.exe");
            ASSERT_TRUE(BlackListFromTheWarning(pellaro.id));
            EXPECT_TRUE(WaitUntil([&] { return !test::UserRunValueExists(tabName); }, 5000));
        }
        {
            test::TemporaryValue again(HKEY_CURRENT_USER, test::kRunPath, 0, tabName, "C:\\t.exe");
            EXPECT_TRUE(GoneWithoutAWarning(tabName, pellaro.id)) << "back: removed, no question";
        }
        {
            test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, injector, injected);
            ASSERT_TRUE(BlackListFromTheWarning(pellaro.id));
            EXPECT_TRUE(WaitUntil([&] { return !test::UserRunValueExists(injector); }, 5000));
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForExit(pellaro, 20000), 0u);
    }
    std::string black;
    ReadTextFile(test::DataFolder() + "black.lst", black);
    EXPECT_EQ(ParseListText(black),
              (std::vector<std::string>{"HKCU:Run\tPT Tab\x1BtName\tC:\\t.exe",
                                        "HKCU:Run\tPT Injector\tC:\\u.exe\x1Br\x1BnHKCU:Run\x1BtPT "
                                        "AV\x1BtC:\\av.exe"}))
        << "one line each, nothing planted";

    // After a restart the lists are read back: no other entry is touched,
    // and the injector, written again, goes without a question.
    Process pellaro = Launch(program.Path(), {});
    HWND window = WaitForFirstScan(pellaro.id);
    ASSERT_NE(window, nullptr);
    {
        test::TemporaryValue again(HKEY_CURRENT_USER, test::kRunPath, 0, injector, injected);
        EXPECT_TRUE(GoneWithoutAWarning(injector, pellaro.id));
    }
    EXPECT_TRUE(test::UserRunValueExists("PT AV")) << "the bystander is untouched";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(pellaro, 20000), 0u);
    DeleteFileW(Widen(test::DataFolder() + "black.lst").c_str());
}

namespace {

// A Run value of the user by its exact name (NUL and lone surrogates kept),
// deleted with this object; one left by an earlier run that died goes first.
void DeleteRunValue(const std::wstring& name) {
    RegKey key = OpenKey(HKEY_CURRENT_USER, std::string(test::kRunPath), KEY_SET_VALUE);
    if (key) DeleteValue(key.get(), name);
}

class ExactRunValue {
public:
    ExactRunValue(std::wstring name, const std::wstring& data) : name_(std::move(name)) {
        DeleteRunValue(name_);
        RegKey key = CreateKey(HKEY_CURRENT_USER, std::string(test::kRunPath), KEY_SET_VALUE);
        const std::string_view bytes(reinterpret_cast<const char*>(data.c_str()),
                                     (data.size() + 1) * sizeof(wchar_t));
        ok_ = key && WriteRawValue(key.get(), name_, REG_SZ, bytes) == ERROR_SUCCESS;
    }
    ~ExactRunValue() { DeleteRunValue(name_); }
    ExactRunValue(const ExactRunValue&) = delete;
    ExactRunValue& operator=(const ExactRunValue&) = delete;

    bool ok() const { return ok_; }
    bool Exists() const {
        RegKey key = OpenKey(HKEY_CURRENT_USER, std::string(test::kRunPath), KEY_READ);
        DWORD type = 0;
        std::string data;
        return key && ReadRawValue(key.get(), name_, type, data);
    }

private:
    std::wstring name_;
    bool ok_ = false;
};

}  // namespace

// Windows stores names as UTF-16 units, valid text or not: a name with a
// NUL inside (written with the native call) or a lone surrogate is warned
// about like any other, and "Remove" removes that very value.
TEST(HostileNamesE2e, ANameNoTextCanHoldIsRemovedForReal) {
    DeleteFileW(Widen(test::DataFolder() + "Pellaro.log").c_str());
    test::InstalledMark installed;
    test::ProgramCopy program("unaddressable", false);
    // Bystanders, known from the first scan on, that the name cut at its
    // NUL or mended with U+FFFD would be taken for.
    const ExactRunValue cut(L"PT Nul", L"C:\\bystander.exe");
    const ExactRunValue mended(L"PT Lone \xFFFD half", L"C:\\bystander.exe");
    const std::wstring names[] = {std::wstring(L"PT Nul\0Tail", 11), L"PT Lone \xD800 half"};
    for (const std::wstring& name : names) DeleteRunValue(name);  // left by a run that died
    Process pellaro = Launch(program.Path(), {});
    HWND window = WaitForFirstScan(pellaro.id);
    ASSERT_NE(window, nullptr);
    for (const std::wstring& name : names) {
        const ExactRunValue odd(name, L"C:\\odd.exe");
        ASSERT_TRUE(odd.ok());
        HWND warning = WaitForTopWindow("New entry detected !", 8000, pellaro.id);
        ASSERT_NE(warning, nullptr) << Narrow(name);
        ASSERT_TRUE(WaitUntil([&] { return ClickButton(warning, "Remove"); }, 5000));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(warning); }, 5000));
        EXPECT_TRUE(WaitUntil([&] { return !odd.Exists(); }, 5000)) << Narrow(name);
    }
    EXPECT_TRUE(cut.Exists() && mended.Exists()) << "the bystanders stay";
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForExit(pellaro, 20000), 0u);
    EXPECT_EQ(test::FileText(test::DataFolder() + "Pellaro.log").find("Key/value not found"),
              std::string::npos);
}

// A character that a locale ignores makes another file: a known entry whose
// command gains a soft hyphen is new.
TEST(HostileNamesE2e, ACommandChangedByAnIgnorableCharacterIsWarnedAbout) {
    test::InstalledMark installed;
    test::ProgramCopy program("soft-hyphen", false);
    test::TemporaryValue known(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Upd", "C:\\Prog\\upd.exe");
    Process pellaro = Launch(program.Path(), {});
    HWND window = WaitForFirstScan(pellaro.id);
    ASSERT_NE(window, nullptr);
    test::TemporaryValue changed(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Upd",
                                 "C:\\Prog\\up\xC2\xAD"
                                 "d.exe");
    HWND warning = WaitForTopWindow("New entry detected !", 8000, pellaro.id);
    EXPECT_NE(warning, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForExit(pellaro, 20000), 0u);
}
