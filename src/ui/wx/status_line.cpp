#include "ui/wx/status_line.hpp"

#include "ui/wx/accessibility.hpp"

#ifdef __WXMSW__
#include "platform/windows/uia_notify.hpp"
#endif

namespace cw::wx {

StatusLine::StatusLine(wxStaticText& label) : label_(label) {
    make_notification(label_);
}

void StatusLine::set_text(const wxString& text) {
#ifdef __WXGTK__
    // Orca speaks a notification when it is shown again. Each text is shown on its own, in order; the
    // toolkit sends the events out before the handler goes on.
    label_.Hide();
    label_.SetLabelText(text);
    label_.Show();
#else
    label_.SetLabelText(text);
#ifdef __WXMSW__
    announce_status(label_.GetHWND(), text.ToStdWstring());
#endif
#endif
}

}  // namespace cw::wx
