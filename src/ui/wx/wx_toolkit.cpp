#include "ui/wx/wx_toolkit.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/fontenum.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "ui/wx/accessibility.hpp"
#include "ui/wx/key_codes.hpp"
#include "ui/wx/list_rows.hpp"
#include "ui/wx/native_style.hpp"
#include "ui/wx/page_layout.hpp"
#include "ui/wx/status_line.hpp"

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

namespace cw::wx {
namespace {

// wx ids of our controls and menu items: a fixed base plus the ControlId, so that an event's id names
// its control directly. wx's own automatic ids are negative and never collide with these.
constexpr int kIdBase = wxID_HIGHEST + 1;

int wx_id(ControlId id) {
    return kIdBase + static_cast<int>(id);
}

// Scrolls the page that holds the focused control so that the control lies wholly in view, where it fits:
// left or up by whole scroll units rounded down, right or down rounded up. (wx's own scrolling to the focus
// may leave a control cut at an edge, and it never hears of the focus in a GTK drop-down.)
void bring_into_view(wxWindow& focused) {
    wxWindow* child = &focused;
    while (child != nullptr && child->GetParent() != nullptr &&
           !(dynamic_cast<wxScrolledWindow*>(child->GetParent()) != nullptr &&
             dynamic_cast<wxNotebook*>(child->GetParent()->GetParent()) != nullptr)) {
        child = child->GetParent();
    }
    if (child == nullptr || child->GetParent() == nullptr) {
        return;
    }
    auto& page = *static_cast<wxScrolledWindow*>(child->GetParent());
    const wxRect view = page.GetClientRect();
    const wxRect rect(page.ScreenToClient(child->GetScreenPosition()), child->GetSize());
    if (view.Contains(rect) || rect.width > view.width || rect.height > view.height) {
        return;
    }
    int unit_x = 1;
    int unit_y = 1;
    page.GetScrollPixelsPerUnit(&unit_x, &unit_y);
    unit_x = std::max(unit_x, 1);
    unit_y = std::max(unit_y, 1);
    int start_x = 0;
    int start_y = 0;
    page.GetViewStart(&start_x, &start_y);
    const auto units = [](int start, int unit, int low, int high, int view_high) {
        if (low < 0) {
            const int pixels = start * unit + low;
            return pixels >= 0 ? pixels / unit : 0;
        }
        if (high > view_high) {
            return start + (high - view_high + unit - 1) / unit;
        }
        return start;
    };
    page.Scroll(units(start_x, unit_x, rect.x, rect.GetRight() + 1, view.GetRight() + 1),
                units(start_y, unit_y, rect.y, rect.GetBottom() + 1, view.GetBottom() + 1));
}

std::optional<ControlId> control_of_wx_id(int id) {
    if (id < kIdBase || id >= kIdBase + static_cast<int>(kControlIdCount)) {
        return std::nullopt;
    }
    return static_cast<ControlId>(id - kIdBase);
}

wxString to_wx(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}

std::string from_wx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// The shell speaks CR LF; wx text controls speak LF on every platform.
wxString to_wx_lines(std::string_view text) {
    wxString converted = to_wx(text);
    converted.Replace("\r\n", "\n");
    return converted;
}

// A list's rows with line breaks as the toolkit has them ("\n").
std::vector<std::string> row_texts(std::vector<std::string> rows) {
    for (std::string& row : rows) {
        for (std::size_t at = row.find("\r\n"); at != std::string::npos; at = row.find("\r\n", at)) {
            row.erase(at, 1);
        }
    }
    return rows;
}

std::string from_wx_lines(wxString text) {
    text.Replace("\r\n", "\n");
    text.Replace("\n", "\r\n");
    return from_wx(text);
}

// Menu captions treat "&" as a mnemonic marker and a tab as the start of an accelerator; a text without an
// access key shows its "&" as it is.
wxString menu_caption(std::string_view text, bool access_key) {
    wxString caption = to_wx(text);
    if (!access_key) {
        caption.Replace("&", "&&");
    }
    caption.Replace("\t", " ");
    return caption;
}

bool is_blank(const wxString& text) {
    return wxString(text).Trim(true).Trim(false).empty();
}

constexpr int kVirtualKeyReturn = 0x0D;

// The least client size the window may be made: smaller pages scroll.
constexpr int kMinClientWidth = 480;
constexpr int kMinClientHeight = 360;

struct ProgrammaticChange {
    explicit ProgrammaticChange(int& counter) : counter_(counter) { ++counter_; }
    ~ProgrammaticChange() { --counter_; }
    ProgrammaticChange(const ProgrammaticChange&) = delete;
    ProgrammaticChange& operator=(const ProgrammaticChange&) = delete;

