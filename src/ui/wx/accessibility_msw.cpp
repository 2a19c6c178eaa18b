// The Windows side of accessible names and descriptions: an MSAA object per named control, answered
// through WM_GETOBJECT by wxWidgets. Only the name and the description are ours (and the role of a tab
// page); role, value, states, children and everything else come from the standard object Windows builds
// for the native control.
#include "ui/wx/accessibility.hpp"

#ifdef __WXMSW__

#include <wx/access.h>

#if !wxUSE_ACCESSIBILITY
#error "wxWidgets must be built with accessibility (--enable-accessibility)"
#endif

namespace cw::wx {
namespace {

class ControlAccessible : public wxAccessible {
  public:
    explicit ControlAccessible(wxWindow& control) : wxAccessible(&control) {}

    wxAccStatus GetName(int child, wxString* name) override { return answer(child, name_, name); }

    wxAccStatus GetDescription(int child, wxString* description) override {
        return answer(child, description_, description);
    }

    wxAccStatus GetRole(int child, wxAccRole* role) override {
        if (child != wxACC_SELF || !property_page_) {
            return wxACC_NOT_IMPLEMENTED;
        }
        *role = wxROLE_SYSTEM_PROPERTYPAGE;
        return wxACC_OK;
    }

    // True when the text changed.
    bool set_name(const wxString& name) { return replace(name_, name); }
    void set_property_page() { property_page_ = true; }
    bool set_description(const wxString& description) { return replace(description_, description); }

  private:
    // The items of a list or a drop-down keep their native texts; an empty text leaves the native one.
    static wxAccStatus answer(int child, const wxString& ours, wxString* out) {
        if (child != wxACC_SELF || ours.empty()) {
            return wxACC_NOT_IMPLEMENTED;
        }
        *out = ours;
        return wxACC_OK;
    }

    static bool replace(wxString& stored, const wxString& text) {
        if (stored == text) {
            return false;
        }
        stored = text;
        return true;
    }

    wxString name_;
    wxString description_;
    bool property_page_ = false;
};

ControlAccessible& accessible_of(wxWindow& control) {
    if (auto* existing = dynamic_cast<ControlAccessible*>(control.GetAccessible())) {
        return *existing;
    }
    auto* created = new ControlAccessible(control);
    control.SetAccessible(created);  // the window owns it from here on
    return *created;
}

// A screen reader that already holds the object reads the new text only when told.
void announce_change(wxWindow& control, int event) {
    if (control.IsShownOnScreen()) {
        wxAccessible::NotifyEvent(event, &control, wxOBJID_CLIENT, wxACC_SELF);
    }
}

}  // namespace

void set_accessible_name(wxWindow& control, const wxString& name) {
    if (accessible_of(control).set_name(name)) {
        announce_change(control, wxACC_EVENT_OBJECT_NAMECHANGE);
    }
}

void set_accessible_description(wxWindow& control, const wxString& description) {
    if (accessible_of(control).set_description(description)) {
        announce_change(control, wxACC_EVENT_OBJECT_DESCRIPTIONCHANGE);
    }
}

void make_page(wxWindow& page, const wxString& caption) {
    accessible_of(page).set_property_page();
    set_accessible_name(page, caption);
}

}  // namespace cw::wx

#endif
