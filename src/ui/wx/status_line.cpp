#include "ui/wx/status_line.hpp"

#include "ui/wx/accessibility.hpp"

#include <wx/evtloop.h>

#ifdef __WXMSW__
#include "platform/windows/uia_notify.hpp"
#endif

namespace cw::wx {

#ifdef __WXGTK__
namespace {

// Sends out what the accessibility bridge has to say right now and answers the screen reader's
// questions, while the user's input waits in the queue (wx puts it back in order afterwards). Only what
// is ready runs; nothing waits.
void flush_accessibility_events() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(wxEVT_CATEGORY_UI);
    }
}

}  // namespace
#endif

StatusLine::StatusLine(wxStaticText& label) : label_(label) {
    make_notification(label_);
}

void StatusLine::set_text(const wxString& text) {
#ifdef __WXGTK__
    // Orca speaks a notification when it is shown again. Each text is shown on its own, in order, and
    // what is pending is dispatched before the handler goes on (it may block in a request).
    label_.Hide();
    label_.SetLabelText(text);
    label_.Show();
    flush_accessibility_events();
#else
    label_.SetLabelText(text);
#ifdef __WXMSW__
    announce_status(label_.GetHWND(), text.ToStdWstring());
#endif
#endif
}

}  // namespace cw::wx