  private:
    int& counter_;
};

}  // namespace

WxToolkit::WxToolkit(bool keep_toolkit_diagnostics) : keep_toolkit_diagnostics_(keep_toolkit_diagnostics) {}

WxToolkit::~WxToolkit() {
    timers_.clear();
    if (busy_) {
        wxEndBusyCursor();
    }
    status_line_.reset();
    if (frame_ != nullptr) {
        // The loop has ended, so nothing of the frame is on the stack: it can go at once. Hidden first,
        // so that screen readers let go of its pages before they are taken apart.
        frame_->Hide();
        const ClosingWindowMessages closing;
        delete frame_;
        frame_ = nullptr;
    }
    menus_.clear();
    if (wx_started_) {
        wxEntryCleanup();
    }
}

Result<void> WxToolkit::initialise() {
    if (wx_started_) {
        return success();
    }
    // Failures come back as values; wx must not open its own error boxes or write a log.
    wxLog::EnableLogging(false);
    if (!keep_toolkit_diagnostics_) {
        silence_toolkit_diagnostics();
    }
    wxApp::SetInstance(new wxApp());
    // The toolkit sees only the program name: the host's own arguments are not GTK options.
    program_name_ = "cratewise";
    argv_ = {program_name_.data(), nullptr};
    argc_ = 1;
    if (!wxEntryStart(argc_, argv_.data())) {
        return Error("Cannot initialise the window toolkit (is a graphical display available?).");
    }
    wx_started_ = true;
    wxTheApp->SetExitOnFrameDelete(false);
    name_message_boxes_by_title();
    return success();
}

Result<void> WxToolkit::set_default_font(const FontSpec& spec) {
    if (!wx_started_) {
        return Error("Cannot set the default font: the window toolkit is not initialised.");
    }
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // A face the system does not have keeps the platform's GUI font.
    if (!spec.face.empty() && wxFontEnumerator::IsValidFacename(to_wx(spec.face))) {
        font.SetFaceName(to_wx(spec.face));
    }
    if (spec.height != 0) {
        font.SetPixelSize(
            wxSize(0, wxWindow::FromDIP(spec.height < 0 ? -spec.height : spec.height, nullptr)));
    }
    if (spec.weight > 0) {
        font.SetNumericWeight(spec.weight);
    }
    font.SetStyle(spec.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    font.SetUnderlined(spec.underline);
    font.SetStrikethrough(spec.strike_out);
    if (!font.IsOk()) {
        return Error("Cannot create the default font.");
    }
    font_ = font;
    return success();
}

wxWindow* WxToolkit::window_of(ControlId id) {
    const Control& control = at(id);
    return control.created ? control.window : nullptr;
}

wxWindow* WxToolkit::parent_window(const ControlSpec& spec) {
    if (!spec.parent) {
        return nullptr;
    }
    if (*spec.parent == ControlId::main_window) {
        return root_;
    }
    return window_of(*spec.parent);
}

Result<void> WxToolkit::create_control(const ControlSpec& spec) {
    const std::string name(control_name(spec.id));
    if (!wx_started_) {
        return Error("Cannot create " + name + ": the window toolkit is not initialised.");
    }
    if (at(spec.id).created) {
        return Error("Cannot create " + name + " twice.");
    }
    if (spec.kind == ControlKind::popup_menu) {
        if (frame_ == nullptr) {
            return Error("Cannot create " + name + ": the window does not exist.");
        }
        const bool submenu = spec.parent && at(*spec.parent).created && at(*spec.parent).kind == spec.kind;
        auto menu = std::make_unique<wxMenu>();
        Control& control = at(spec.id);
        control.menu = menu.get();
        if (submenu) {
            // The parent menu owns its submenu.
            wxMenu* parent = at(*spec.parent).menu;
            if (spec.separator_before) {
                parent->AppendSeparator();
            }
            control.item =
                parent->Append(wx_id(spec.id), menu_caption(spec.text, spec.access_key), menu.release());
        } else {
            menus_.push_back(std::move(menu));
        }
        control.created = true;
        control.kind = spec.kind;
        control.access_key = spec.access_key;
        return success();
    }
    if (spec.kind == ControlKind::menu_item) {
        return create_menu_item(spec);
    }
    return create_window(spec);
}

Result<void> WxToolkit::create_menu_item(const ControlSpec& spec) {
    if (!spec.parent || !at(*spec.parent).created || at(*spec.parent).kind != ControlKind::popup_menu) {
        return Error("Cannot create " + std::string(control_name(spec.id)) + ": its menu does not exist.");
    }
    wxMenu* menu = at(*spec.parent).menu;
    Control& control = at(spec.id);
    if (spec.separator_before) {
        menu->AppendSeparator();
    }
    control.item = menu->Append(wx_id(spec.id), menu_caption(spec.text, spec.access_key), wxString(),
                                spec.radio ? wxITEM_RADIO : wxITEM_NORMAL);
    control.menu = menu;
    control.kind = spec.kind;
    control.access_key = spec.access_key;
    control.created = control.item != nullptr;
    if (!control.created) {
        return Error("Cannot create " + std::string(control_name(spec.id)) + ".");
    }
    return success();
}

Result<void> WxToolkit::create_window(const ControlSpec& spec) {
    const std::string name(control_name(spec.id));
    // The tables give pixels at the standard 96 dpi; a DPI-aware window on Windows scales them to the
    // screen's (wxGTK scales by itself, and there these calls change nothing).
    const wxPoint position = wxWindow::FromDIP(wxPoint(spec.rect.x, spec.rect.y), nullptr);
    const wxSize size = wxWindow::FromDIP(wxSize(spec.rect.width, spec.rect.height), nullptr);
    const int id = wx_id(spec.id);

    if (spec.kind == ControlKind::window) {
        if (frame_ != nullptr) {
            return Error("Cannot create " + name + ": the window exists already.");
        }
        // A window that can be resized and maximized; it is placed and sized for the screen when it is shown.
        frame_ = new wxFrame(nullptr, id, to_wx(spec.text), wxDefaultPosition, wxDefaultSize,
                             wxDEFAULT_FRAME_STYLE);
        window_rect_ = spec.rect;
        if (font_) {
            frame_->SetFont(*font_);
        }
        set_program_icon(*frame_);
        root_ = new wxPanel(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(root_, 1, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->SetMinClientSize(frame_->FromDIP(wxSize(kMinClientWidth, kMinClientHeight)));
        bind_window_events();
        Control& control = at(spec.id);
        control.created = true;
        control.kind = spec.kind;
        control.window = frame_;
        set_accessible_id(*frame_, name);
        return success();
    }

    if (spec.kind == ControlKind::status_bar) {
        if (frame_ == nullptr || spec.parent != ControlId::main_window || status_line_) {
            return Error("Cannot create " + name + ": only the window has a status bar, and only one.");
        }
        status_line_ = std::make_unique<StatusLine>(*frame_, id, to_wx(spec.text), announcer_);
        finish_control(spec, status_line_->bar());
        return success();
    }

    wxWindow* parent = parent_window(spec);
    if (parent == nullptr) {
        return Error("Cannot create " + name + ": its parent does not exist.");
    }

    wxWindow* window = nullptr;
    switch (spec.kind) {
        case ControlKind::tab_container: {
            notebook_ = new wxNotebook(parent, id, position, size);
            // A page the user turns to is laid out before it shows.
            notebook_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
                if (e.GetSelection() >= 0) {
                    lay_out_page_once(static_cast<std::size_t>(e.GetSelection()));
                }
                e.Skip();
            });
            // It fills the window with the table's margin around it.
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(notebook_, 1, wxEXPAND | wxALL, parent->FromDIP(spec.rect.x));
            parent->SetSizer(sizer);
            window = notebook_;
            break;
        }
        case ControlKind::page: {
            if (parent != notebook_) {
                return Error("Cannot create " + name + ": its parent is not the tab container.");
            }
            // A page scrolls when the window is too small for it; the focus brings a control into view.
            auto* page = new wxScrolledWindow(notebook_, id, wxDefaultPosition, wxDefaultSize,
                                              wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL);
            page->SetScrollRate(page->FromDIP(10), page->FromDIP(10));
            notebook_->AddPage(page, to_wx(spec.text));
            make_page(*page, to_wx(spec.text));
            page_order_.push_back(spec.id);
            page_rows_.emplace_back();
            window = page;
            break;
        }
        case ControlKind::label: {
            // A label that shows what is selected may be long: it ends in "..." where the room ends (its
            // whole text stays its accessible name). Other labels wrap at their width.
            const long style = wxST_NO_AUTORESIZE | (wrap_width(spec) == 0 ? wxST_ELLIPSIZE_END : 0);
            auto* label = new wxStaticText(parent, id, wxString(), position, size, style);
            label->SetLabelText(to_wx(spec.text));
            window = label;
            break;
        }
        case ControlKind::input:
            window = new wxTextCtrl(parent, id, wxString(), position, size, spec.masked ? wxTE_PASSWORD : 0);
            break;
        case ControlKind::text_box: {
            long style = wxTE_MULTILINE | wxVSCROLL;
            style |= spec.read_only ? wxTE_READONLY : 0;
            style |= spec.wrap ? wxTE_WORDWRAP : (wxTE_DONTWRAP | wxHSCROLL);
            window = new wxTextCtrl(parent, id, wxString(), position, size, style);
            break;
        }
        case ControlKind::list: {
            auto* list = new wxListBox(parent, id, position, size, 0, nullptr, wxLB_SINGLE);
            wx::hold_list_rows(*list);
            window = list;
            break;
        }
        case ControlKind::drop_down: {
            // The closed box keeps the platform's own height; the table's height is that of the open list.
            auto* choice = new wxChoice(parent, id, position, wxSize(size.x, -1));
            if (!spec.text.empty()) {
                choice->Append(to_wx(spec.text));
            }
            keep_drop_down_focusable(*choice);
            let_drop_down_shrink(*choice);
            on_drop_down_right_click(*choice, [this, id = spec.id] {
                menu_from_keyboard_ = false;
                raise(EventKind::context_menu, id);
            });
            window = choice;
            break;
        }
        case ControlKind::button: {
            auto* button = new wxButton(parent, id, wxString(), position, size);
            button->SetLabelText(to_wx(spec.text));
            window = button;
            break;
        }
        default:
            return Error("Cannot create " + name + ": unknown kind of control.");
    }
    finish_control(spec, *window);
    return success();
}

void WxToolkit::finish_control(const ControlSpec& spec, wxWindow& window) {
    Control& control = at(spec.id);
    control.created = true;
    control.kind = spec.kind;
    control.window = &window;
    if (font_) {
        window.SetFont(*font_);
    }
    if (spec.kind == ControlKind::status_bar) {
        // Tests of the real window find the status text by the control's name, and the bar by its role.
        set_accessible_id(status_line_->bar(), "status_bar");
        set_accessible_id(status_line_->text_window(), std::string(control_name(spec.id)));
    } else {
        set_accessible_id(window, std::string(control_name(spec.id)));
    }

    // Every tab stop is named explicitly: the native rule (the static text right before a control) does
    // not pair each control with its own label, and is not the same on every platform.
    control.label = spec.label;
    control.label_when_blank = spec.label_when_blank;
    control.help = spec.help;
    control.access_key = spec.access_key;
    control.wrap_width = wrap_width(spec);
    control.parent = spec.parent;
    set_size_limits(window, spec);
    if (spec.parent) {
        const auto page = std::find(page_order_.begin(), page_order_.end(), *spec.parent);
        if (page != page_order_.end()) {
            page_rows_[static_cast<std::size_t>(page - page_order_.begin())].push_back(spec);
        }
    }
    if (spec.kind == ControlKind::label) {
        refresh_accessible_names(spec.id);
    } else if (spec.tab_stop) {
        apply_accessible_name(spec.id);
    }

    if (spec.takes_focus) {
        window.SetFocus();
    }
}

// The text of a label or button without its access key marker, as its text was set (before wrapping).
wxString WxToolkit::shown_text(ControlId id) {
    const Control& control = at(id);
    auto* caption = static_cast<wxControl*>(control.window);
    return control.wrap_width > 0 && !control.unwrapped.empty()
               ? wxControl::RemoveMnemonics(control.unwrapped)
               : caption->GetLabelText();
}

wxString WxToolkit::label_text(std::optional<ControlId> label) {
    if (!label) {
        return {};
    }
    wxWindow* window = window_of(*label);
    return window == nullptr ? wxString() : shown_text(*label);
}

void WxToolkit::apply_accessible_name(ControlId id) {
    Control& control = at(id);
    if (control.window == nullptr) {
        return;
    }
    wxString name;
    if (control.own_name) {
        name = *control.own_name;
    } else if (control.kind == ControlKind::button) {
        name = static_cast<wxControl*>(control.window)->GetLabelText();
    } else {
        name = label_text(control.label);
        if (is_blank(name)) {
            name = label_text(control.label_when_blank);
        }
    }
    wx::set_accessible_name(*control.window, name);
    if (control.label) {
        if (wxWindow* label = window_of(*control.label)) {
            relate_label(*label, *control.window);
        }
    }
    if (control.help) {
        if (wxWindow* help = window_of(*control.help)) {
            relate_description(*help, *control.window);
            set_accessible_description(*control.window, label_text(control.help));
        }
    }
}

void WxToolkit::refresh_accessible_names(ControlId changed_label) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Control& control = controls_[i];
        if (control.created && (control.label == changed_label || control.label_when_blank == changed_label ||
                                control.help == changed_label)) {
            apply_accessible_name(static_cast<ControlId>(i));
        }
    }
}

