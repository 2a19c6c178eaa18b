#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/toolkit.hpp"

namespace cw::test {

// A Toolkit without a display: keeps every control's state in memory, lets a test raise the events a
// user would cause, answers message boxes from a script and records what the shell asked of it.
class RecordingToolkit : public Toolkit {
  public:
    struct Control {
        ControlSpec spec;
        std::string text;
        std::vector<std::string> items;
        std::optional<std::size_t> selection;
        bool enabled = true;
        bool checked = false;
        // Every text set by the program, in order (the creation text not included).
        std::vector<std::string> text_history;
        // Set by set_accessible_name; it replaces the name the control's label gives.
        std::optional<std::string> accessible_name;
        // Controls with an access key: the text as set, its "&" marker included (`text` is what shows).
        std::string caption;
    };
    struct ShownMenu {
        ControlId menu;
        Point position;
        // Enabled and checked state of the menu's items (its submenus' too) at the moment it was shown, in
        // item order.
        std::vector<std::pair<ControlId, bool>> enabled;
        std::vector<std::pair<ControlId, bool>> checked;
    };
    struct ShownMessageBox {
        std::string title;
        std::string text;
        MessageBoxButtons buttons;
    };

    // --- Toolkit ---
    Result<void> initialise() override;
    Result<void> set_default_font(const FontSpec& font) override;
    Result<void> create_control(const ControlSpec& spec) override;
    void set_text(ControlId id, std::string_view text) override;
    // The text is shown (text_of) but, not being announced, stays out of the status's text history.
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
    std::size_t current_page() override { return page_; }
    void set_current_page(std::size_t index) override;
    void set_enabled(ControlId item, bool enabled) override;
    void set_checked(ControlId item, bool checked) override;
    void show_menu(ControlId menu, Point screen_position) override;
    // The mouse pointer, or where `menu_positions` puts the control's menu (a menu asked for from the
    // keyboard).
    Point context_menu_position(ControlId control) override;
    std::uint64_t bind(EventFilter filter, EventHandler handler) override;
    void unbind(std::uint64_t registration) override;
    Result<void> set_clipboard_text(std::string_view text) override;
    MessageBoxAnswer message_box(std::string_view title, std::string_view text,
                                 MessageBoxButtons buttons) override;
    std::optional<std::filesystem::path> save_file_dialog(const SaveFileRequest& request) override;
    void run_message_loop() override;
    void post_quit() override { quit_posted_ = true; }
    void post(std::function<void()> task) override;
    void post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
    void set_busy(bool busy) override;
    // The menu showing or the drop-down the user opened; during a key press, what was open when it came.
    bool popup_open() override { return menu_open_ || open_drop_down_ || key_met_popup_; }

    // --- State for tests ---
    bool exists(ControlId id) const { return controls_.count(id) != 0; }
    // The control's state; a missing control fails the current test and returns a blank record.
    const Control& control(ControlId id) const;
    const std::string& text_of(ControlId id) const { return control(id).text; }
    const std::vector<std::string>& text_history_of(ControlId id) const { return control(id).text_history; }
    const std::vector<std::string>& items_of(ControlId id) const { return control(id).items; }
    std::optional<std::size_t> selection_of(ControlId id) const { return control(id).selection; }
    bool enabled_of(ControlId id) const { return control(id).enabled; }
    bool checked_of(ControlId id) const { return control(id).checked; }
    const std::vector<ControlId>& creation_order() const { return creation_order_; }
    std::optional<ControlId> focus() const { return focus_; }
    // What a screen reader reads for a control: its own accessible name, else the text of the label the
    // window table pairs it with (a button: its caption), and the text of its help label.
    std::string accessible_name_of(ControlId id) const;
    std::string accessible_description_of(ControlId id) const;
    // What the program did to the window, in order: "page N", "focus NAME", "name NAME: TEXT", "status: TEXT"
    // (texts of status_label), and a list's rows: "items COUNT: NAME" (all replaced), "append COUNT: NAME",
    // "set item INDEX: NAME", "reorder COUNT: NAME".
    const std::vector<std::string>& journal() const { return journal_; }
    const std::optional<FontSpec>& default_font() const { return font_; }
    bool initialised() const { return initialised_; }
    bool quit_posted() const { return quit_posted_; }
    // Whether the program said an activity runs, and every change of that, in order.
    bool busy() const { return busy_; }
    const std::vector<bool>& busy_history() const { return busy_history_; }
    std::size_t bound_handlers() const { return handlers_.size(); }
    const std::vector<ShownMenu>& shown_menus() const { return shown_menus_; }
    // Whether the last menu shown is still on the screen (nothing chosen or done since).
    bool menu_showing() const { return menu_open_; }
    const std::vector<ShownMessageBox>& message_boxes() const { return message_boxes_; }
    const std::vector<SaveFileRequest>& save_dialogs() const { return save_dialogs_; }
    // Every text put on the clipboard, in order.
    const std::vector<std::string>& clipboard() const { return clipboard_; }

