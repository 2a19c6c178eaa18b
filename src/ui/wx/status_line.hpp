#pragma once

#include <deque>
#include <functional>
#include <string>

#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/string.h>
#include <wx/timer.h>

class wxStaticText;

namespace cw::wx {

// Asks screen readers to speak a status text now, raised on the native window that shows it; false when it
// could not. The program gives the platform's (UI Automation notifications on Windows); none speaks nothing
// beyond what the status bar shows.
using StatusAnnouncer = std::function<bool(void* native_window, const std::wstring& text)>;

// The window's status bar, where screen readers look for the last status ("read status bar"), and the one
// place that turns a status text into what the screen reader hears. Each new text is also announced: on
// Windows as a UI Automation notification; on Linux the text is shown by a label of the notification role
// inside the status bar, which is hidden, given the text and shown again, which is what Orca speaks (it
// ignores text changes of an object that does not have the focus). Orca reads a notification's text when it
// gets round to the event, so on Linux each text stays at least kHold before the next replaces it: later
// texts wait in a queue on a timer, never in a handler.
class StatusLine {
  public:
    // Creates the frame's status bar with one field, under the wx id `id`, showing `text` (not announced:
    // the window is not shown yet).
    StatusLine(wxFrame& frame, int id, const wxString& text, StatusAnnouncer announce);

    void set_text(const wxString& text);
    // Shows `text` without announcing it (after the texts still waiting to be read, on Linux).
    void set_text_quietly(const wxString& text);
    // The text shown now.
    wxString text() const { return shown_; }
    // The status bar itself.
    wxStatusBar& bar() { return bar_; }
    // The object that carries the text for screen readers: the notification label on Linux, the status bar
    // elsewhere.
    wxWindow& text_window();

  private:
    void show(const wxString& text);
    void show_quietly(const wxString& text);
    void show_next();

    wxStatusBar& bar_;
    wxString shown_;
    StatusAnnouncer announce_;
#ifdef __WXGTK__
    wxStaticText* label_ = nullptr;
#endif
    struct Waiting {
        wxString text;
        bool quiet = false;
    };
    std::deque<Waiting> waiting_;
    wxTimer hold_;
};

}  // namespace cw::wx
