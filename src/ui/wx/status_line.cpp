#include "ui/wx/status_line.hpp"

#include <utility>

#include <wx/stattext.h>

#include "ui/wx/accessibility.hpp"

namespace cw::wx {

#ifdef __WXGTK__
namespace {

constexpr int kHoldMs = 500;

void place_label(wxStatusBar& bar, wxStaticText& label) {
    wxRect field;
    if (bar.GetFieldRect(0, field)) {
        label.SetSize(field.Deflate(bar.FromDIP(2), 0));
    }
}

}  // namespace
#endif

StatusLine::StatusLine(wxFrame& frame, int id, const wxString& text, StatusAnnouncer announce)
    : bar_(*frame.CreateStatusBar(1, wxSTB_DEFAULT_STYLE, id)), shown_(text), announce_(std::move(announce)) {
    make_status_bar(bar_);
#ifdef __WXGTK__
    // The generic status bar of wxGTK paints its text itself, which screen readers cannot read; the text is
    // shown by a label in its field instead.
    label_ = new wxStaticText(&bar_, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    label_->SetLabelText(text);
    make_notification(*label_);
    // The label and the bar go together with the window, which may outlive this object.
    bar_.Bind(wxEVT_SIZE, [bar = &bar_, label = label_](wxSizeEvent& event) {
        place_label(*bar, *label);
        event.Skip();
    });
    place_label(bar_, *label_);
#else
    bar_.SetStatusText(text);
#endif
    hold_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { show_next(); });
}

wxWindow& StatusLine::text_window() {
#ifdef __WXGTK__
    return *label_;
#else
    return bar_;
#endif
}

void StatusLine::set_text(const wxString& text) {
#ifdef __WXGTK__
    if (hold_.IsRunning()) {
        waiting_.push_back({text, false});
        return;
    }
    show(text);
    hold_.StartOnce(kHoldMs);
#else
    // The notification carries its own text, so nothing needs to stay for the screen reader to read back.
    show(text);
#endif
}

void StatusLine::set_text_quietly(const wxString& text) {
#ifdef __WXGTK__
    // A text still to be read keeps the label until its hold ends.
    if (hold_.IsRunning()) {
        waiting_.push_back({text, true});
        return;
    }
#endif
    show_quietly(text);
}

void StatusLine::show_quietly(const wxString& text) {
    shown_ = text;
#ifdef __WXGTK__
    // Orca speaks the label when it is shown again, not when its text changes.
    label_->SetLabelText(text);
#else
    bar_.SetStatusText(text);
#endif
}

void StatusLine::show(const wxString& text) {
    shown_ = text;
#ifdef __WXGTK__
    // Orca speaks a notification when it is shown again.
    label_->Hide();
    label_->SetLabelText(text);
    label_->Show();
#else
    bar_.SetStatusText(text);
#ifdef __WXMSW__
    if (announce_) {
        announce_(bar_.GetHWND(), text.ToStdWstring());
    }
#endif
#endif
}

void StatusLine::show_next() {
    // Quiet texts need no hold: they are shown in turn until one that is read.
    while (!waiting_.empty() && waiting_.front().quiet) {
        show_quietly(waiting_.front().text);
        waiting_.pop_front();
    }
    if (waiting_.empty()) {
        return;
    }
    show(waiting_.front().text);
    waiting_.pop_front();
#ifdef __WXGTK__
    hold_.StartOnce(kHoldMs);
#endif
}

}  // namespace cw::wx