void WxToolkit::bind_window_events() {
    // Once the focus has settled, and its scrolling by wx is done.
    on_focus_change(*frame_, [frame = frame_](wxWindow& focused) {
        frame->CallAfter([frame, id = focused.GetId()] {
            if (wxWindow* control = frame->FindWindow(id)) {
                bring_into_view(*control);
            }
        });
    });
    frame_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { on_command(e, EventKind::button_click); });
    frame_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { on_command(e, EventKind::list_selection); });
    frame_->Bind(wxEVT_LISTBOX_DCLICK,
                 [this](wxCommandEvent& e) { on_command(e, EventKind::list_double_click); });
    frame_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { on_command(e, EventKind::drop_down_change); });
    frame_->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { on_command(e, EventKind::menu_item); });
    frame_->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { on_text(e); });
    frame_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) { on_context_menu(e); });
    frame_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) { on_char_hook(e); });
    frame_->Bind(wxEVT_DPI_CHANGED, [this](wxDPIChangedEvent& e) { on_dpi_changed(e); });
    frame_->Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
        e.Skip();
        if (e.GetActive() && pending_menu_item_) {
            // After the activation has reached the screen reader.
            wxTheApp->CallAfter([this] { raise_pending_menu_item(); });
        }
    });
    frame_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // The shell decides: its close handler posts the quit request. Without any handler bound the
        // window simply quits, so it can always be closed.
        const bool handled = !bindings_.empty();
        raise(EventKind::window_close, ControlId::main_window);
        if (handled && e.CanVeto()) {
            e.Veto();
        } else {
            post_quit();
        }
    });
}

