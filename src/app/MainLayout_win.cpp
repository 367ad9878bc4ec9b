/*
 * Builds the main window's controls at zero size and lays them out from 96-dpi design sizes scaled
 * to the screen's dpi. Create must run first: it reads the dpi and the message font, creates every
 * control and image list, sets the fonts and measures the button captions. Arrange then positions
 * everything for the parent's current client size, and PaintHeader draws the white band behind the
 * title, tagline and picture. Every size passes through Scale, so at 144 dpi the 48-pixel picture
 * becomes 72.
 */
#include "app/MainLayout_win.h"

#include <algorithm>

#include "monitor/EntryListView_win.h"
#include "resource.h"
#include "win32/Images.h"
#include "win32/ResourceText.h"

namespace pellaro {

namespace {

// Design sizes in pixels at 96 dpi, from a client area of 588 x 491.
constexpr int kHeaderHeight = 66;
constexpr int kListTop = 72;
constexpr int kListMargin = 4;
constexpr int kListBottomGap = 90;   // from the list's bottom to the client's bottom
constexpr int kGroupBottomGap = 86;  // from the group's top to the client's bottom
constexpr int kGroupWidth = 529;
constexpr int kGroupHeight = 64;
constexpr int kButtonTop = 18;
constexpr int kButtonWidth = 121;
constexpr int kButtonHeight = 39;
constexpr int kButtonIconSize = 24;
// Left edges of the four buttons inside the group, before any widening for long captions.
constexpr int kButtonLefts[MainLayout::kButtonCount] = {8, 138, 269, 400};
constexpr int kStatusPanelWidth = 50;
constexpr int kPictureSize = 48;

struct ButtonSpec {
    int id;
    UINT captionId;
    int iconId;
};
// Kept in the same order as kButtonLefts and buttons_: index i gives the control id, caption
// string and icon.
constexpr ButtonSpec kButtons[MainLayout::kButtonCount] = {
    {IDC_WHITE_BTN, IDS_BTN_WHITE, IDI_BTN_WHITE},
    {IDC_BLACK_BTN, IDS_BTN_BLACK, IDI_BTN_BLACK},
    {IDC_REMOVE_BTN, IDS_BTN_REMOVE, IDI_BTN_REMOVE},
    {IDC_RUN_BTN, IDS_BTN_RUN, IDI_BTN_RUN},
};

HWND Child(HWND parent, HINSTANCE instance, const wchar_t* className, const wchar_t* text,
           DWORD style, int id, DWORD exStyle = 0) {
    // Each control starts at zero size at the origin until Arrange places it; the control id
    // travels in the menu parameter, as it does for child windows.
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                           nullptr);
}

}  // namespace

void MainLayout::Create(HWND parent, HINSTANCE instance) {
    parent_ = parent;
    HDC screen = GetDC(nullptr);
    // The screen's vertical logical dpi, read once here, is the base of every Scale call.
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    font_.reset(CreateFontIndirectW(&metrics.lfMessageFont));
    LOGFONTW titleLog = metrics.lfMessageFont;
    titleLog.lfWeight = FW_BOLD;
    // Points to pixels: 14 pt at 96 dpi gives -19 (14 x 96 / 72 = 18.67, rounded). The negative
    // height asks for that character height rather than that cell height.
    titleLog.lfHeight = -MulDiv(14, dpi_, 72);
    titleFont_.reset(CreateFontIndirectW(&titleLog));

    title_ = Child(parent, instance, L"STATIC", L"Pellaro", SS_LEFT | SS_NOPREFIX, IDC_TOP_TITLE);
    line_ = Child(parent, instance, L"STATIC", ResourceText(IDS_TAGLINE).c_str(),
                  SS_LEFT | SS_NOPREFIX, IDC_TOP_LINE);
    picture_ =
        Child(parent, instance, L"STATIC", nullptr, SS_ICON | SS_REALSIZEIMAGE, IDC_TOP_PICTURE);
    headerIcon_.reset(
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_HEADER), IMAGE_ICON,
                                      Scale(kPictureSize), Scale(kPictureSize), 0)));
    SendMessageW(picture_, STM_SETICON, reinterpret_cast<WPARAM>(headerIcon_.get()), 0);

    list_ = Child(parent, instance, WC_LISTVIEWW, nullptr,
                  WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS, IDC_LST,
                  WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(
        list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
    AddEntryColumns(list_, 120, true);
    listImages_ = LoadIconList(instance, Scale(16), {IDI_LIST_STARTUP, IDI_LIST_REGISTRY});
    // LVS_SHAREIMAGELISTS leaves these images to listImages_, so the list view does not destroy
    // them.
    ListView_SetImageList(list_, listImages_.get(), LVSIL_SMALL);

    // Transparent, so the window paints the group's inside and its buttons
    // show through.
    group_ = Child(parent, instance, L"BUTTON", L"Actions", BS_GROUPBOX, IDC_ACTIONS_GRP,
                   WS_EX_TRANSPARENT);
    for (int i = 0; i < kButtonCount; ++i) {
        buttons_[i] =
            Child(parent, instance, L"BUTTON", ResourceText(kButtons[i].captionId).c_str(),
                  WS_TABSTOP | BS_PUSHBUTTON | BS_LEFT, kButtons[i].id);
        buttonImages_[i] = LoadIconList(instance, Scale(kButtonIconSize), {kButtons[i].iconId});
        SetButtonImage(buttons_[i], buttonImages_[i].get());
    }

    status_ = Child(parent, instance, STATUSCLASSNAMEW, nullptr, SBARS_SIZEGRIP, IDC_STATUS);
    // The count of rows, then what is known of the selected row (when a
    // task runs).
    int parts[] = {Scale(kStatusPanelWidth), -1};
    // Right edges of the status parts: the first ends at 50 scaled pixels, and -1 stretches the
    // second to the bar's right end.
    SendMessageW(status_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));

    for (HWND control : {title_, line_, list_, group_, buttons_[0], buttons_[1], buttons_[2],
                         buttons_[3], status_}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    // Set after the loop, so the bold title font replaces the message font the loop gave the
    // title.
    SendMessageW(title_, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_.get()), FALSE);
    // Measured last, since the measurement selects font_, which must exist by then.
    buttonWidth_ = FittingButtonWidth();
}

