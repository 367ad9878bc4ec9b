#include "monitor/EntryListView_win.h"

#include <algorithm>
#include <map>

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

namespace {

// A cell ends at a NUL: one inside a value's name shows as the NUL sign.
std::wstring CellOf(const std::string& text) {
    std::wstring wide = Widen(text);
    for (wchar_t& c : wide) {
        if (c == L'\0') c = L'\x2400';
    }
    return wide;
}

void SizeColumnsToContent(HWND listView) {
    const int columns = Header_GetItemCount(ListView_GetHeader(listView));
    for (int column = 0; column < columns; ++column) {
        ListView_SetColumnWidth(listView, column, LVSCW_AUTOSIZE_USEHEADER);
    }
}

// Texts as wide as the list's font draws them (a few microseconds each;
// the list's own sizing takes several per cell).
class TextWidths {
public:
    explicit TextWidths(HWND listView) : listView_(listView), dc_(GetDC(listView)) {
        font_ =
            SelectObject(dc_, reinterpret_cast<HGDIOBJ>(SendMessageW(listView, WM_GETFONT, 0, 0)));
    }
    ~TextWidths() {
        SelectObject(dc_, font_);
        ReleaseDC(listView_, dc_);
    }
    TextWidths(const TextWidths&) = delete;
    TextWidths& operator=(const TextWidths&) = delete;