std::optional<ControlId> WxToolkit::control_of(const wxEvent& event) {
    if (auto id = control_of_wx_id(event.GetId())) {
        return id;
    }
    // Events of inner widgets: the nearest window of ours that contains it.
    for (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow); window != nullptr;
         window = window->GetParent()) {
        if (auto id = control_of_wx_id(window->GetId())) {
            return id;
        }
    }
    return std::nullopt;
}

void WxToolkit::on_command(wxCommandEvent& event, EventKind kind) {
    if (programmatic_change_ > 0) {
        return;
    }
    if (auto id = control_of(event)) {
#ifdef __WXGTK__
        if (kind == EventKind::menu_item) {
            // The menu still holds the window's activation while its item reports, and a screen reader
            // ignores what an inactive window says: the command runs once the window is active again.
            pending_menu_item_ = *id;
            wxTheApp->CallAfter([this] {
                if (frame_ != nullptr && frame_->IsActive()) {
                    raise_pending_menu_item();
                } else {
                    post_after(std::chrono::milliseconds(400), [this] { raise_pending_menu_item(); });
                }
            });
            return;
        }
#endif
        raise(kind, *id);
    }
}

void WxToolkit::raise_pending_menu_item() {
    if (auto item = std::exchange(pending_menu_item_, std::nullopt)) {
        raise(EventKind::menu_item, *item);
    }
}

