// Signatures and version resources for real: the test programs that the
// tests' setup signs (support/make-signed-files.sh), with its test root
// trusted in the prefix.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "MainDlgFixture.h"
#include "RegistryFixture.h"
#include "TestSupport.h"
#include "TrustRoot.h"
#include "lists/ListFile.h"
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

// The checker answers at once ("Checking..." until known), finds the
// program and checks it on its own thread, and checks a file again only
// once it changed.
TEST(ProgramChecker, ChecksOnceUntilTheFileChanges) {
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ProgramChecker checker(window, WM_APP + 77);
    const std::string copy = "C:\\pellaro-tests\\signed\\copy.exe";
    ASSERT_TRUE(CopyFileW(Widen(kSigned + "unsigned.exe").c_str(), Widen(copy).c_str(), FALSE));
    const TSuEntry entry{"HKCU:Run", "PT Checked", "\"" + copy + "\" /quiet"};
    EXPECT_EQ(checker.Listed(entry), ProgramFacts{}) << "nothing known, not even the path";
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
    // A program that is not there: missing once it was looked for, and
    // nothing checked.
    const TSuEntry gone{"HKCU:Run", "PT Gone", "C:\\gone\\x.exe"};
    EXPECT_EQ(checker.Facts(gone).signature, Signature::kChecking);
    test::PumpUntil([&] { return checker.Facts(gone).signature != Signature::kChecking; }, 10000);
    EXPECT_EQ(checker.Facts(gone).signature, Signature::kMissing);
    EXPECT_EQ(checker.Facts(gone).path, "C:\\gone\\x.exe");
    EXPECT_EQ(checker.ChecksDone(), 2u);
    DeleteFileW(Widen(copy).c_str());
    DestroyWindow(window);
}

// A check never holds a program against the user or an installer: the
// file can be deleted while it is open for the check.
TEST(ProgramChecker, AFileUnderCheckCanBeDeleted) {
    const std::string copy = kSigned + "held.exe";
    ASSERT_TRUE(CopyFileW(Widen(kSigned + "signed.exe").c_str(), Widen(copy).c_str(), FALSE));
    const FileHandle held = OpenProgramFile(Widen(copy));
    ASSERT_TRUE(held);
    EXPECT_TRUE(DeleteFileW(Widen(copy).c_str())) << GetLastError();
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
        std::atomic<bool> answered = false;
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
            answered = true;
        });
        // Through the poll, which holds the checks back until its scan: the
        // warning it opens must not wait on them.
        dlg_->PollScan();
        test::PumpUntil([&] { return answered.load(); }, 20000);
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
    EXPECT_GE(ListView_GetColumnWidth(list, 3),
              ListView_GetStringWidth(list, L"Verified: Pellaro Test Signer"))
        << "the column widened to what it learnt";
}

