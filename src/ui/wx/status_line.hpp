#pragma once

#include <deque>

#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/timer.h>

namespace cw::wx {

// The status label below the pages. Each new text is also handed to the screen reader: on Windows as
// a UI Automation notification; on Linux the label has the notification role and is hidden, given the
// text and shown again, which is what Orca speaks (it ignores text changes of a label that does not have
// the focus). Orca reads a notification's text when it gets round to the event, so on Linux each text stays
// at least kHold before the next replaces it: later texts wait in a queue on a timer, never in a handler.
class StatusLine {
  public:
    explicit StatusLine(wxStaticText& label);

    void set_text(const wxString& text);
    // The text shown now.
    wxString text() const { return label_.GetLabelText(); }

  private:
    void show(const wxString& text);
    void show_next();

    wxStaticText& label_;
    std::deque<wxString> waiting_;
    wxTimer hold_;
};

}  // namespace cw::wx