void WxToolkit::on_text(wxCommandEvent& event) {
    // Only single-line inputs report text changes; multi-line boxes do not.
    if (auto id = control_of(event); id && at(*id).kind == ControlKind::input) {
        raise(EventKind::input_text_change, *id);
    }
}

void WxToolkit::on_context_menu(wxContextMenuEvent& event) {
    const auto id = control_of(event);
    if (!id) {
        return;
    }
    menu_from_keyboard_ = event.GetPosition() == wxDefaultPosition;
    raise(EventKind::context_menu, *id);
    // A text field keeps its own edit menu (Cut, Copy, Paste).
    const ControlKind kind = at(*id).kind;
    if (kind == ControlKind::input || kind == ControlKind::text_box) {
        event.Skip();
    }
}

void WxToolkit::on_char_hook(wxKeyEvent& event) {
    ToolkitEvent key;
    key.virtual_key = static_cast<std::uint32_t>(windows_key_code(event));
    key.modifiers = KeyModifiers{event.ControlDown(), event.AltDown(), event.ShiftDown()};
    // As Windows reports it: a key with Alt held, or F10, is a system key.
    constexpr std::uint32_t kF10 = 0x79;
    key.kind =
        (key.modifiers.alt || key.virtual_key == kF10) ? EventKind::system_key_down : EventKind::key_down;
    key.control = control_of(event).value_or(ControlId::main_window);
    const std::size_t page_before = current_page();
    const wxWindow* focus_before = wxWindow::FindFocus();
    raise(key);
    if (activate_list(event, key.control)) {
        return;
    }
    // One key press, one action: a key whose handler moved the focus or switched pages must not reach
    // the control that has the focus now. Otherwise the control gets every key as usual.
    if (current_page() != page_before || wxWindow::FindFocus() != focus_before) {
        return;
    }
#ifdef __WXMSW__
    if (key.modifiers == KeyModifiers{false, true, false} && focus_labelled_control(key.virtual_key)) {
        return;
    }
#endif
    event.Skip();
}

#ifdef __WXMSW__
// Alt with a label's access key moves the focus to the label's control. Windows' dialog manager does that
// inside dialogs only by the dialog's own messages, which a page of a window does not answer everywhere (not
// under Wine, for one); the buttons' access keys stay native.
bool WxToolkit::focus_labelled_control(std::uint32_t virtual_key) {
    const bool letter =
        (virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9');
    if (!letter || current_page() >= page_order_.size()) {
        return false;
    }
    const ControlId page = page_order_[current_page()];
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Control& label = controls_[i];
        if (!label.created || label.kind != ControlKind::label || !label.access_key || label.parent != page) {
            continue;
        }
        wxString shown;
        const int marker =
            wxControl::FindAccelIndex(static_cast<wxControl*>(label.window)->GetLabel(), &shown);
        if (marker == wxNOT_FOUND ||
            static_cast<std::uint32_t>(wxToupper(shown[static_cast<std::size_t>(marker)])) != virtual_key) {
            continue;
        }
        for (const Control& control : controls_) {
            if (control.created && control.label == static_cast<ControlId>(i) && control.window != nullptr) {
                control.window->SetFocus();
                return true;
            }
        }
    }
    return false;
}
#endif

// Enter on a list opens its item. A Windows list box does not turn Enter into an activation, and the
// GTK one would do it after the key has gone on; both are left out and the activation is raised here,
// for every list alike. The key is used up: it never reaches whatever the activation shows next.
bool WxToolkit::activate_list(const wxKeyEvent& event, ControlId focused) {
    if (windows_key_code(event) != kVirtualKeyReturn || event.HasAnyModifiers() || event.ShiftDown()) {
        return false;
    }
    const Control& control = at(focused);
    if (!control.created || control.kind != ControlKind::list) {
        return false;
    }
    raise(EventKind::list_double_click, focused);
    return true;
}

void WxToolkit::raise(EventKind kind, ControlId control) {
    ToolkitEvent event;
    event.kind = kind;
    event.control = control;
    raise(event);
}

void WxToolkit::raise(const ToolkitEvent& event) {
    const bool is_key = event.kind == EventKind::key_down || event.kind == EventKind::system_key_down;
    std::vector<std::uint64_t> targets;
    for (const Binding& binding : bindings_) {
        if (binding.filter == EventFilter::all || is_key) {
            targets.push_back(binding.registration);
        }
    }
    // A handler may bind or unbind; each registration is looked up again right before its call.
    for (std::uint64_t registration : targets) {
        auto found = std::find_if(bindings_.begin(), bindings_.end(),
                                  [&](const Binding& b) { return b.registration == registration; });
        if (found != bindings_.end()) {
            EventHandler handler = found->handler;
            handler(event);
        }
    }
}

