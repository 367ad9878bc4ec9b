// A message, or a yes-or-no question, that waits for its answer in a window
// of its own instead of in a message box's loop. The main window scans only
// once its stack has unwound, so a message box holds every scan until it
// is answered: all day for one shown at a start in the tray that nobody
// sees. Beside this window the scans go on. The program closes it
// unanswered.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellaro {

class OpenMessage {
public:
    enum class Kind { kError, kQuestion };  // "OK" alone; "Yes" and "No"

    OpenMessage();
    ~OpenMessage();
    OpenMessage(const OpenMessage&) = delete;
    OpenMessage& operator=(const OpenMessage&) = delete;

    // Opens the window: `text`, then `lines` one to a line, then `tail`
    // after a blank line. While it is open with the same text, it takes the
    // new lines it does not show yet and comes to the front (its answer
    // then stands for them too). `onYes` runs when a question is answered
    // "Yes". Nothing opens while the program closes.
    void Show(Kind kind, const std::string& text, const std::vector<std::string>& lines,
              const std::string& tail = {}, std::function<void()> onYes = {});
    // Closes it unanswered.
    void Close();
    bool IsOpen() const;
    // The dialog keys (Tab, Enter, Escape) of the open window; true when
    // the message was its.
    bool PreTranslate(MSG& message);

private:
    class Window;
    // A window answered destroys itself inside its own message: its object
    // goes only at the next Show, Close or here.
    std::unique_ptr<Window> window_;
};

}  // namespace pellaro
