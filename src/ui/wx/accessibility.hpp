#pragma once

#include <string>

#include <wx/string.h>
#include <wx/window.h>

namespace cw::wx {

// What a screen reader hears for a control. wxGTK leaves the accessible name of inputs, lists and
// drop-downs empty (a drop-down even reads its selected item as its name), and the native Windows rule
// names a control only after a label right before it, so the adapter names every control itself.
// The Windows side of the name and description lives in its own file.

// Sets the accessible name of a control.
void set_accessible_name(wxWindow& control, const wxString& name);

// Sets the accessible description of a control (the help text that belongs to it).
void set_accessible_description(wxWindow& control, const wxString& description);

// Ties a label and the control it names together both ways (labelled-by and label-for); the label is
// then the only one the control is labelled by, and its access key moves the focus to the control.
void relate_label(wxWindow& label, wxWindow& control);

// Ties a help text and the control it describes together both ways (described-by and description-for).
void relate_description(wxWindow& help, wxWindow& control);

// A page of the tab container: on Windows its panel is a property page named by its tab's caption, so that
// a screen reader says the page when the focus moves into it (call again when the caption changes). GTK
// gives the page the tab's name by itself.
void make_page(wxWindow& page, const wxString& caption);

// Gives a window the status bar role (a native status bar has it already).
void make_status_bar(wxWindow& bar);

// Gives a label the notification role, so that screen readers speak it when it is shown again.
void make_notification(wxWindow& label);

// A stable identifier for tests of the real window (the control's name in the window table); screen
// readers do not speak it.
void set_accessible_id(wxWindow& control, const std::string& id);

}  // namespace cw::wx
