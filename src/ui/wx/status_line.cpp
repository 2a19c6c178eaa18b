#include "ui/wx/status_line.hpp"

#include <wx/stattext.h>

#include "ui/wx/accessibility.hpp"

#ifdef __WXMSW__
#include "platform/windows/uia_notify.hpp"
#endif

namespace cw::wx {

#ifdef __WXGTK__
namespace {

void place_label(wxStatusBar& bar, wxStaticText& label) {
    wxRect field;
    if (bar.GetFieldRect(0, field)) {
        label.SetSize(field.Deflate(bar.FromDIP(2), 0));
    }
}

}  // namespace
#endif

StatusLine::StatusLine(wxFrame& frame, int id, const wxString& text)
    : bar_(*frame.CreateStatusBar(1, wxSTB_DEFAULT_STYLE, id)), text_(text) {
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
}

wxWindow& StatusLine::text_window() {
#ifdef __WXGTK__
    return *label_;
#else
    return bar_;
#endif
}

void StatusLine::set_text(const wxString& text) {
    text_ = text;
#ifdef __WXGTK__
    // Orca speaks a notification when it is shown again. Each text is shown on its own, in order; the
    // toolkit sends the events out before the handler goes on.
    label_->Hide();
    label_->SetLabelText(text);
    label_->Show();
#else
    bar_.SetStatusText(text);
#ifdef __WXMSW__
    announce_status(bar_.GetHWND(), text.ToStdWstring());
#endif
#endif
}

}  // namespace cw::wx
