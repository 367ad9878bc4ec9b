// The controls of the main window and where they sit: the header panel,
// the entry list, the "Actions" group with its four buttons, the status bar.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "win32/Handles.h"

namespace pellaro {

class MainLayout {
public:
    MainLayout() = default;
    MainLayout(const MainLayout&) = delete;
    MainLayout& operator=(const MainLayout&) = delete;

    void Create(HWND parent, HINSTANCE instance);
    // Places every control for the parent's current client size.
    void Arrange();
    // Paints the white header panel and the line under it.
    void PaintHeader(HDC dc) const;
    int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    // The smallest outer size of the window.
    SIZE MinimumWindowSize() const { return {Scale(600), Scale(550)}; }

    HWND List() const { return list_; }
    HWND Status() const { return status_; }
    HWND HeaderTitle() const { return title_; }
    HWND HeaderLine() const { return line_; }
    HWND ActionsGroup() const { return group_; }
    HWND Button(int index) const { return buttons_[index]; }
    static constexpr int kButtonCount = 4;

    // Every column as wide as the wider of its header and its widest cell;
    // the last one fills the rest.
    void AutoSizeColumns() const;

private:
    int FittingButtonWidth() const;

    HWND parent_ = nullptr;
    int dpi_ = 96;
    GdiObject font_;
    GdiObject titleFont_;
    HWND title_ = nullptr;
    HWND line_ = nullptr;
    HWND picture_ = nullptr;
    HWND list_ = nullptr;
    HWND group_ = nullptr;
    HWND buttons_[kButtonCount] = {};
    HWND status_ = nullptr;
    IconHandle headerIcon_;
    ImageList listImages_;
    ImageList buttonImages_[kButtonCount];
    // The action buttons' width: the designed one, or more when a caption
    // and its image need it in the screen's font.
    int buttonWidth_ = 0;
};

}  // namespace pellaro
