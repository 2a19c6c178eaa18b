#include "ui/wx/accessibility.hpp"

#ifdef __WXGTK__
#include <gtk/gtk.h>

#include <vector>
#endif

namespace cw::wx {

#ifdef __WXGTK__
namespace {

// The widget that carries the accessible object. A list box or a multi-line text box lives inside a
// scrolled window; screen readers see the tree view or text view within, not the scrolled window.
GtkWidget* widget_of(wxWindow& window) {
    GtkWidget* widget = window.GetHandle();
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
        if (child != nullptr) {
            widget = child;
        }
    }
    return widget;
}

AtkObject* accessible_of(wxWindow& window) {
    GtkWidget* widget = widget_of(window);
    return widget == nullptr ? nullptr : gtk_widget_get_accessible(widget);
}

constexpr const char* kMnemonicTarget = "cratewise-mnemonic-target";

// wxGTK gives a label's access key to the next focusable window, which for a list box is the scrolled window
// around it rather than the list the user means; the label's own control takes it instead.
gboolean activate_mnemonic_target(GtkWidget* label, gboolean group_cycling, gpointer) {
    auto* target = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(label), kMnemonicTarget));
    if (target == nullptr) {
        return FALSE;
    }
    gtk_widget_mnemonic_activate(target, group_cycling);
    return TRUE;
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
    // wxGTK relates the static text right before a control on its own, which is not always the
    // control's label (a help text may sit between them).
    AtkRelationSet* relations = atk_object_ref_relation_set(control_accessible);
    if (relations != nullptr) {
        AtkRelation* labelled_by = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
        std::vector<AtkObject*> others;
        if (labelled_by != nullptr) {
            GPtrArray* targets = atk_relation_get_target(labelled_by);
            for (guint i = 0; targets != nullptr && i < targets->len; ++i) {
                auto* target = static_cast<AtkObject*>(g_ptr_array_index(targets, i));
                if (target != label_accessible) {
                    others.push_back(target);
                }
            }
        }
        g_object_unref(relations);
        for (AtkObject* other : others) {
            atk_object_remove_relationship(control_accessible, ATK_RELATION_LABELLED_BY, other);
            atk_object_remove_relationship(other, ATK_RELATION_LABEL_FOR, control_accessible);
        }
    }
    // The calls ignore a relation that already exists.
    atk_object_add_relationship(control_accessible, ATK_RELATION_LABELLED_BY, label_accessible);
    atk_object_add_relationship(label_accessible, ATK_RELATION_LABEL_FOR, control_accessible);
    // The label's access key moves the focus to the control.
    GtkWidget* label_widget = label.GetHandle();
    if (label_widget != nullptr && GTK_IS_LABEL(label_widget)) {
        if (g_object_get_data(G_OBJECT(label_widget), kMnemonicTarget) == nullptr) {
            g_signal_connect(label_widget, "mnemonic-activate", G_CALLBACK(activate_mnemonic_target),
                             nullptr);
        }
        g_object_set_data(G_OBJECT(label_widget), kMnemonicTarget, widget_of(control));
    }
}

void relate_description(wxWindow& help, wxWindow& control) {
    AtkObject* help_accessible = accessible_of(help);
    AtkObject* control_accessible = accessible_of(control);
    if (help_accessible == nullptr || control_accessible == nullptr) {
        return;
    }
    atk_object_add_relationship(control_accessible, ATK_RELATION_DESCRIBED_BY, help_accessible);
    atk_object_add_relationship(help_accessible, ATK_RELATION_DESCRIPTION_FOR, control_accessible);
}

void make_notification(wxWindow& label) {
    if (AtkObject* accessible = accessible_of(label)) {
        atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
    }
}

void make_page(wxWindow&, const wxString&) {}

void make_status_bar(wxWindow& bar) {
    if (AtkObject* accessible = accessible_of(bar)) {
        atk_object_set_role(accessible, ATK_ROLE_STATUSBAR);
    }
}

void set_accessible_id(wxWindow& control, const std::string& id) {
    if (AtkObject* accessible = accessible_of(control)) {
        atk_object_set_accessible_id(accessible, id.c_str());
    }
}

#else

void relate_label(wxWindow&, wxWindow&) {}
void relate_description(wxWindow&, wxWindow&) {}
void make_notification(wxWindow&) {}
void make_status_bar(wxWindow&) {}
void set_accessible_id(wxWindow&, const std::string&) {}

#endif

#if !defined(__WXGTK__) && !defined(__WXMSW__)

void make_page(wxWindow&, const wxString&) {}
void set_accessible_name(wxWindow&, const wxString&) {}
void set_accessible_description(wxWindow&, const wxString&) {}

#endif

}  // namespace cw::wx