void WxToolkit::show_status_quietly(std::string_view text) {
    if (status_line_) {
        status_line_->set_text_quietly(to_wx(text));
    }
}

void WxToolkit::set_text(ControlId id, std::string_view text) {
    Control& control = at(id);
    if (!control.created) {
        return;
    }
    switch (control.kind) {
        case ControlKind::window:
            frame_->SetTitle(to_wx(text));
            break;
        case ControlKind::page: {
            const auto found = std::find(page_order_.begin(), page_order_.end(), id);
            if (found != page_order_.end()) {
                notebook_->SetPageText(static_cast<std::size_t>(found - page_order_.begin()), to_wx(text));
                make_page(*control.window, to_wx(text));
            }
            break;
        }
        case ControlKind::menu_item:
            control.item->SetItemLabel(menu_caption(text, control.access_key));
            break;
        case ControlKind::popup_menu:
            if (control.item != nullptr) {
                control.item->SetItemLabel(menu_caption(text, control.access_key));
            }
            break;
        case ControlKind::status_bar:
            status_line_->set_text(to_wx(text));
            break;
        case ControlKind::label:
        case ControlKind::button: {
            auto* caption = static_cast<wxControl*>(control.window);
            if (control.access_key) {
                caption->SetLabel(to_wx(text));
            } else {
                caption->SetLabelText(to_wx(text));
            }
            if (control.wrap_width > 0) {
                control.unwrapped = caption->GetLabel();
                static_cast<wxStaticText*>(caption)->Wrap(caption->FromDIP(control.wrap_width));
                // The lines are for the eye; a screen reader and a braille display get the text as one.
                wx::set_accessible_name(*caption, shown_text(id));
            }
            caption->InvalidateBestSize();
            request_layout(control.parent);
            if (control.kind == ControlKind::label) {
                refresh_accessible_names(id);
            } else {
                apply_accessible_name(id);
            }
            break;
        }
        case ControlKind::input:
            // SetValue reports the change (input_text_change) before it returns, as a native input does.
            static_cast<wxTextCtrl*>(control.window)->SetValue(to_wx(text));
            break;
        case ControlKind::text_box:
            static_cast<wxTextCtrl*>(control.window)->ChangeValue(to_wx_lines(text));
            break;
        default:
            break;
    }
}

std::string WxToolkit::text(ControlId id) {
    Control& control = at(id);
    if (!control.created) {
        return {};
    }
    switch (control.kind) {
        case ControlKind::window:
            return from_wx(frame_->GetTitle());
        case ControlKind::page: {
            const auto found = std::find(page_order_.begin(), page_order_.end(), id);
            if (found == page_order_.end()) {
                return {};
            }
            return from_wx(notebook_->GetPageText(static_cast<std::size_t>(found - page_order_.begin())));
        }
        case ControlKind::menu_item:
            return from_wx(control.item->GetItemLabelText());
        case ControlKind::popup_menu:
            return control.item != nullptr ? from_wx(control.item->GetItemLabelText()) : std::string();
        case ControlKind::status_bar:
            return from_wx(status_line_->text());
        case ControlKind::label:
        case ControlKind::button:
            return from_wx(shown_text(id));
        case ControlKind::input:
            return from_wx(static_cast<wxTextCtrl*>(control.window)->GetValue());
        case ControlKind::text_box:
            return from_wx_lines(static_cast<wxTextCtrl*>(control.window)->GetValue());
        default:
            return {};
    }
}

void WxToolkit::set_focus(ControlId id) {
    if (wxWindow* window = window_of(id)) {
        window->SetFocus();
    }
}

void WxToolkit::set_accessible_name(ControlId id, std::string_view name) {
    Control& control = at(id);
    if (!control.created || control.window == nullptr) {
        return;
    }
    control.own_name = to_wx(name);
    apply_accessible_name(id);
}

void WxToolkit::set_items(ControlId id, const std::vector<std::string>& items) {
    Control& control = at(id);
    if (!control.created || (control.kind != ControlKind::list && control.kind != ControlKind::drop_down)) {
        return;
    }
    ProgrammaticChange change(programmatic_change_);
    if (control.kind == ControlKind::list) {
        auto* list = static_cast<wxListBox*>(control.window);
        wx::replace_list_rows(*list, row_texts(items));
        list->SetSelection(wxNOT_FOUND);
        return;
    }
    wxArrayString texts;
    texts.reserve(items.size());
    for (const std::string& item : items) {
        texts.Add(to_wx_lines(item));
    }
    auto* items_control = dynamic_cast<wxItemContainer*>(control.window);
    items_control->Set(texts);
    items_control->SetSelection(wxNOT_FOUND);
}

void WxToolkit::append_items(ControlId id, const std::vector<std::string>& items) {
    Control& control = at(id);
    if (!control.created || control.kind != ControlKind::list || items.empty()) {
        return;
    }
    ProgrammaticChange change(programmatic_change_);
    wx::append_list_rows(*static_cast<wxListBox*>(control.window), row_texts(items));
}

void WxToolkit::set_item(ControlId id, std::size_t index, std::string_view text) {
    Control& control = at(id);
    if (!control.created || control.kind != ControlKind::list) {
        return;
    }
    auto* list = static_cast<wxListBox*>(control.window);
    if (index >= list->GetCount()) {
        return;
    }
    ProgrammaticChange change(programmatic_change_);
    wx::set_list_row(*list, index, row_texts({std::string(text)}).front());
}

