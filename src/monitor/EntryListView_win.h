// The entry list of the main window: one row per entry with a command, an
// icon for registry or Startup-folder entries, and every second row shaded.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "monitor/PloFct.h"
#include "monitor/ProgramFacts.h"

namespace pellaro {

// Image 1 (registry cubes) for the "HK" tags, 0 (window logo) otherwise.
int RowImageOf(const TSuEntry& entry);

// Shading of odd rows, unless the setting "DisableLightDark" is exactly "1".
bool ShadeRow(int rowIndex, const std::string& disableLightDark);
inline constexpr COLORREF kShadeColor = RGB(230, 230, 230);
inline constexpr COLORREF kPlantedColor = RGB(192, 0, 0);

// The three columns "Location", "Name" and "Command" of a list of entries,
// each `width` pixels at 96 dpi, scaled to the screen; with `whoMadeIt`,
// "Publisher" and "Description" after them.
void AddEntryColumns(HWND listView, int width, bool whoMadeIt = false);
// Every column as wide as the wider of its header and its widest cell;
// the last one fills the rest.
void AutoSizeEntryColumns(HWND listView);

class EntryListView {
public:
    // `showPlanted`: a row whose command starts another program than the one
    // it names says so in its command cell, and is drawn in red.
    void Attach(HWND listView, bool showPlanted = false) {
        list_ = listView;
        showPlanted_ = showPlanted;
    }
    HWND Handle() const { return list_; }

    // Where the publisher and description columns come from (a list with
    // those columns); asked at each rebuild and refresh, never waiting.
    void SetFactsSource(std::function<ProgramFacts(const TSuEntry&)> source) {
        factsOf_ = std::move(source);
    }
    // The publisher and description of every row again, as known now; the
    // two columns are sized to their texts.
    void RefreshFacts();
    // A row's publisher and description, as the row shows them.
    std::vector<std::string> FactsTexts(int row) const;

    // Clears every row and adds one per entry, in order, then the marked
    // ones (the entries Task Manager has disabled, an administrator's
    // lines): `mark` after their name, drawn grey, always last. The
    // columns are sized to their content.
    void Rebuild(const std::vector<TSuEntry>& rows, const std::vector<TSuEntry>& marked = {},
                 const std::wstring& mark = L"[disabled]");
    int RowCount() const;
    // A row back into an entry: caption, first and second sub-item.
    TSuEntry ItemToEntry(int row) const;
    std::vector<int> SelectedRows() const;
    // The selected rows as entries, in row order: what a command acts on,
    // taken once before anything can change the rows.
    // `withMarked` false: the marked rows' entries left out.
    std::vector<TSuEntry> SelectedEntries(bool withMarked = true) const;
    // The list's own notifications: custom draw (odd rows shaded, reading
    // the setting once per paint; planted rows red) and a click on a column's
    // header (sorts by it, the next click the other way round).
    std::optional<LRESULT> OnNotify(const NMHDR& header);
    // Rows in the order of a column's texts, ignoring case; rows of equal
    // text keep the order they were given in. Marked rows stay last. The
    // order holds through rebuilds and refreshes.
    void SortBy(int column, bool ascending);

private:
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);
    std::string CellText(int row, int column) const;
    // Inserts the row of entries_[index], with its cells, at position `at`.
    void InsertRow(size_t index, int at);
    // The row's index into entries_; -1 for a row not made by Rebuild.
    LPARAM ItemParam(int row) const;
    // The row of entries_[index] now (sorting moves rows).
    int RowOf(size_t index) const;
    void SetCell(int row, int column, const std::wstring& text);
    // Sets the publisher and description cells that changed: whether any
    // did, and for each of the two columns whether its widest text changed
    // width.
    struct FactsChange {
        bool any = false;
        bool resize[2] = {};
    };
    FactsChange UpdateFactsCells();
    void ApplySort();
    static int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM self);

    HWND list_ = nullptr;
    bool showPlanted_ = false;
    bool shadeOddRows_ = true;
    std::vector<TSuEntry> entries_;  // as given to Rebuild; each row's lParam indexes it
    std::vector<bool> planted_;      // by lParam
    std::vector<bool> marked_;       // by lParam
    std::vector<std::vector<std::wstring>> cells_;  // by lParam: what sorting compares
    std::vector<std::vector<LONG>> widths_;         // by lParam: each cell's text as drawn
    std::map<LONG, int> factsWidths_[2];            // publisher, description: rows by width
    int sortColumn_ = -1;                           // none: the order given
    bool ascending_ = true;
    std::function<ProgramFacts(const TSuEntry&)> factsOf_;
};

}  // namespace pellaro
