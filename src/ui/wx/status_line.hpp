#pragma once

#include <wx/stattext.h>
#include <wx/string.h>

namespace cw::wx {

// The status label below the pages. Each new text is also handed to the screen reader: on Windows as
// a UI Automation notification; on Linux the label has the notification role and is hidden, given the
// text and shown again, which is what Orca speaks (it ignores text changes of a label that does not have
// the focus), and the events go out on the accessibility bus before the handler goes on.
class StatusLine {
  public:
    explicit StatusLine(wxStaticText& label);

    void set_text(const wxString& text);
    wxString text() const { return label_.GetLabelText(); }

  private:
    wxStaticText& label_;
};

}  // namespace cw::wx
