// Signatures and version resources for real: the test programs that the
// tests' setup signs (support/make-signed-files.sh), with its test root
// trusted in the prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "MainDlgFixture.h"
#include "RegistryFixture.h"
#include "TestSupport.h"
#include "TrustRoot.h"
#include "monitor/ProgramChecker_win.h"
#include "monitor/ProgramFacts_win.h"
#include "resource.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"

using namespace pellaro;
using test::MainDlgTest;

namespace {

const std::string kSigned = "C:\\pellaro-tests\\signed\\";

bool TrustTestRoot() { return test::TrustRootCertificate(kSigned + "root.der"); }

}  // namespace

TEST(ProgramFacts, EachSignatureStateAndTheVersionResource) {
    ASSERT_TRUE(TrustTestRoot()) << "the setup made the signed files";
    const struct {
        const char* file;
        Signature signature;
        const char* publisher;
    } cases[] = {
        {"signed.exe", Signature::kVerified, "Verified: Pellaro Test Signer"},
        {"tampered.exe", Signature::kNotValid, "Signature not valid"},
        {"untrusted.exe", Signature::kNotValid, "Signature not valid"},
        {"expired.exe", Signature::kNotValid, "Signature not valid"},
        {"unsigned.exe", Signature::kNotSigned, "Not signed"},
        {"missing.exe", Signature::kMissing, "File not found"},
    };
    for (const auto& c : cases) {
        const ProgramFacts facts = ReadProgramFacts(kSigned + c.file);
        EXPECT_EQ(facts.signature, c.signature) << c.file;
        EXPECT_EQ(PublisherText(facts), c.publisher) << c.file;
        EXPECT_EQ(IsDoubtful(facts.signature), c.signature != Signature::kVerified) << c.file;
    }
    // A version resource, and none.
    EXPECT_EQ(ReadProgramFacts(kSigned + "signed.exe").description, "Acme Disk Cleaner");
    EXPECT_EQ(ReadProgramFacts(kSigned + "unsigned.exe").description, "");
    // A program of the 64-bit system folder, as Windows runs it.
    const ProgramFacts notepad = ReadProgramFacts("C:\\windows\\system32\\notepad.exe");
    EXPECT_NE(notepad.signature, Signature::kMissing);
}

// The checker answers at once ("Checking..." until known), checks on its
// own thread, and checks a file again only once it changed.
TEST(ProgramChecker, ChecksOnceUntilTheFileChanges) {
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ProgramChecker checker(window, WM_APP + 77);
    const std::string copy = "C:\\pellaro-tests\\signed\\copy.exe";
    ASSERT_TRUE(CopyFileW(Widen(kSigned + "unsigned.exe").c_str(), Widen(copy).c_str(), FALSE));
    const TSuEntry entry{"HKCU:Run", "PT Checked", "\"" + copy + "\" /quiet"};
    EXPECT_EQ(checker.Facts(entry).signature, Signature::kChecking);
    test::PumpUntil([&] { return checker.ChecksDone() >= 1; }, 10000);
    const ProgramFacts facts = checker.Facts(entry);
    EXPECT_EQ(facts.signature, Signature::kNotSigned);
    EXPECT_EQ(facts.path, copy);
    test::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(checker.ChecksDone(), 1u) << "known: not checked again";

    ASSERT_TRUE(WriteFileAtomically(copy, "MZ changed"));
    EXPECT_EQ(checker.Facts(entry).signature, Signature::kChecking);
    test::PumpUntil([&] { return checker.ChecksDone() >= 2; }, 10000);
    EXPECT_EQ(checker.Facts(entry).signature, Signature::kNotSigned);
    EXPECT_EQ(checker.Facts({"HKCU:Run", "PT Gone", "C:\\gone\\x.exe"}).signature,
              Signature::kMissing);
    DeleteFileW(Widen(copy).c_str());
    DestroyWindow(window);
}

// The warning opens at once, then shows who signed the program when the
// check is done; a program that is not there is marked with the sign.
TEST_F(MainDlgTest, TheWarningFillsInWhoMadeTheProgram) {
    ASSERT_TRUE(TrustTestRoot());
    Open({});
    dlg_->AppEvtActivate();
    const struct {
        const char* command;
        const char* publisher;
        bool sign;
    } cases[] = {
        {"C:\\pellaro-tests\\signed\\signed.exe /run", "Verified: Pellaro Test Signer", false},
        {"C:\\pellaro-tests\\signed\\missing.exe", "File not found", true},
    };
    for (const auto& c : cases) {
        test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Publisher", c.command);
        std::wstring publisher, description;
        bool signShown = false;
        std::thread user([&] {
            HWND warning = nullptr;
            for (int i = 0; i < 1000 && !warning; ++i, Sleep(10)) {
                warning = FindWindowW(nullptr, L"New entry detected !");
            }
            wchar_t text[256] = {};
            for (int i = 0; i < 1000 && warning; ++i, Sleep(10)) {
                GetDlgItemTextW(warning, IDC_WARN_PUBLISHER_TXT, text, 256);
                // Set up, and the check done.
                if (text[0] != 0 && std::wstring(text) != L"Checking...") break;
            }
            publisher = text;
            GetDlgItemTextW(warning, IDC_WARN_DESCRIPTION_TXT, text, 256);
            description = text;
            signShown =
                GetWindowLongW(GetDlgItem(warning, IDC_WARN_DOUBT_ICO), GWL_STYLE) & WS_VISIBLE;
            PostMessageW(warning, WM_CLOSE, 0, 0);
        });
        dlg_->ScanEntries();
        user.join();
        EXPECT_EQ(publisher, Widen(c.publisher)) << c.command;
        EXPECT_EQ(signShown, c.sign) << c.command;
        if (!c.sign) {
            EXPECT_EQ(description, L"Acme Disk Cleaner");
        }
    }
    const auto& lines = dlg_->Log()->Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Publisher : Verified: Pellaro Test Signer : ") != std::string::npos;
    }));
}

// The main list shows who made each program in its own columns once the
// checks are done, without a scan.
TEST_F(MainDlgTest, TheListShowsThePublisherAndDescriptionOfEachProgram) {
    ASSERT_TRUE(TrustTestRoot());
    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Listed",
                               "\"C:\\pellaro-tests\\signed\\signed.exe\" --tray");
    Open({});
    dlg_->AppEvtActivate();
    HWND list = dlg_->EntryList().Handle();
    const auto cell = [&](int column) {
        wchar_t text[256] = {};
        ListView_GetItemText(list, test::RowOf(dlg_->EntryList(), "PT Listed"), column, text, 256);
        return std::wstring(text);
    };
    ASSERT_GE(test::RowOf(dlg_->EntryList(), "PT Listed"), 0);
    test::PumpUntil([&] { return cell(3) != L"Checking..."; }, 10000);
    EXPECT_EQ(cell(3), L"Verified: Pellaro Test Signer");
    EXPECT_EQ(cell(4), L"Acme Disk Cleaner");
}