void WxToolkit::reorder_items(ControlId id, const std::vector<std::size_t>& order) {
    Control& control = at(id);
    if (!control.created || control.kind != ControlKind::list) {
        return;
    }
    ProgrammaticChange change(programmatic_change_);
    wx::reorder_list_rows(*static_cast<wxListBox*>(control.window), order);
}

std::optional<std::size_t> WxToolkit::selection(ControlId id) {
    Control& control = at(id);
    if (!control.created || (control.kind != ControlKind::list && control.kind != ControlKind::drop_down)) {
        return std::nullopt;
    }
    const int index = dynamic_cast<wxItemContainer*>(control.window)->GetSelection();
    if (index == wxNOT_FOUND || index < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(index);
}

void WxToolkit::set_selection(ControlId id, std::optional<std::size_t> index) {
    Control& control = at(id);
    if (!control.created || (control.kind != ControlKind::list && control.kind != ControlKind::drop_down)) {
        return;
    }
    auto* items_control = dynamic_cast<wxItemContainer*>(control.window);
    ProgrammaticChange change(programmatic_change_);
    if (index && *index < items_control->GetCount()) {
        items_control->SetSelection(static_cast<int>(*index));
    } else {
        items_control->SetSelection(wxNOT_FOUND);
    }
}

std::size_t WxToolkit::current_page() {
    if (notebook_ == nullptr) {
        return 0;
    }
    const int page = notebook_->GetSelection();
    return page < 0 ? 0 : static_cast<std::size_t>(page);
}

void WxToolkit::set_current_page(std::size_t index) {
    if (notebook_ != nullptr && index < notebook_->GetPageCount()) {
        lay_out_page_once(index);
        ProgrammaticChange change(programmatic_change_);
        notebook_->ChangeSelection(index);
    }
}

void WxToolkit::set_enabled(ControlId id, bool enabled) {
    Control& control = at(id);
    if (!control.created) {
        return;
    }
    if (control.kind == ControlKind::menu_item) {
        control.item->Enable(enabled);
    } else if (control.window != nullptr) {
        control.window->Enable(enabled);
    }
}

void WxToolkit::set_checked(ControlId id, bool checked) {
    Control& control = at(id);
    if (!control.created || control.kind != ControlKind::menu_item || !control.item->IsRadio() || !checked) {
        return;
    }
    // Checking one radio item unchecks the others of its group.
    control.item->Check(true);
}

void WxToolkit::show_menu(ControlId id, Point screen_position) {
    Control& control = at(id);
    if (!control.created || control.kind != ControlKind::popup_menu || frame_ == nullptr) {
        return;
    }
    menu_shown_ = true;
    frame_->PopupMenu(control.menu, frame_->ScreenToClient(wxPoint(screen_position.x, screen_position.y)));
    menu_shown_ = false;
}

Point WxToolkit::mouse_position() {
    const wxPoint position = wxGetMousePosition();
    return Point{position.x, position.y};
}

Point WxToolkit::context_menu_position(ControlId id) {
    wxWindow* window = window_of(id);
    if (!menu_from_keyboard_ || window == nullptr) {
        return mouse_position();
    }
    // Below the selected item, which stays in sight; below the control when there is none.
    wxPoint corner = window->ClientToScreen(wxPoint(0, window->GetClientSize().y));
    if (at(id).kind == ControlKind::list) {
        corner = window->ClientToScreen(wxPoint(0, 0));
        if (const auto item = selected_item_bounds(*window)) {
            corner = wxPoint(item->x, item->y + item->height);
        }
    }
    return Point{corner.x, corner.y};
}

std::uint64_t WxToolkit::bind(EventFilter filter, EventHandler handler) {
    const std::uint64_t registration = next_registration_++;
    bindings_.push_back(Binding{registration, filter, std::move(handler)});
    return registration;
}

void WxToolkit::unbind(std::uint64_t registration) {
    std::erase_if(bindings_, [&](const Binding& b) { return b.registration == registration; });
}

Result<void> WxToolkit::set_clipboard_text(std::string_view text) {
    if (!wxTheClipboard->Open()) {
        return Error("Cannot open the clipboard.");
    }
    wxTheClipboard->Clear();
    const bool stored = wxTheClipboard->SetData(new wxTextDataObject(to_wx(text)));
    wxTheClipboard->Close();
    // The text stays on the clipboard after the program ends (the clipboard manager takes it over).
    if (stored) {
        wxTheClipboard->Flush();
    }
    if (!stored) {
        return Error("Cannot put the text on the clipboard.");
    }
    return success();
}

MessageBoxAnswer WxToolkit::message_box(std::string_view title, std::string_view text,
                                        MessageBoxButtons buttons) {
    long style = wxOK | wxICON_INFORMATION;
    if (buttons == MessageBoxButtons::yes_no) {
        style = wxYES_NO | wxICON_INFORMATION;
    } else if (buttons == MessageBoxButtons::yes_no_default_no) {
        style = wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION;
    }
    wxMessageDialog dialog(frame_, to_wx(text), to_wx(title), style);
    const int answer = dialog.ShowModal();
    if (buttons == MessageBoxButtons::ok) {
        return MessageBoxAnswer::ok;
    }
    return answer == wxID_YES ? MessageBoxAnswer::yes : MessageBoxAnswer::no;
}

std::optional<std::filesystem::path> WxToolkit::save_file_dialog(const SaveFileRequest& request) {
    const wxString extension = to_wx(request.extension);
    wxFileDialog dialog(frame_, to_wx(request.title), wxString(), to_wx(request.default_name),
                        to_wx(request.type_name) + "|*." + extension, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    // The native form of the name: UTF-16 on Windows, the bytes GTK gave (UTF-8) elsewhere.
#ifdef _WIN32
    return std::filesystem::path(dialog.GetPath().ToStdWstring());
#else
    return std::filesystem::path(std::string(dialog.GetPath().utf8_str()));
#endif
}

void WxToolkit::lay_out_pages() {
    page_laid_out_.assign(page_order_.size(), false);
    lay_out_page_once(current_page());
}

void WxToolkit::lay_out_page_once(std::size_t index) {
    if (index >= page_laid_out_.size() || page_laid_out_[index]) {
        return;
    }
    page_laid_out_[index] = true;
    wxWindow* page = window_of(page_order_[index]);
    auto layout = page_layout(page_rows_[index]);
    // The table is checked to cut into bands and columns; should it not, its positions stay.
    if (page == nullptr || !layout) {
        return;
    }
    lay_out_page(*page, *layout, [this](ControlId id) { return window_of(id); });
    fit_page(*page);
}

void WxToolkit::fit_page(wxWindow& page) {
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(&page)) {
        scrolled->FitInside();
    }
    page.Layout();
}

// A text that changed size moves the controls beside it: once, after the handler has written all its texts.
void WxToolkit::request_layout(std::optional<ControlId> parent) {
    if (!parent || !at(*parent).created || at(*parent).kind != ControlKind::page) {
        return;
    }
    // A page not laid out yet is laid out with its texts as they are when it is first shown.
    const auto found = std::find(page_order_.begin(), page_order_.end(), *parent);
    const auto index = static_cast<std::size_t>(found - page_order_.begin());
    if (index < page_laid_out_.size() && !page_laid_out_[index]) {
        return;
    }
    const bool first = pages_to_lay_out_.empty();
    pages_to_lay_out_.insert(*parent);
    if (first) {
        wxTheApp->CallAfter([this] {
            for (ControlId page : std::exchange(pages_to_lay_out_, {})) {
                if (wxWindow* window = window_of(page)) {
                    fit_page(*window);
                }
            }
        });
    }
}

// At another DPI the texts are measured again: wrapped labels wrap at their width in the new pixels.
void WxToolkit::on_dpi_changed(wxDPIChangedEvent& event) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        Control& control = controls_[i];
        if (control.created && control.wrap_width > 0) {
            auto* label = static_cast<wxStaticText*>(control.window);
            label->SetLabel(control.unwrapped);
            label->Wrap(label->FromDIP(control.wrap_width));
            label->InvalidateBestSize();
        }
    }
    for (std::size_t i = 0; i < page_order_.size() && i < page_laid_out_.size(); ++i) {
        if (wxWindow* window = window_of(page_order_[i]); window != nullptr && page_laid_out_[i]) {
            fit_page(*window);
        }
    }
    event.Skip();
}

