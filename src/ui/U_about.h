// The About dialog: the application's name and version, and the maker's
// e-mail, web site and forums.
#pragma once

#include <string>

#include "ui/C_TextStorage.h"
#include "ui/ModalDialog_win.h"
#include "win32/OrdinalCompare.h"

namespace pellaro {

// What the dialog shows and opens, given by the program.
struct AboutFacts {
    std::string title;
    std::string version;  // "major.minor.release.build"
    std::string email;
    std::string homePage;
    std::string forum;
};

class TAboutDlg : public ModalDialog {
public:
    explicit TAboutDlg(AboutFacts facts);

    // Fills the texts anew and shows the dialog.
    INT_PTR Execute(HINSTANCE instance, HWND owner);
    const TTextStorage& TextStorage() const { return TS_about; }

private:
    void OnInit() override;
    bool OnCommand(int id) override;
    void LayOutInPixels();

    static constexpr int kClientWidth = 389;
    static constexpr int kClientHeight = 285;

    AboutFacts facts_;
    OrdinalTextComparer comparer_;
    TTextStorage TS_about{comparer_};
};

}  // namespace pellaro
