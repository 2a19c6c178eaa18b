#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/font.h>
#include <wx/timer.h>

#include "app/toolkit.hpp"
#include "ui/wx/status_line.hpp"

class wxCommandEvent;
class wxContextMenuEvent;
class wxDPIChangedEvent;
class wxEvent;
class wxFrame;
class wxKeyEvent;
class wxMenu;
class wxMenuItem;
class wxNotebook;
class wxPanel;
class wxWindow;

namespace cw::wx {

class StatusLine;

// The Toolkit over wxWidgets: real native controls (GTK 3 on Linux, Win32 on Windows), placed at the
// positions of the window table, with their accessible names taken from their labels.
class WxToolkit final : public Toolkit {
  public:
    // The program writes nothing but a startup failure on the standard error stream, so the warnings
    // that GTK and GLib print are dropped unless `keep_toolkit_diagnostics` (for test hosts).
    explicit WxToolkit(bool keep_toolkit_diagnostics = false);
    ~WxToolkit() override;
    WxToolkit(const WxToolkit&) = delete;
    WxToolkit& operator=(const WxToolkit&) = delete;

    // Before the window is built: how each status text is announced beyond the status bar.
    void set_status_announcer(StatusAnnouncer announce) { announcer_ = std::move(announce); }

    Result<void> initialise() override;
    Result<void> set_default_font(const FontSpec& font) override;
    Result<void> create_control(const ControlSpec& spec) override;

    void set_text(ControlId id, std::string_view text) override;
    void show_status_quietly(std::string_view text) override;
    std::string text(ControlId id) override;
    void set_focus(ControlId id) override;
    void set_accessible_name(ControlId id, std::string_view name) override;

    void set_items(ControlId id, const std::vector<std::string>& items) override;
    void append_items(ControlId id, const std::vector<std::string>& items) override;
    void set_item(ControlId id, std::size_t index, std::string_view text) override;
    void reorder_items(ControlId id, const std::vector<std::size_t>& order) override;
    std::optional<std::size_t> selection(ControlId id) override;
    void set_selection(ControlId id, std::optional<std::size_t> index) override;

    std::size_t current_page() override;
    void set_current_page(std::size_t index) override;

    void set_enabled(ControlId item, bool enabled) override;
    void set_checked(ControlId item, bool checked) override;
    void show_menu(ControlId menu, Point screen_position) override;
    Point context_menu_position(ControlId control) override;

    std::uint64_t bind(EventFilter filter, EventHandler handler) override;
    void unbind(std::uint64_t registration) override;

    Result<void> set_clipboard_text(std::string_view text) override;
    MessageBoxAnswer message_box(std::string_view title, std::string_view text,
                                 MessageBoxButtons buttons) override;
    std::optional<std::filesystem::path> save_file_dialog(const SaveFileRequest& request) override;

    void run_message_loop() override;
    void post_quit() override;
    void post(std::function<void()> task) override;
    void post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
    void set_busy(bool busy) override;
    bool popup_open() override;

  private:
    static Point mouse_position();
    struct Control {
        bool created = false;
        ControlKind kind = ControlKind::label;
        wxWindow* window = nullptr;  // windows, pages and controls
        wxMenu* menu = nullptr;      // popup menus; for a menu item, its menu
        wxMenuItem* item = nullptr;  // menu items
        // The labels the window table pairs it with (see ControlSpec), and a name the shell gave it.
        std::optional<ControlId> label;
        std::optional<ControlId> label_when_blank;
        std::optional<ControlId> help;
        std::optional<wxString> own_name;
        // Its texts mark an access key with "&".
        bool access_key = false;
        // A label's text wraps at this width (in pixels at 96 dpi); 0: it never wraps. Its text before
        // wrapping.
        int wrap_width = 0;
        wxString unwrapped;
        // The page or window it is on.
        std::optional<ControlId> parent;
    };
    struct Binding {
        std::uint64_t registration;
        EventFilter filter;
        EventHandler handler;
    };

    Control& at(ControlId id) { return controls_[static_cast<std::size_t>(id)]; }
    wxWindow* window_of(ControlId id);
    wxWindow* parent_window(const ControlSpec& spec);
    Result<void> create_window(const ControlSpec& spec);
    Result<void> create_menu_item(const ControlSpec& spec);
    void finish_control(const ControlSpec& spec, wxWindow& window);
    void refresh_accessible_names(ControlId changed_label);
    void apply_accessible_name(ControlId control);
    wxString label_text(std::optional<ControlId> label);
    wxString shown_text(ControlId id);
    void bind_window_events();

    void raise(const ToolkitEvent& event);
    void raise(EventKind kind, ControlId control);
    std::optional<ControlId> control_of(const wxEvent& event);
    void on_command(wxCommandEvent& event, EventKind kind);
    void on_text(wxCommandEvent& event);
    void on_context_menu(wxContextMenuEvent& event);
    void on_char_hook(wxKeyEvent& event);
    bool activate_list(const wxKeyEvent& event, ControlId focused);
#ifdef __WXMSW__
    bool focus_labelled_control(std::uint32_t virtual_key);
#endif
    // The page shown is laid out before the window shows; every other page the first time it is shown, so
    // that start-up does not measure and place controls nobody sees yet.
    void lay_out_pages();
    void lay_out_page_once(std::size_t index);
    void fit_page(wxWindow& page);
    void request_layout(std::optional<ControlId> parent);
    void on_dpi_changed(wxDPIChangedEvent& event);

    bool keep_toolkit_diagnostics_ = false;
    bool wx_started_ = false;
    std::string program_name_;
    std::vector<char*> argv_;
    int argc_ = 0;
    std::optional<wxFont> font_;
    std::array<Control, kControlIdCount> controls_{};
    std::vector<ControlId> page_order_;
    // The rows of each page, in page order, as created: the layout is made from them.
    std::vector<std::vector<ControlSpec>> page_rows_;
    std::set<ControlId> pages_to_lay_out_;
    std::vector<bool> page_laid_out_;
    // The window's row of the table: its client size and position where the screen has room.
    Rect window_rect_;
    wxFrame* frame_ = nullptr;
    wxPanel* root_ = nullptr;
    wxNotebook* notebook_ = nullptr;
    std::vector<std::unique_ptr<wxMenu>> menus_;
    std::unique_ptr<StatusLine> status_line_;
    StatusAnnouncer announcer_;
    std::vector<Binding> bindings_;
    std::uint64_t next_registration_ = 1;
    // Whether the last context menu was asked for from the keyboard (then it opens at the control, not at the
    // mouse pointer).
    bool menu_from_keyboard_ = false;
    // While a popup menu is on the screen.
    bool menu_shown_ = false;
    // Set while the adapter itself changes a control, so that native notifications caused by the
    // change are not reported as the user's.
    int programmatic_change_ = 0;
    // One-shot timers of post_after; each goes once it has fired.
    std::vector<std::unique_ptr<wxTimer>> timers_;
    wxTimer* firing_ = nullptr;
    bool busy_ = false;
    // A menu command that waits for the window to be active again after its menu (GTK), so that what it says
    // is heard; raised on activation, or after a moment without one.
    std::optional<ControlId> pending_menu_item_;
    void raise_pending_menu_item();
};

}  // namespace cw::wx