void WxToolkit::run_message_loop() {
    if (!wx_started_ || frame_ == nullptr) {
        return;
    }
    lay_out_pages();
    place_window(*frame_, window_rect_);
    frame_->Layout();
    frame_->Show();
    wxTheApp->CallAfter([this] { raise(EventKind::window_ready, ControlId::main_window); });
    wxTheApp->OnRun();
}

void WxToolkit::post(std::function<void()> task) {
    // QueueEvent underneath: safe from the worker thread.
    if (wxTheApp != nullptr) {
        wxTheApp->CallAfter(std::move(task));
    }
}

void WxToolkit::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
    // Timers that fired before go now; the one whose handler runs stays until a later call.
    std::erase_if(timers_, [this](const std::unique_ptr<wxTimer>& timer) {
        return timer.get() != firing_ && !timer->IsRunning();
    });
    auto timer = std::make_unique<wxTimer>();
    wxTimer* raw = timer.get();
    raw->Bind(wxEVT_TIMER, [this, raw, task = std::move(task)](wxTimerEvent&) {
        firing_ = raw;
        task();
        firing_ = nullptr;
    });
    raw->StartOnce(static_cast<int>(std::max<std::chrono::milliseconds::rep>(delay.count(), 1)));
    timers_.push_back(std::move(timer));
}

void WxToolkit::set_busy(bool busy) {
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    if (busy) {
        wxBeginBusyCursor();
    } else {
        wxEndBusyCursor();
    }
}

bool WxToolkit::popup_open() {
    if (menu_shown_) {
        return true;
    }
    for (const Control& control : controls_) {
        if (control.created && control.kind == ControlKind::drop_down && control.window != nullptr &&
            drop_down_open(*control.window)) {
            return true;
        }
    }
    return false;
}

void WxToolkit::post_quit() {
    if (wx_started_ && wxTheApp != nullptr) {
        wxTheApp->ExitMainLoop();
    }
}

}  // namespace cw::wx
