/*
 * Tests the settings store in the current user's registry: export to and import from an ini file,
 * moving settings into the file, removing the recorded program path and the maker key, and how the
 * settings dialog stores its Run value and choices. The fixture clears the settings key and the
 * Run value in both the user's key and the machine's 32-bit view before and after each test, so
 * each test starts with nothing stored. The helpers write and read registry values straight
 * through the Win32 API, so they check what the code under test wrote without going through it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "RegistryFixture.h"
#include "TestSupport.h"
#include "actions/FileUtils_win.h"
#include "app/IniFile.h"
#include "app/Settings_win.h"
#include "app/U_SettingsDlg.h"
#include "win32/Registry.h"

using namespace pellaro;

namespace {

// The settings key, read and written directly so the checks do not depend on the code under test.
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Dunmere\\Pellaro";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kProgram[] = "C:\\Apps\\Pellaro.exe";
// The only Run command accepted as the program's own: the program path followed by /minimized; a
// difference in letter case alone does not match.
constexpr char kOwnCommand[] = "C:\\Apps\\Pellaro.exe /minimized";

// Creates the settings key if needed, writes the named REG_DWORD and also writes a three-byte
// REG_BINARY "Binary", which export and move must leave alone.
void SetDword(const std::string& name, DWORD value) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, Widen(name).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                   sizeof value);
    const BYTE binary[] = {1, 2, 3};
    RegSetValueExW(key, L"Binary", 0, REG_BINARY, binary, sizeof binary);
    RegCloseKey(key);
}

// Reads a value through the given view; the size passed leaves the last wchar_t of the zeroed
// buffer free, so the text stays NUL-terminated even when the stored data has no terminator; if
// the key cannot be opened, text is left unchanged.
bool ReadValue(HKEY root, const wchar_t* path, REGSAM view, const wchar_t* name, DWORD& type,
               std::wstring& text) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
    wchar_t buffer[512] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    const bool found = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                        &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    text = buffer;
    return found;
}

// The Run value "Pellaro": the user's, or the machine's in the program's own
// (32-bit) view.
std::string RunValue(HKEY root) {
    DWORD type = 0;
    std::wstring text;
    const REGSAM view = root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0;
    return ReadValue(root, kRunKey, view, L"Pellaro", type, text) ? Narrow(text) : "<none>";
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // Removes the settings key and the Run value from both places it may be written; a missing key
    // or value is skipped.
    static void Clean() {
        DeleteSettingsKey("Pellaro");
        for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            HKEY key = nullptr;
            const REGSAM view = root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0;
            if (RegOpenKeyExW(root, kRunKey, 0, KEY_SET_VALUE | view, &key) == ERROR_SUCCESS) {
                RegDeleteValueW(key, L"Pellaro");
                RegCloseKey(key);
            }
        }
    }
    // Each test gets its own folder for the ini files it writes.
    test::ScratchFolder folder_{"settings"};
};

}  // namespace

TEST_F(SettingsTest, ExportThenImportGivesBackStringsAndSignedDwords) {
    ASSERT_TRUE(WriteSetting("DisableLightDark", "1"));
    ASSERT_TRUE(WriteBoolSetting("Portable", true));
    // Portable is first written through the bool setter and then overwritten with "Yes", so the
    // export must carry only the last string stored.
    ASSERT_TRUE(WriteSetting("Portable", "Yes"));
    // Stored as the 32-bit pattern of -5; the export must write it signed as "-5", and the import
    // must write back the same pattern, checked by reading it as int below.
    SetDword("Count", static_cast<DWORD>(-5));
    // The file starts with a comment and an unrelated section, which the export must keep
    // unchanged at its start.
    const std::string ini = folder_.File("settings.ini", "; kept\r\n[Other]\r\nX=1\r\n");

    ASSERT_TRUE(ExportSettings("Pellaro", ini));
    std::string text;
    ASSERT_TRUE(ReadTextFile(ini, text));
    const IniDocument document(text);
    // Compared as an ordered list, so the Settings section must hold exactly these two pairs in
    // this order and nothing else.
    EXPECT_EQ(document.Section("Settings"), (std::vector<std::pair<std::string, std::string>>{
                                                {"DisableLightDark", "1"}, {"Portable", "Yes"}}));
    EXPECT_EQ(document.Value("Settings_DWORD", "Count"), "-5");
    EXPECT_FALSE(document.Value("Settings", "Binary").has_value()) << "other types stay out";
    EXPECT_TRUE(text.starts_with("; kept\r\n[Other]\r\nX=1\r\n")) << "unrelated lines kept";

    // The key is deleted so that after the import every value can only have come from the file.
    DeleteSettingsKey("Pellaro");
    EXPECT_EQ(ReadSetting("Portable"), "");
    ImportSettings("Pellaro", ini);
    EXPECT_EQ(ReadSetting("DisableLightDark"), "1");
    EXPECT_EQ(ReadSetting("Portable"), "Yes");
    DWORD type = 0;
    std::wstring raw;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD count = 0;
    DWORD size = sizeof count;
    ASSERT_EQ(
        RegQueryValueExW(key, L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(static_cast<int>(count), -5);
}

TEST_F(SettingsTest, AFailedExportLeavesRegistryAndFileAlone) {
    WriteSetting("Portable", "Yes");
    // Fails because the target folder does not exist.
    EXPECT_FALSE(ExportSettings("Pellaro", folder_.Path() + "\\missing\\settings.ini"));
    const std::string readOnly = folder_.File("settings.ini", "[Settings]\r\nPortable=No\r\n");
    SetFileAttributesW(Widen(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
    // Fails because the file is read-only; the checks below show its bytes and the registry are
    // unchanged.
    EXPECT_FALSE(ExportSettings("Pellaro", readOnly));
    std::string text;
    // Raw bytes are compared, so even the line endings must be unchanged.
    ReadFileBytes(readOnly, text);
    EXPECT_EQ(text, "[Settings]\r\nPortable=No\r\n");
    EXPECT_EQ(ReadSetting("Portable"), "Yes");
}

// A portable copy's exit takes out of the registry only what the file now
// holds as it was; the rest stays, and the key with it.
TEST_F(SettingsTest, MovingToTheIniFileLeavesWhatItCannotHold) {
    const std::string ini = folder_.File("settings.ini", "");
    ASSERT_TRUE(WriteSetting("DisableLightDark", "1"));
    SetDword("Count", 7);  // and a REG_BINARY "Binary"
    // Each kept value is one the ini file cannot hold so that it reads back the same, so it must
    // stay in the registry; data includes its NUL, so std::wstring(L"x", 2) is x plus NUL and is
    // written as 2 × 2 = 4 bytes.
    const struct {
        const char* why;
        std::wstring name;
        DWORD type;
        std::wstring data;  // with its NUL
    } kept[] = {
        {"a name with =", L"a=b", REG_SZ, std::wstring(L"x", 2)},
        {"a name with a blank at its start", L" lead", REG_SZ, std::wstring(L"x", 2)},
        {"a name like a section", L"[x", REG_SZ, std::wstring(L"x", 2)},
        {"a NUL inside a string", L"Nul", REG_SZ, std::wstring(L"a\0b", 4)},
        {"an expandable string", L"Expand", REG_EXPAND_SZ, std::wstring(L"%x%", 4)},
    };
    {
        RegKey key = OpenKey(HKEY_CURRENT_USER, Narrow(kSettingsKey), KEY_SET_VALUE);
        ASSERT_TRUE(key);
        for (const auto& value : kept) {
            RegSetValueExW(key.get(), value.name.c_str(), 0, value.type,
                           reinterpret_cast<const BYTE*>(value.data.data()),
                           static_cast<DWORD>(value.data.size() * sizeof(wchar_t)));
        }
    }
    ASSERT_TRUE(MoveSettingsToIni("Pellaro", ini));
    std::string text;
    ReadTextFile(ini, text);
    const IniDocument document(text);
    EXPECT_EQ(document.Value("Settings", "DisableLightDark"), "1");
    EXPECT_EQ(document.Value("Settings_DWORD", "Count"), "7");
    // A string with a NUL inside would be cut at the NUL, so the file must not hold a shortened
    // copy.
    EXPECT_FALSE(document.Value("Settings", "Nul").has_value()) << "no cut-off copy to import";
    RegKey key = OpenKey(HKEY_CURRENT_USER, Narrow(kSettingsKey), KEY_READ);
    ASSERT_TRUE(key);
    const auto present = [&](const std::wstring& name) {
        return RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    };
    EXPECT_FALSE(present(L"DisableLightDark"));
    EXPECT_FALSE(present(L"Count"));
    EXPECT_TRUE(present(L"Binary")) << "another type";
    for (const auto& value : kept) EXPECT_TRUE(present(value.name)) << value.why;
    // Closes the read handle before the key is deleted and written again.
    key.reset();

    // With only what the file holds, the key goes.
    DeleteSettingsKey("Pellaro");
    ASSERT_TRUE(WriteSetting("Portable", "Yes"));
    ASSERT_TRUE(MoveSettingsToIni("Pellaro", ini));
    // After moving only Portable, which the file can hold, the whole key is gone and OpenKey gives
    // an empty RegKey.
    EXPECT_FALSE(OpenKey(HKEY_CURRENT_USER, Narrow(kSettingsKey), KEY_READ));
}

TEST_F(SettingsTest, ImportTakesWhatItCanFromABadFile) {
    // Starts with control bytes including a NUL, then a DWORD section with a value that is no
    // number and one beyond 32 bits, then a Settings section with A given twice and B empty.
    static const char kBad[] =
        "\x01\x02\x00garbage\r\n[Settings_DWORD]\r\nNotANumber=abc\r\nBig=99999999999\r\n"
        "[Settings]\r\nA=1\r\nA=2\r\nB=\r\n";
    // Using the length sizeof kBad - 1 keeps the NUL inside the text and drops only the literal's
    // terminator; building the string from the pointer alone would stop at that first NUL.
    const std::string ini = folder_.File("settings.ini", std::string(kBad, sizeof kBad - 1));
    ImportSettings("Pellaro", ini);
    EXPECT_EQ(ReadSetting("A"), "1") << "a duplicate name takes its first value";
    DWORD type = 0;
    std::wstring text;
    // An empty value in the file is still written, as an empty string.
    EXPECT_TRUE(ReadValue(HKEY_CURRENT_USER, kSettingsKey, 0, L"B", type, text));
    EXPECT_EQ(text, L"");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    // Starts at 7, so reading 0 shows NotANumber was written as 0; had it been left out, the query
    // would fail and 7 would remain.
    DWORD number = 7;
    DWORD size = sizeof number;
    RegQueryValueExW(key, L"NotANumber", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
    RegCloseKey(key);
    EXPECT_EQ(number, 0u);
    ImportSettings("Pellaro", folder_.Path() + "\\missing.ini");  // reads as empty
    EXPECT_EQ(ReadSetting("A"), "1") << "a missing file changes nothing";
}

TEST_F(SettingsTest, RecordedPathAndMakerKeyGoWhenNothingElseIsLeft) {
    RecordProgramPath("Pellaro", kProgram);
    EXPECT_TRUE(ProgramPathRecorded("Pellaro"));
    WriteSetting("Portable", "Yes");
    // The settings key still holds Portable, so the maker key is not empty and the recorded path
    // stays.
    RemoveMakerKeyIfEmpty();
    EXPECT_TRUE(ProgramPathRecorded("Pellaro")) << "not empty: stays";
    DeleteSettingsKey("Pellaro");
    DeleteProgramPathValue("Pellaro");
    DeleteProgramPathValue("Pellaro");  // deleting a missing value is no error
    EXPECT_FALSE(ProgramPathRecorded("Pellaro"));
    // With the settings key and the path value both gone, the maker key is empty and is removed;
    // the open below must fail.
    RemoveMakerKeyIfEmpty();
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Dunmere", 0, KEY_READ, &key),
              ERROR_SUCCESS);
}

TEST_F(SettingsTest, RunValueGoesToTheUserForAStandardUserAndToTheMachineForAnAdministrator) {
    // The second argument decides whether the dialog acts as an administrator; StoreChoices takes
    // the startup choice first and the light/dark choice second, as ReadChoices and the
    // DisableLightDark checks show.
    const TSettingsDlg standard(kProgram, [] { return false; });
    standard.StoreChoices({true, false});
    EXPECT_EQ(RunValue(HKEY_CURRENT_USER), kOwnCommand);
    EXPECT_EQ(RunValue(HKEY_LOCAL_MACHINE), "<none>") << "the machine's key untouched";
    EXPECT_EQ(ReadSetting("DisableLightDark"), "0");

    const TSettingsDlg administrator(kProgram, [] { return true; });
    administrator.StoreChoices({true, true});
    EXPECT_EQ(RunValue(HKEY_LOCAL_MACHINE), kOwnCommand) << "in the program's own view";
    EXPECT_EQ(RunValue(HKEY_CURRENT_USER), "<none>") << "never both";
    EXPECT_EQ(ReadSetting("DisableLightDark"), "1");
    EXPECT_TRUE(administrator.ReadChoices().loadAtStartup);

    // Turning startup off as administrator removes the machine's Run value again.
    administrator.StoreChoices({false, true});
    EXPECT_EQ(RunValue(HKEY_LOCAL_MACHINE), "<none>");
}

TEST_F(SettingsTest, ShownChoicesNeedTheExactRunValue) {
    TSettingsDlg dlg(kProgram, [] { return false; });
    EXPECT_FALSE(dlg.ReadChoices().loadAtStartup);
    EXPECT_FALSE(dlg.ReadChoices().disableLightDark);
    // Same command in lower case, which ReadChoices must not take as the program's own.
    test::TemporaryValue differentCase(HKEY_CURRENT_USER,
                                       "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                                       "Pellaro", "c:\\apps\\pellaro.exe /minimized");
    EXPECT_FALSE(dlg.ReadChoices().loadAtStartup) << "letter case counts";
    dlg.StoreChoices({true, false});
    EXPECT_EQ(RunValue(HKEY_CURRENT_USER), kOwnCommand) << "rewritten in the exact form";
    EXPECT_TRUE(dlg.ReadChoices().loadAtStartup);

    WriteSetting("DisableLightDark", "yes");
    EXPECT_FALSE(dlg.ReadChoices().disableLightDark) << "only \"1\" counts";
    dlg.StoreChoices({false, false});
    // ForceStartup makes ReadChoices report startup as chosen even though the StoreChoices call
    // just before removed the Run value.
    dlg.ForceStartup = true;
    EXPECT_TRUE(dlg.ReadChoices().loadAtStartup);
}

TEST_F(SettingsTest, TheDialogShowsTheChoicesAndSaveStoresThem) {
    TSettingsDlg dlg(kProgram, [] { return false; });
    dlg.ForceStartup = true;
    bool startupShown = false, shadingShown = true;
    std::string caption;
    // Execute runs the modal dialog and blocks, so this thread waits up to 500 × 20 ms = 10 s for
    // it, records its caption and the state of both check boxes, clicks 3002 and then OK.
    std::thread user([&] {
        HWND box = nullptr;
        for (int i = 0; i < 500 && !box; ++i, Sleep(20)) box = FindWindowW(nullptr, L"Settings");
        if (!box) return;
        wchar_t text[64] = {};
        GetWindowTextW(box, text, 64);
        caption = Narrow(text);
        startupShown = IsDlgButtonChecked(box, 3001) == BST_CHECKED;
        shadingShown = IsDlgButtonChecked(box, 3002) == BST_CHECKED;
        // The box starts unchecked, so one click checks it and the save stores DisableLightDark as
        // "1"; the startup box is checked through ForceStartup, so the save writes the user's Run
        // value.
        SendMessageW(GetDlgItem(box, 3002), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    });
    const INT_PTR result = dlg.Execute(GetModuleHandleW(nullptr), nullptr);
    user.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(caption, "Settings");
    EXPECT_TRUE(startupShown) << "ForceStartup ticks it";
    EXPECT_FALSE(shadingShown);
    EXPECT_EQ(RunValue(HKEY_CURRENT_USER), kOwnCommand);
    EXPECT_EQ(ReadSetting("DisableLightDark"), "1");
}
