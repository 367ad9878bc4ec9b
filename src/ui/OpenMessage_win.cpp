/*
 * A window of its own for a message or a yes-or-no question, so that waiting for the answer
 * happens in the main loop rather than in a message box's loop. OpenMessage owns at most one
 * Window at a time. Show adds to the open window when the kind and text match; otherwise it
 * replaces the window, and it opens nothing while NestedLoopsRefused holds. Open creates the
 * window from the IDD_OPEN_MESSAGE template, WM_INITDIALOG sets its caption, icons and buttons,
 * and LayOut sizes and centres it each time its text changes. An answer destroys the window inside
 * its own message and then runs onYes; the C++ object stays until the next Show, Close or the
 * destructor.
 */
#include "ui/OpenMessage_win.h"

#include <algorithm>
#include <utility>

#include "resource.h"
#include "ui/GuardedWindow_win.h"
#include "ui/NestedLoops_win.h"
#include "win32/Images.h"
#include "win32/ResourceText.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// In dialog units, as a message box lays itself out.
constexpr int kMargin = 7;
// The wrapping width of the text; one unbreakable word can still widen the label, as LayOut
// allows.
constexpr int kTextWidth = 240;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;

// The text's size in the label's font, its lines broken at `width`.
SIZE TextSize(HWND label, const std::wstring& text, int width) {
    // With DT_CALCRECT, DrawTextW draws nothing and only grows bottom, and right for a word wider
    // than `width`, to fit the text, so the height of 0 is just a starting value.
    RECT bounds = {0, 0, width, 0};
    HDC dc = GetDC(label);
    // The label's own font is selected so that the measured size matches what the label draws; the
    // old font is put back before the DC is released.
    const HGDIOBJ font =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, font);
    ReleaseDC(label, dc);
    // Because the rectangle starts at 0, 0, its right and bottom are the text's width and height.
    return {bounds.right, bounds.bottom};
}

}  // namespace

class OpenMessage::Window : public GuardedWindow {
public:
    Window(Kind kind, std::function<void()> onYes) : kind_(kind), onYes_(std::move(onYes)) {}
    ~Window() override {
        if (Handle()) DestroyWindow(Handle());
    }

    // The texts are stored before creation because CreateDialogParamW sends WM_INITDIALOG before
    // it returns, and Init's LayOut reads them. With no owner, the window stands alone.
    bool Open(const std::string& text, const std::vector<std::string>& lines,
              const std::string& tail) {
        text_ = text;
        lines_ = lines;
        tail_ = tail;
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_OPEN_MESSAGE), nullptr,
                           DialogProc, reinterpret_cast<LPARAM>(this));
        if (!Handle()) return false;
        ShowWindow(Handle(), SW_SHOW);
        return true;
    }

    // A window that answered has destroyed itself and no longer has a handle, so it never matches,
    // and Show opens a new window in its place.
    bool Matches(Kind kind, const std::string& text) const {
        return Handle() && kind == kind_ && text == text_;
    }

    // Lines already shown are skipped, so repeating a Show does not repeat a line. An empty onYes
    // keeps the previous callback.
    void Add(const std::vector<std::string>& lines, std::function<void()> onYes) {
        for (const std::string& line : lines) {
            if (std::find(lines_.begin(), lines_.end(), line) == lines_.end()) {
                lines_.push_back(line);
            }
        }
        if (onYes) onYes_ = std::move(onYes);
        LayOut();
        SetForegroundWindow(Handle());
    }

protected:
    // Yes is the only answer that runs onYes. No, OK and Cancel (Escape or the close box) all
    // answer no, so an error window's OK never runs it.
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM) override {
        switch (message) {
            case WM_INITDIALOG: Init(); return TRUE;
            case WM_COMMAND:
                switch (LOWORD(wParam)) {
                    case IDYES: Answer(true); return TRUE;
                    case IDNO:
                    case IDOK:
                    case IDCANCEL: Answer(false); return TRUE;
                    default: return std::nullopt;
                }
            default: return std::nullopt;
        }
    }