    LONG operator()(const std::wstring& text) const {
        SIZE size = {};
        GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

private:
    HWND listView_;
    HDC dc_;
    HGDIOBJ font_ = nullptr;
};

// Each cell's text as wide as the list draws it.
std::vector<std::vector<LONG>> MeasureCells(HWND listView,
                                            const std::vector<std::vector<std::wstring>>& cells) {
    const TextWidths widthOf(listView);
    std::vector<std::vector<LONG>> widths(cells.size());
    for (size_t row = 0; row < cells.size(); ++row) {
        for (const std::wstring& text : cells[row]) widths[row].push_back(widthOf(text));
    }
    return widths;
}

// The rows that hold each column's widest text, in row order.
std::vector<size_t> WidestRows(const std::vector<std::vector<LONG>>& widths) {
    std::vector<size_t> widest;
    std::vector<LONG> most;
    for (size_t row = 0; row < widths.size(); ++row) {
        for (size_t column = 0; column < widths[row].size(); ++column) {
            if (column == most.size()) {
                most.push_back(-1);
                widest.push_back(0);
            }
            if (widths[row][column] > most[column]) {
                most[column] = widths[row][column];
                widest[column] = row;
            }
        }
    }
    std::sort(widest.begin(), widest.end());
    widest.erase(std::unique(widest.begin(), widest.end()), widest.end());
    return widest;
}

int ClientWidth(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    return client.right;
}

}  // namespace

void AutoSizeEntryColumns(HWND listView) {
    // Drawn once at the end, not after each column: at a thousand rows each
    // column's new width redraws the whole list otherwise.
    SendMessageW(listView, WM_SETREDRAW, FALSE, 0);
    SizeColumnsToContent(listView);
    SendMessageW(listView, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(listView, nullptr, TRUE);
}

int RowImageOf(const TSuEntry& entry) { return StartsText(entry.Location, "HK") ? 1 : 0; }

bool ShadeRow(int rowIndex, const std::string& disableLightDark) {
    return rowIndex % 2 == 1 && disableLightDark != "1";
}

// The columns are sized on the rows that hold their widest texts alone,
// which go in first: the list's own sizing measures every cell of every
// row, most of a rebuild of a thousand rows.
void EntryListView::Rebuild(const std::vector<TSuEntry>& rows, const std::vector<TSuEntry>& marked,
                            const std::wstring& mark) {
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list_);
    entries_ = rows;
    entries_.insert(entries_.end(), marked.begin(), marked.end());
    planted_.assign(entries_.size(), false);
    marked_.assign(entries_.size(), false);
    cells_.assign(entries_.size(), {});
    std::fill(marked_.begin() + static_cast<long>(rows.size()), marked_.end(), true);
    for (size_t index = 0; index < entries_.size(); ++index) {
        const TSuEntry& entry = entries_[index];
        std::vector<std::wstring>& texts = cells_[index];
        texts = {CellOf(entry.Location), CellOf(entry.Name), CellOf(entry.Command)};
        if (marked_[index]) texts[1] += L"   " + mark;
        const std::string planted = showPlanted_ ? PlantedProgram(entry) : std::string();
        if (!planted.empty()) {
            planted_[index] = true;
            texts[2] += L"   [Windows starts " + CellOf(planted) + L"]";
        }
        if (factsOf_) {
            const ProgramFacts facts = factsOf_(entry);
            texts.push_back(CellOf(PublisherText(facts)));
            texts.push_back(CellOf(facts.description));
        }
    }
    widths_ = MeasureCells(list_, cells_);
    for (int column = 3; column < 5; ++column) {
        std::map<LONG, int>& counts = factsWidths_[column - 3];
        counts.clear();
        for (const std::vector<LONG>& row : widths_) {
            if (row.size() > static_cast<size_t>(column))
                ++counts[row[static_cast<size_t>(column)]];
        }
    }
    const std::vector<size_t> widest = WidestRows(widths_);
    for (size_t at = 0; at < widest.size(); ++at) InsertRow(widest[at], static_cast<int>(at));
    SizeColumnsToContent(list_);
    const int width = ClientWidth(list_);
    // Each row at its place: those before it are all in by then.
    for (size_t index = 0; index < entries_.size(); ++index) {
        if (!std::binary_search(widest.begin(), widest.end(), index)) {
            InsertRow(index, static_cast<int>(index));
        }
    }
    ApplySort();
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    // The last column fills the rest: again when the rows brought a scroll
    // bar, which shows only once the list draws again.
    const int columns = Header_GetItemCount(ListView_GetHeader(list_));
    if (columns > 0 && ClientWidth(list_) != width) {
        ListView_SetColumnWidth(list_, columns - 1, LVSCW_AUTOSIZE_USEHEADER);
    }
    InvalidateRect(list_, nullptr, TRUE);
}

void EntryListView::InsertRow(size_t index, int at) {
    std::vector<std::wstring>& texts = cells_[index];
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.lParam = static_cast<LPARAM>(index);
    item.iItem = at;
    item.pszText = texts[0].data();
    item.iImage = RowImageOf(entries_[index]);
    const int row =
        static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (size_t column = 1; column < texts.size(); ++column) {
        SetCell(row, static_cast<int>(column), texts[column]);
    }
}

void EntryListView::SetCell(int row, int column, const std::wstring& text) {
    LVITEMW cell = {};
    cell.iSubItem = column;
    cell.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
}

// A column is sized again only when its widest text is no longer as wide:
// the list's own sizing measures every row, and gives the same width as
// long as the widest text keeps its width. The last column, which fills
// the rest, follows any column before it.
void EntryListView::RefreshFacts() {
    const FactsChange change = UpdateFactsCells();
    if (!change.any) return;
    if (sortColumn_ >= 3) ApplySort();
    if (!change.resize[0] && !change.resize[1]) return;
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    const int columns = Header_GetItemCount(ListView_GetHeader(list_));
    for (int column = change.resize[0] ? 3 : 4; column < columns; ++column) {
        ListView_SetColumnWidth(list_, column, LVSCW_AUTOSIZE_USEHEADER);
    }
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
}

EntryListView::FactsChange EntryListView::UpdateFactsCells() {
    FactsChange change;
    if (!factsOf_) return change;
    const TextWidths widthOf(list_);
    const auto widest = [this](int facts) {
        const std::map<LONG, int>& counts = factsWidths_[facts];
        return counts.empty() ? LONG{-1} : counts.rbegin()->first;
    };
    const LONG widestBefore[2] = {widest(0), widest(1)};
    // By entry, not by row: only a cell that changed needs its row.
    for (size_t index = 0; index < entries_.size(); ++index) {
        const ProgramFacts facts = factsOf_(entries_[index]);
        const std::string texts[2] = {PublisherText(facts), facts.description};
        std::vector<std::wstring>& cells = cells_[index];
        cells.resize(5);
        widths_[index].resize(5, -1);
        // Only what changed is set: a list of a thousand rows is refreshed
        // after every burst of checks, and each cell set redraws its row.
        for (int column = 3; column < 5; ++column) {
            std::wstring text = CellOf(texts[column - 3]);
            std::wstring& cell = cells[static_cast<size_t>(column)];
            if (cell == text) continue;
            std::map<LONG, int>& counts = factsWidths_[column - 3];
            LONG& width = widths_[index][static_cast<size_t>(column)];
            if (const auto counted = counts.find(width);
                counted != counts.end() && --counted->second == 0) {
                counts.erase(counted);
            }
            width = widthOf(text);
            ++counts[width];
            cell = std::move(text);
            SetCell(RowOf(index), column, cell);
            change.any = true;
        }
    }
    for (int facts = 0; facts < 2; ++facts) {
        change.resize[facts] = widest(facts) != widestBefore[facts];
    }
    return change;
}

void EntryListView::SortBy(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    ApplySort();
    // The header shows which column orders the rows, and which way.
    HWND header = ListView_GetHeader(list_);
    for (int i = 0; i < Header_GetItemCount(header); ++i) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, i, &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        Header_SetItem(header, i, &item);
    }
}