namespace {

// A click on a column's header, as the list tells its window (the column
// may be out of sight).
void ClickHeader(HWND list, int column) {
    NMLISTVIEW click = {};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageW(GetParent(list), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
}

// The names of a list's rows that start with `prefix`, top to bottom.
std::vector<std::string> NamesInOrder(const EntryListView& list, const std::string& prefix) {
    std::vector<std::string> names;
    for (int row = 0; row < list.RowCount(); ++row) {
        const std::string name = list.ItemToEntry(row).Name;
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
}

}  // namespace

// Any column sorts the rows, the publisher's too, ignoring case; the order
// holds through a rebuild, and a command still takes the entries it shows.
TEST_F(MainDlgTest, AHeaderClickSortsTheRowsByThatColumn) {
    ASSERT_TRUE(TrustTestRoot());
    const struct {
        const char* name;
        const char* program;
    } rows[] = {{"PT Sort a", "signed.exe"},
                {"PT Sort B", "missing.exe"},
                {"PT Sort c", "unsigned.exe"},
                {"PT Sort D", "tampered.exe"}};
    std::vector<std::unique_ptr<test::TemporaryValue>> values;
    for (const auto& row : rows) {
        values.push_back(std::make_unique<test::TemporaryValue>(
            HKEY_CURRENT_USER, test::kRunPath, 0, row.name, kSigned + row.program));
    }
    Open({});
    dlg_->AppEvtActivate();
    const EntryListView& list = dlg_->EntryList();
    ASSERT_EQ(NamesInOrder(list, "PT Sort ").size(), 4u);
    // The rows show what is known (refreshed once per burst of checks).
    const auto allKnown = [&] {
        for (int row = 0; row < list.RowCount(); ++row) {
            wchar_t text[64] = {};
            ListView_GetItemText(list.Handle(), row, 3, text, 64);
            if (std::wstring(text) == L"Checking...") return false;
        }
        return true;
    };
    test::PumpUntil(allKnown, 10000);

    using Names = std::vector<std::string>;
    ClickHeader(list.Handle(), 1);
    EXPECT_EQ(NamesInOrder(list, "PT Sort "),
              (Names{"PT Sort a", "PT Sort B", "PT Sort c", "PT Sort D"}));
    ClickHeader(list.Handle(), 1);
    EXPECT_EQ(NamesInOrder(list, "PT Sort "),
              (Names{"PT Sort D", "PT Sort c", "PT Sort B", "PT Sort a"}))
        << "the second click: the other way round";
    ClickHeader(list.Handle(), 3);
    // "File not found", "Not signed", "Signature not valid", "Verified: ...".
    const Names byPublisher = {"PT Sort B", "PT Sort c", "PT Sort D", "PT Sort a"};
    EXPECT_EQ(NamesInOrder(list, "PT Sort "), byPublisher);

    const int row = test::RowOf(list, "PT Sort c");
    test::SelectOnly(list, {row});
    ASSERT_EQ(list.SelectedEntries().size(), 1u);
    EXPECT_EQ(list.SelectedEntries()[0].Command, kSigned + "unsigned.exe");

    // A new row (known: no warning) goes where the order puts it, once
    // its program is known.
    dlg_->WhiteList()->Add("HKCU:Run\tPT Sort e\t" + kSigned + "missing.exe /again");
    test::TemporaryValue added(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Sort e",
                               kSigned + "missing.exe /again");
    dlg_->ScanEntries();
    test::PumpUntil(allKnown, 10000);
    EXPECT_EQ(NamesInOrder(list, "PT Sort "),
              (Names{"PT Sort B", "PT Sort e", "PT Sort c", "PT Sort D", "PT Sort a"}));
}

// The window of entries that appeared while the program was not running
// shows who made each one's program, filled in as the checks end, sorts by
// a column, and the log names each one's publisher.
TEST_F(MainDlgTest, TheNewEntriesWindowShowsWhoMadeEachProgram) {
    ASSERT_TRUE(TrustTestRoot());
    Open({});
    dlg_->AppEvtActivate();
    // What this run knew, as an earlier run leaves it (a portable copy's
    // close takes its data folder away).
    const std::string snapshotPath = dlg_->DataFolder() + kSnapshotFile;
    const std::string snapshot = test::FileText(snapshotPath);
    ASSERT_FALSE(snapshot.empty());
    SendMessageW(dlg_->Handle(), WM_CLOSE, 0, 0);
    test::DrainMessages();
    SHCreateDirectoryExW(nullptr, Widen(dlg_->DataFolder()).c_str(), nullptr);
    ASSERT_TRUE(WriteTextFile(snapshotPath, snapshot));
    test::TemporaryValue signedOne(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Group A",
                                   kSigned + "signed.exe");
    test::TemporaryValue missing(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Group B",
                                 kSigned + "missing.exe");
    Open({});
    std::vector<std::vector<std::wstring>> seen;  // name and publisher per row, as shown
    std::vector<std::wstring> sortedNames;
    std::thread user([&] {
        HWND window = nullptr;
        for (int i = 0; i < 1000 && !window; ++i, Sleep(10)) {
            window = FindWindowW(nullptr, L"New entries detected !");
        }
        HWND rows = window ? GetDlgItem(window, IDC_NEWENTRIES_LST) : nullptr;
        const auto cell = [&](int row, int column) {
            wchar_t text[256] = {};
            ListView_GetItemText(rows, row, column, text, 256);
            return std::wstring(text);
        };
        const auto known = [&] {
            if (ListView_GetItemCount(rows) != 2) return false;
            for (int row = 0; row < 2; ++row) {
                if (cell(row, 3).empty() || cell(row, 3) == L"Checking...") return false;
            }
            return true;
        };
        for (int i = 0; i < 1000 && rows && !known(); ++i) Sleep(10);
        for (int row = 0; rows && row < ListView_GetItemCount(rows); ++row) {
            seen.push_back({cell(row, 1), cell(row, 3), cell(row, 4)});
        }
        if (rows) {
            ClickHeader(rows, 3);
            for (int row = 0; row < ListView_GetItemCount(rows); ++row) {
                sortedNames.push_back(cell(row, 1));
            }
        }
        if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    });
    dlg_->AppEvtActivate();
    user.join();
    using Rows = std::vector<std::vector<std::wstring>>;
    EXPECT_EQ(seen, (Rows{{L"PT Group A", L"Verified: Pellaro Test Signer", L"Acme Disk Cleaner"},
                          {L"PT Group B", L"File not found", L""}}));
    EXPECT_EQ(sortedNames, (std::vector<std::wstring>{L"PT Group B", L"PT Group A"}));
    test::PumpUntil(
        [&] {
            const auto& lines = dlg_->Log()->Lines();
            return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                       return line.find("Publisher : ") != std::string::npos;
                   }) >= 2;
        },
        10000);
    const auto& lines = dlg_->Log()->Lines();
    const auto logged = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(logged("Publisher : Verified: Pellaro Test Signer : " + kSigned +
                       "signed.exe : HKCU:Run\tPT Group A"));
    EXPECT_TRUE(
        logged("Publisher : File not found : " + kSigned + "missing.exe : HKCU:Run\tPT Group B"));
}
