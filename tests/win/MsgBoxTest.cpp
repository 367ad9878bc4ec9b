/*
 * Checks the message box helpers. A second thread finds the box this process opened, records its
 * caption, the text that mentions "disk", whether it shows an icon and which buttons it has, then
 * clicks a button so the blocking call returns. The caption and style mapping is also checked
 * directly, including kinds and button sets out of range. GuardedCall is checked to turn a thrown
 * exception into an error box that returns the fallback value.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.h"
#include "ui/ErrorReport_win.h"
#include "ui/U_MsgDlg_win.h"

using namespace pellaro;

namespace {

// What a message box showed, read by a second thread that then presses one
// of its buttons.
struct SeenBox {
    std::string caption;
    // Only a child whose text contains "disk" is recorded, so this stays empty for other boxes.
    std::string text;
    bool hasIcon = false;
    bool hasYesNo = false;
    bool hasOk = false;
};

// Any dialog-class window of this process is taken, so only one box may be open at a time.
HWND FindOwnMessageBox() {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"#32770", nullptr)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) return window;
    }
    return nullptr;
}

// A static control counts only when it has the icon style and an icon is actually set.
bool HasIconControl(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            SendMessageW(child, STM_GETICON, 0, 0) != 0) {
            return true;
        }
    }
    return false;
}

std::thread AnswerBox(SeenBox& seen, int button) {
    return std::thread([&seen, button] {
        HWND box = nullptr;
        // The thread polls up to 500 times at 20 ms, about ten seconds; with no box found, seen
        // stays empty.
        for (int i = 0; i < 500 && !box; ++i, Sleep(20)) box = FindOwnMessageBox();
        if (!box) return;
        wchar_t caption[128] = {};
        GetWindowTextW(box, caption, 128);
        seen.caption = Narrow(caption);
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t text[256] = {};
            GetWindowTextW(child, text, 256);
            if (std::wstring_view(text).find(L"disk") != std::wstring_view::npos) {
                seen.text = Narrow(text);
            }
        }
        seen.hasIcon = HasIconControl(box);
        seen.hasYesNo = GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO);
        seen.hasOk = GetDlgItem(box, IDOK) != nullptr;
        // The click is posted, with the button's handle, as a real click would send it, so this
        // thread does not wait on the box.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
    });
}

}  // namespace

TEST(MessageBox, AskQuestionShowsYesNoWithTheQuestionMark) {
    SeenBox seen;
    std::thread answerer = AnswerBox(seen, IDYES);
    const int result = AskQuestion(nullptr, "A newer version exists. Download it?");
    answerer.join();
    EXPECT_EQ(result, IDYES);
    EXPECT_EQ(seen.caption, "Question");
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_TRUE(seen.hasYesNo);
}

TEST(MessageBox, UnknownKindHasNoCaptionAndNoIcon) {
    SeenBox seen;
    std::thread answerer = AnswerBox(seen, IDOK);
    // Kind 7 lies outside the defined kinds.
    const int result = ShowMsg(nullptr, "Plain", MsgButtons::kOk, static_cast<MsgKind>(7));
    answerer.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(seen.caption, "");
    EXPECT_FALSE(seen.hasIcon);
    EXPECT_TRUE(seen.hasOk);
    EXPECT_FALSE(seen.hasYesNo);
}

TEST(MessageBoxStyle, KindGivesCaptionAndIconButtonSetTheButtons) {
    const struct {
        MsgButtons buttons;
        MsgKind kind;
        const char* caption;
        UINT flags;
    } cases[] = {
        {MsgButtons::kOk, MsgKind::kMessage, "Message", MB_OK},
        {MsgButtons::kOk, MsgKind::kWarning, "Warning", MB_ICONWARNING},
        {MsgButtons::kOk, MsgKind::kError, "Error", MB_ICONERROR},
        {MsgButtons::kYesNo, MsgKind::kQuestion, "Question", MB_YESNO | MB_ICONQUESTION},
        {MsgButtons::kOkCancel, MsgKind::kInformation, "Information",
         MB_OKCANCEL | MB_ICONINFORMATION},
        {MsgButtons::kYesNoCancel, MsgKind::kWarning, "Warning", MB_YESNOCANCEL | MB_ICONWARNING},
        {static_cast<MsgButtons>(9), MsgKind::kError, "Error", MB_OK | MB_ICONERROR},
        {MsgButtons::kOk, static_cast<MsgKind>(-1), "", MB_OK},
    };
    for (const auto& c : cases) {
        const MessageBoxStyle style = MessageBoxStyleFor(c.buttons, c.kind);
        EXPECT_EQ(style.caption, c.caption) << static_cast<int>(c.kind);
        EXPECT_EQ(style.flags, c.flags) << static_cast<int>(c.kind);
    }
}

TEST(ErrorReport, AnExceptionInAHandlerBecomesAnErrorBox) {
    SeenBox seen;
    std::thread answerer = AnswerBox(seen, IDOK);
    // The lambda throws, so GuardedCall shows the exception's message as an error and returns the
    // fallback -1.
    const int result = GuardedCall(
        nullptr, []() -> int { throw std::runtime_error("white.lst: the disk is full"); }, -1);
    answerer.join();
    EXPECT_EQ(result, -1) << "the handler's action ends";
    EXPECT_EQ(seen.caption, "Error");
    EXPECT_EQ(seen.text, "white.lst: the disk is full");
    EXPECT_TRUE(seen.hasIcon);
}
