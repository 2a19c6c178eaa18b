#include "ui/wx/status_line.hpp"

#include "ui/wx/accessibility.hpp"

#ifdef __WXMSW__
#include "platform/windows/uia_notify.hpp"
#endif

namespace cw::wx {
namespace {

#ifdef __WXGTK__
constexpr int kHoldMs = 500;
#endif

}  // namespace

StatusLine::StatusLine(wxStaticText& label) : label_(label) {
    make_notification(label_);
    hold_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { show_next(); });
}

void StatusLine::set_text(const wxString& text) {
#ifdef __WXGTK__
    if (hold_.IsRunning()) {
        waiting_.push_back(text);
        return;
    }
    show(text);
    hold_.StartOnce(kHoldMs);
#else
    // The notification carries its own text, so nothing needs to stay for the screen reader to read back.
    show(text);
#endif
}

void StatusLine::show(const wxString& text) {
#ifdef __WXGTK__
    // Orca speaks a notification when it is shown again.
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

void StatusLine::show_next() {
#ifdef __WXGTK__
    if (waiting_.empty()) {
        return;
    }
    show(waiting_.front());
    waiting_.pop_front();
    hold_.StartOnce(kHoldMs);
#endif
}

}  // namespace cw::wx
