#include "monitor/EntryListView_win.h"

#include <algorithm>

#include "app/Settings_win.h"
#include "app/U_ZaltUtils.h"
#include "monitor/StartupReader_win.h"
#include "resource.h"
#include "win32/Images.h"
#include "win32/ResourceText.h"
#include "win32/WideText.h"

namespace pellaro {

void AddEntryColumns(HWND listView, int width, bool whoMadeIt) {
    const UINT captions[] = {IDS_COL_LOCATION, IDS_COL_NAME, IDS_COL_COMMAND, IDS_COL_PUBLISHER,
                             IDS_COL_DESCRIPTION};
    for (int i = 0; i < (whoMadeIt ? 5 : 3); ++i) {
        std::wstring caption = ResourceText(captions[i]);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = caption.data();
        column.cx = ScaleForScreen(width);
        column.iSubItem = i;
        ListView_InsertColumn(listView, i, &column);
    }
}

void AutoSizeEntryColumns(HWND listView) {
    const int columns = Header_GetItemCount(ListView_GetHeader(listView));
    for (int column = 0; column < columns; ++column) {
        ListView_SetColumnWidth(listView, column, LVSCW_AUTOSIZE_USEHEADER);
    }
}

int RowImageOf(const TSuEntry& entry) { return StartsText(entry.Location, "HK") ? 1 : 0; }

bool ShadeRow(int rowIndex, const std::string& disableLightDark) {
    return rowIndex % 2 == 1 && disableLightDark != "1";
}

namespace {

// A cell ends at a NUL: one inside a value's name shows as the NUL sign.
std::wstring CellOf(const std::string& text) {
    std::wstring wide = Widen(text);
    for (wchar_t& c : wide) {
        if (c == L'\0') c = L'\x2400';
    }
    return wide;
}

}  // namespace

void EntryListView::Rebuild(const std::vector<TSuEntry>& rows,
                            const std::vector<TSuEntry>& disabled) {
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list_);
    entries_ = rows;
    entries_.insert(entries_.end(), disabled.begin(), disabled.end());
    planted_.assign(entries_.size(), false);
    disabled_.assign(entries_.size(), false);
    std::fill(disabled_.begin() + static_cast<long>(rows.size()), disabled_.end(), true);
    int index = 0;
    for (const TSuEntry& entry : entries_) {
        std::wstring texts[3] = {CellOf(entry.Location), CellOf(entry.Name), CellOf(entry.Command)};
        if (disabled_[static_cast<size_t>(index)]) texts[1] += L"   [disabled]";
        const std::string planted = showPlanted_ ? PlantedProgram(entry) : std::string();
        if (!planted.empty()) {
            planted_[static_cast<size_t>(index)] = true;
            texts[2] += L"   [Windows starts " + CellOf(planted) + L"]";
        }
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.lParam = index;
        item.iItem = index++;
        item.pszText = texts[0].data();
        item.iImage = RowImageOf(entry);
        const int row = static_cast<int>(
            SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        for (int column = 1; column < 3; ++column) {
            LVITEMW cell = {};
            cell.iSubItem = column;
            cell.pszText = texts[column].data();
            SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
        }
    }
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    RefreshFacts();
    InvalidateRect(list_, nullptr, TRUE);
}

void EntryListView::RefreshFacts() {
    if (!factsOf_) return;
    for (int row = 0; row < RowCount(); ++row) {
        const std::vector<std::string> texts = FactsTexts(row);
        for (int column = 3; column < 5; ++column) {
            std::wstring text = CellOf(texts[static_cast<size_t>(column - 3)]);
            LVITEMW cell = {};
            cell.iSubItem = column;
            cell.pszText = text.data();
            SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
        }
    }
}

std::vector<std::string> EntryListView::FactsTexts(int row) const {
    if (!factsOf_) return {};
    const ProgramFacts facts = factsOf_(ItemToEntry(row));
    return {PublisherText(facts), facts.description};
}

int EntryListView::RowCount() const { return ListView_GetItemCount(list_); }

std::string EntryListView::CellText(int row, int column) const {
    std::wstring text(1024, L'\0');
    for (;;) {
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        const auto length = static_cast<size_t>(
            SendMessageW(list_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
        if (length + 1 < text.size()) {
            text.resize(length);
            return Narrow(text);
        }
        text.resize(text.size() * 4);
    }
}

// The entry the row was made from, exactly: a cell's text would lose what
// follows a NUL, and a command would then address another value.
TSuEntry EntryListView::ItemToEntry(int row) const {
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && item.lParam >= 0 &&
        static_cast<size_t>(item.lParam) < entries_.size()) {
        return entries_[static_cast<size_t>(item.lParam)];
    }
    return {CellText(row, 0), CellText(row, 1), CellText(row, 2)};
}

std::vector<int> EntryListView::SelectedRows() const {
    std::vector<int> rows;
    for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
        rows.push_back(row);
    }
    return rows;
}

std::vector<TSuEntry> EntryListView::SelectedEntries() const {
    std::vector<TSuEntry> entries;
    for (const int row : SelectedRows()) entries.push_back(ItemToEntry(row));
    return entries;
}

LRESULT EntryListView::OnCustomDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            // Once per paint: another program's change shows at the next one.
            shadeOddRows_ = ShadeRow(1, SettingOrDefault(kDisableLightDark));
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: {
            const int row = static_cast<int>(draw.nmcd.dwItemSpec);
            if (row % 2 == 1 && shadeOddRows_) {
                draw.clrTextBk = kShadeColor;
            }
            const auto index = static_cast<size_t>(draw.nmcd.lItemlParam);
            if (index < planted_.size() && planted_[index]) draw.clrText = kPlantedColor;
            if (index < disabled_.size() && disabled_[index])
                draw.clrText = GetSysColor(COLOR_GRAYTEXT);
            return CDRF_DODEFAULT;
        }
        default: return CDRF_DODEFAULT;
    }
}

}  // namespace pellaro
