#include "ui/wx/accessibility.hpp"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace cw::wx {

#ifdef __WXGTK__
namespace {

// The widget that carries the accessible object. A list box or a multi-line text box lives inside a
// scrolled window; screen readers see the tree view or text view within, not the scrolled window.
AtkObject* accessible_of(wxWindow& window) {
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr) {
        return nullptr;
    }
    if (GTK_IS_SCROLLED_WINDOW(widget)) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
        if (child != nullptr) {
            widget = child;
        }
    }
    return gtk_widget_get_accessible(widget);
}

}  // namespace

void set_accessible_name(wxWindow& control, const wxString& name) {
    if (AtkObject* accessible = accessible_of(control)) {
        atk_object_set_name(accessible, name.utf8_str().data());
    }
}

void set_accessible_description(wxWindow& control, const wxString& description) {
    if (AtkObject* accessible = accessible_of(control)) {
        atk_object_set_description(accessible, description.utf8_str().data());
    }
}

void relate_label(wxWindow& label, wxWindow& control) {
    AtkObject* label_accessible = accessible_of(label);
    AtkObject* control_accessible = accessible_of(control);
    if (label_accessible == nullptr || control_accessible == nullptr) {
        return;
    }
    // The calls ignore a relation that already exists (wxGTK adds one of them on its own).
    atk_object_add_relationship(control_accessible, ATK_RELATION_LABELLED_BY, label_accessible);
    atk_object_add_relationship(label_accessible, ATK_RELATION_LABEL_FOR, control_accessible);
}

void make_notification(wxWindow& label) {
    if (AtkObject* accessible = accessible_of(label)) {
        atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
    }
}

void set_accessible_id(wxWindow& control, const std::string& id) {
    if (AtkObject* accessible = accessible_of(control)) {
        atk_object_set_accessible_id(accessible, id.c_str());
    }
}

#else

void relate_label(wxWindow&, wxWindow&) {}
void make_notification(wxWindow&) {}
void set_accessible_id(wxWindow&, const std::string&) {}

#endif

#if !defined(__WXGTK__) && !defined(__WXMSW__)

void set_accessible_name(wxWindow&, const wxString&) {}
void set_accessible_description(wxWindow&, const wxString&) {}

#endif

}  // namespace cw::wx