    // --- Scripting ---
    Point mouse{300, 400};
    std::map<ControlId, Point> menu_positions;
    // Answers for the next message boxes, in order; when empty a box is answered ok / no.
    std::deque<MessageBoxAnswer> message_box_answers;
    // Answers for the next save dialogs, in order (none: cancelled); when empty a dialog is cancelled.
    std::deque<std::optional<std::filesystem::path>> save_dialog_answers;
    // Failures to inject: an error from initialise, set_default_font, or creating this control.
    std::optional<std::string> fail_initialise;
    std::optional<std::string> fail_font;
    std::optional<ControlId> fail_create;
    // What run_message_loop does after raising window_ready (the user's session); without it the loop
    // ends at once.
    std::function<void(RecordingToolkit&)> session;

    // Whether each gesture waits until the program is idle again (its requests answered, its timers run), as
    // a user who waits for the outcome would. Tests of what happens during an activity turn it off and call
    // settle() or run_posted() themselves.
    bool auto_settle = true;
    // Whether the program waits for other work off the window's thread that posts back when done (its
    // settings saves): settle() waits for it as for an activity. None: no such work.
    std::function<bool()> working_elsewhere;
    // Runs what the worker posted back and the timers (at once, in the order they are due) until the program
    // is idle: not busy nor working elsewhere, nothing posted, no timer left. A program still busy after 20 s
    // fails the test.
    void settle();
    // Runs what has been posted back so far, first waiting up to `wait` for something when nothing is; timers
    // do not run. Returns how many tasks ran.
    std::size_t run_posted(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Waits up to `wait` until something is posted back, without running it.
    bool wait_for_posted(std::chrono::milliseconds wait);
    // Timers that have not run yet, and running them all now (in the order they are due).
    std::size_t pending_timers() const { return timers_.size(); }
    // How long after now the next timer is due; none without one.
    std::optional<std::chrono::milliseconds> next_timer_due() const;
    void run_timers();

    // Raises an event as the toolkit would: every bound handler whose filter takes it, in binding order.
    void raise(const ToolkitEvent& event);
    void raise(EventKind kind, ControlId id) { raise(ToolkitEvent{kind, id}); }

    // The user's gestures. Each closes a menu that is showing, as a real one closes on any other input.
    // A user can only click an enabled button, and choose an enabled item of the menu that is showing:
    // anything else fails the current test and raises nothing.
    void click(ControlId button);
    void choose(ControlId menu_item);
    void context_menu(ControlId id);
    void double_click(ControlId list);
    // The user opens a drop-down's list (Alt+Down); like a menu, it closes on the next gesture.
    void open_drop_down(ControlId id);
    std::optional<ControlId> open_drop_down() const { return open_drop_down_; }
    // The user selects an item of a list or drop-down: sets the selection, then raises its event.
    void user_select(ControlId id, std::optional<std::size_t> index);
    // The user types into an input or editable text box (replacing its text; inputs raise their
    // text-change event, as set_text does).
    void user_type(ControlId id, std::string_view text);
    // A key press on a control: key_down, or system_key_down when Alt is held or the key is F10.
    void press_key(ControlId id, std::uint32_t virtual_key, KeyModifiers modifiers = {});

  private:
    Control& mutable_control(ControlId id);

    std::map<ControlId, Control> controls_;
    std::vector<ControlId> creation_order_;
    std::optional<ControlId> focus_;
    std::optional<FontSpec> font_;
    std::size_t page_ = 0;
    bool initialised_ = false;
    bool quit_posted_ = false;
    struct Timer {
        std::chrono::milliseconds due;
        std::uint64_t order;
        std::function<void()> task;
    };
    bool run_next_timer();
    void deliver(const ToolkitEvent& event);

    bool busy_ = false;
    std::vector<bool> busy_history_;
    std::mutex posted_mutex_;
    std::condition_variable posted_arrived_;
    std::deque<std::function<void()>> posted_;
    std::vector<Timer> timers_;
    std::chrono::milliseconds clock_{0};
    std::uint64_t next_timer_ = 0;
    int raising_ = 0;
    bool settling_ = false;
    std::vector<std::pair<std::uint64_t, std::pair<EventFilter, EventHandler>>> handlers_;
    std::uint64_t next_registration_ = 1;
    // Whether `id` is an item of `menu` or of one of its submenus.
    bool in_menu(ControlId id, ControlId menu) const;
    std::vector<ShownMenu> shown_menus_;
    // The menu on the screen: the last one shown, until the user chooses from it or does anything else.
    bool menu_open_ = false;
    std::optional<ControlId> open_drop_down_;
    // While a key press that came to an open menu or drop-down is raised (the key closes it).
    bool key_met_popup_ = false;
    std::vector<ShownMessageBox> message_boxes_;
    std::vector<SaveFileRequest> save_dialogs_;
    std::vector<std::string> clipboard_;
    std::vector<std::string> journal_;
};

}  // namespace cw::test