int MainLayout::FittingButtonWidth() const {
    // Image, its margins (SetButtonImage), the button's edges and padding.
    const int around = Scale(kButtonIconSize) + Scale(6) + Scale(12);
    int width = Scale(kButtonWidth);
    HDC dc = GetDC(parent_);
    const HGDIOBJ oldFont = SelectObject(dc, font_.get());
    for (int i = 0; i < kButtonCount; ++i) {
        const std::wstring caption = ResourceText(kButtons[i].captionId);
        SIZE extent = {};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
        // A caption 90 pixels wide needs 90 + 42 = 132, above the designed 121, so every button
        // becomes 132 wide.
        width = std::max(width, static_cast<int>(extent.cx) + around);
    }
    SelectObject(dc, oldFont);
    ReleaseDC(parent_, dc);
    return width;
}

void MainLayout::Arrange() {
    RECT client;
    GetClientRect(parent_, &client);
    const int width = client.right;
    const int height = client.bottom;
    const int picture = Scale(kPictureSize);
    // Room beside the picture: at 96 dpi and 588 wide, 588 - 12 - 48 - 24 = 504.
    const int textWidth = width - Scale(12) - picture - Scale(24);

    // 12 is only the starting size of the position set; nine controls are placed through it.
    HDWP positions = BeginDeferWindowPos(12);
    const auto place = [&](HWND control, int x, int y, int w, int h) {
        positions = DeferWindowPos(positions, control, nullptr, x, y, w > 0 ? w : 0, h > 0 ? h : 0,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(title_, Scale(12), Scale(8), textWidth, Scale(24));
    place(line_, Scale(12), Scale(34), textWidth, Scale(30));
    place(picture_, width - picture - Scale(12), Scale(9), picture, picture);
    place(list_, Scale(kListMargin), Scale(kListTop), width - 2 * Scale(kListMargin),
          height - Scale(kListTop) - Scale(kListBottomGap));
    const int groupLeft = Scale(kListMargin);
    const int groupTop = height - Scale(kGroupBottomGap);
    // Wider buttons keep their gaps and widen the group.
    const int extra = buttonWidth_ - Scale(kButtonWidth);
    // With 132-pixel buttons, extra is 11 and the group grows from 529 to 529 + 4 x 11 = 573.
    place(group_, groupLeft, groupTop, Scale(kGroupWidth) + kButtonCount * extra,
          Scale(kGroupHeight));
    for (int i = 0; i < kButtonCount; ++i) {
        // Each button moves right by the widening of the buttons before it, so the gaps stay
        // fixed: button 2 sits at 269 + 2 x 11 = 291.
        place(buttons_[i], groupLeft + Scale(kButtonLefts[i]) + i * extra,
              groupTop + Scale(kButtonTop), buttonWidth_, Scale(kButtonHeight));
    }
    EndDeferWindowPos(positions);
    // A status bar places itself along its parent's bottom when it gets WM_SIZE, so it is left out
    // of the deferred set.
    SendMessageW(status_, WM_SIZE, 0, 0);
    // The columns are fitted only after the list has its new width.
    AutoSizeColumns();
}

void MainLayout::PaintHeader(HDC dc) const {
    RECT client;
    GetClientRect(parent_, &client);
    RECT header = {0, 0, client.right, Scale(kHeaderHeight)};
    // The white band covers the header's 66 scaled pixels. The list starts at 72, below the etched
    // line.
    FillRect(dc, &header, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT edge = {0, header.bottom, client.right, header.bottom + 2};
    DrawEdge(dc, &edge, EDGE_ETCHED, BF_TOP);
}

void MainLayout::AutoSizeColumns() const { AutoSizeEntryColumns(list_); }

}  // namespace pellaro