int CALLBACK EntryListView::CompareRows(LPARAM first, LPARAM second, LPARAM self) {
    const auto& view = *reinterpret_cast<const EntryListView*>(self);
    const auto a = static_cast<size_t>(first);
    const auto b = static_cast<size_t>(second);
    if (view.marked_[a] != view.marked_[b]) return view.marked_[a] ? 1 : -1;
    const auto column = static_cast<size_t>(view.sortColumn_);
    const std::wstring none;
    const std::wstring& textA = column < view.cells_[a].size() ? view.cells_[a][column] : none;
    const std::wstring& textB = column < view.cells_[b].size() ? view.cells_[b][column] : none;
    int order = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, textA.c_str(),
                               static_cast<int>(textA.size()), textB.c_str(),
                               static_cast<int>(textB.size())) -
                CSTR_EQUAL;
    if (!view.ascending_) order = -order;
    return order != 0 ? order : (a < b ? -1 : 1);
}

void EntryListView::ApplySort() {
    if (sortColumn_ >= 0) ListView_SortItems(list_, CompareRows, reinterpret_cast<LPARAM>(this));
}

std::optional<LRESULT> EntryListView::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != list_) return std::nullopt;
    switch (header.code) {
        case NM_CUSTOMDRAW:
            return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
        case LVN_COLUMNCLICK: {
            const int column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
            SortBy(column, column == sortColumn_ ? !ascending_ : true);
            return 0;
        }
        default: return std::nullopt;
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

int EntryListView::RowOf(size_t index) const {
    LVFINDINFOW find = {};
    find.flags = LVFI_PARAM;
    find.lParam = static_cast<LPARAM>(index);
    return static_cast<int>(SendMessageW(list_, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(&find)));
}

LPARAM EntryListView::ItemParam(int row) const {
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && item.lParam >= 0 &&
        static_cast<size_t>(item.lParam) < entries_.size()) {
        return item.lParam;
    }
    return -1;
}

// The entry the row was made from, exactly: a cell's text would lose what
// follows a NUL, and a command would then address another value.
TSuEntry EntryListView::ItemToEntry(int row) const {
    const LPARAM index = ItemParam(row);
    if (index >= 0) return entries_[static_cast<size_t>(index)];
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

std::vector<TSuEntry> EntryListView::SelectedEntries(bool withMarked) const {
    std::vector<TSuEntry> entries;
    for (const int row : SelectedRows()) {
        const LPARAM index = ItemParam(row);
        if (!withMarked && index >= 0 && marked_[static_cast<size_t>(index)]) continue;
        entries.push_back(ItemToEntry(row));
    }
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
            if (index < marked_.size() && marked_[index])
                draw.clrText = GetSysColor(COLOR_GRAYTEXT);
            return CDRF_DODEFAULT;
        }
        default: return CDRF_DODEFAULT;
    }
}

}  // namespace pellaro