private:
    void Init() {
        const bool question = kind_ == Kind::kQuestion;
        SetWindowTextW(Handle(), ResourceText(question ? IDS_MSG_QUESTION : IDS_MSG_ERROR).c_str());
        SetWindowIcons(Handle(), IDI_APP);  // in the taskbar
        SendDlgItemMessageW(
            Handle(), IDC_OPEN_MESSAGE_ICO, STM_SETICON,
            reinterpret_cast<WPARAM>(LoadIconW(nullptr, question ? IDI_QUESTION : IDI_ERROR)), 0);
        // A bool passed as the show command gives 1 (SW_SHOWNORMAL) or 0 (SW_HIDE).
        for (const int id : {IDYES, IDNO}) ShowWindow(GetDlgItem(Handle(), id), question);
        ShowWindow(GetDlgItem(Handle(), IDOK), !question);
        // Enter presses Yes for a question and OK for an error.
        SendMessageW(Handle(), DM_SETDEFID, question ? IDYES : IDOK, 0);
        LayOut();
    }

    // The text as wide as it needs up to kTextWidth, and as high, up to two
    // thirds of the screen; the buttons below it on the right; the window
    // in the middle of the screen.
    void LayOut() {
        // For text "A", lines {"b", "c"} and tail "D", the label reads "A\r\nb\r\nc\r\n\r\nD".
        std::string all = text_;
        for (const std::string& line : lines_) all += "\r\n" + line;
        if (!tail_.empty()) all += "\r\n\r\n" + tail_;
        HWND label = GetDlgItem(Handle(), IDC_OPEN_MESSAGE_TXT);
        const std::wstring wide = Widen(all);
        SetWindowTextW(label, wide.c_str());

        // Four dialog-unit values are mapped in one call, with the rectangle's fields used as
        // slots, and each is read back from its slot.
        RECT units = {kMargin, kTextWidth, kButtonWidth, kButtonHeight};
        MapDialogRect(Handle(), &units);
        const int margin = units.left, buttonWidth = units.right, buttonHeight = units.bottom;
        RECT area;
        // The work area leaves out the taskbar.
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        const SIZE text = TextSize(label, wide, units.top);
        // For a work area 1040 pixels high, the text is at most 693 pixels high.
        const int textHeight = std::min<int>(text.cy, (area.bottom - area.top) * 2 / 3);
        const int icon = GetSystemMetrics(SM_CXICON);

        const bool question = kind_ == Kind::kQuestion;
        const int buttons = question ? 2 : 1;
        RECT gap = {kButtonGap, 0, 0, 0};
        MapDialogRect(Handle(), &gap);
        // For two buttons 75 pixels wide with a 9-pixel gap, this is 159.
        const int buttonsWidth = buttons * buttonWidth + (buttons - 1) * gap.left;
        // A word wider than the text (a long path) widens it, up to the screen.
        const int textWidth =
            std::min<int>(text.cx, (area.right - area.left) - 2 * GetSystemMetrics(SM_CXFRAME) -
                                       icon - 3 * margin);
        // The client is as wide as the wider of two rows: the icon and the text, or the buttons,
        // each with its margins.
        const int width =
            std::max(margin + icon + margin + textWidth + margin, margin + buttonsWidth + margin);
        // The buttons start below the taller of the icon and the text.
        const int top = margin + std::max(icon, textHeight) + margin;
        const int height = top + buttonHeight + margin;

        MoveWindow(GetDlgItem(Handle(), IDC_OPEN_MESSAGE_ICO), margin, margin, icon, icon, FALSE);
        MoveWindow(label, margin + icon + margin, margin, textWidth, textHeight, FALSE);
        // The buttons end one margin from the right edge.
        int left = width - margin - buttonsWidth;
        for (const int id : question ? std::vector<int>{IDYES, IDNO} : std::vector<int>{IDOK}) {
            MoveWindow(GetDlgItem(Handle(), id), left, top, buttonWidth, buttonHeight, FALSE);
            left += buttonWidth + gap.left;
        }
        RECT frame = {0, 0, width, height};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)),
                           FALSE, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
        const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
        // For a work area from 0 to 1920 and a frame 400 wide, the window's left edge is at 760.
        SetWindowPos(Handle(), nullptr, area.left + (area.right - area.left - frameWidth) / 2,
                     area.top + (area.bottom - area.top - frameHeight) / 2, frameWidth, frameHeight,
                     SWP_NOZORDER);
        // The moves above passed FALSE, so nothing was repainted until this call.
        InvalidateRect(Handle(), nullptr, TRUE);
    }

    // The window goes before the answer is acted on: what "Yes" starts
    // (a new instance, a close) finds it gone. What it runs may pump
    // messages (the shell), and a close meanwhile frees this object:
    // nothing of it is touched after.
    void Answer(bool yes) {
        // Emptying onYes_ means that a second answer message finds no callback. The local copy
        // keeps the callback alive even if running it frees this object.
        std::function<void()> onYes = std::exchange(onYes_, nullptr);
        DestroyWindow(Handle());
        if (yes && onYes) onYes();
    }

    Kind kind_;
    std::function<void()> onYes_;
    std::string text_;
    // The lines in the order they first arrived, with no duplicates.
    std::vector<std::string> lines_;
    std::string tail_;
};

OpenMessage::OpenMessage() = default;
OpenMessage::~OpenMessage() = default;

void OpenMessage::Show(Kind kind, const std::string& text, const std::vector<std::string>& lines,
                       const std::string& tail, std::function<void()> onYes) {
    if (window_ && window_->Matches(kind, text)) {
        window_->Add(lines, std::move(onYes));
        return;
    }
    // Any other window goes, open or answered. This happens even while loops are refused, so a
    // Show during the close still closes the old window.
    window_.reset();
    if (NestedLoopsRefused()) return;
    window_ = std::make_unique<Window>(kind, std::move(onYes));
    // If creation fails, nothing is kept, and IsOpen stays false.
    if (!window_->Open(text, lines, tail)) window_.reset();
}

// The destructor destroys the window, so onYes never runs.
void OpenMessage::Close() { window_.reset(); }

// The object can outlive the window it answered, so the handle is checked as well.
bool OpenMessage::IsOpen() const { return window_ && window_->Handle(); }

// IsDialogMessageW gives the window's controls Tab, Enter and Escape handling for messages that
// the main loop passes in.
bool OpenMessage::PreTranslate(MSG& message) {
    return IsOpen() && IsDialogMessageW(window_->Handle(), &message) != FALSE;
}

}  // namespace pellaro
