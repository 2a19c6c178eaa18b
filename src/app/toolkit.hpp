#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/control_list.hpp"
#include "base/error.hpp"

namespace cw {

// Every window, page, control, popup menu and menu item of the main window (see control_list.hpp), in
// creation order.
enum class ControlId {
#define CRATEWISE_CONTROL_ID(id, row, text_key) id,
    CRATEWISE_CONTROLS(CRATEWISE_CONTROL_ID)
#undef CRATEWISE_CONTROL_ID
};

inline constexpr std::size_t kControlIdCount = 0
#define CRATEWISE_COUNT_CONTROL(id, row, text_key) +1
    CRATEWISE_CONTROLS(CRATEWISE_COUNT_CONTROL)
#undef CRATEWISE_COUNT_CONTROL
    ;

// The name of a control as the window tables spell it ("search_query_input"); for diagnostics and for
// naming native widgets so that tests of the real window can find them.
std::string_view control_name(ControlId id);

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Position relative to the parent (page controls: the page; window-level controls: the window's client
// area; the window itself: the screen) and size, in pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

enum class ControlKind {
    // Top-level window that can be resized and maximized, visible. `rect` gives the position and client size
    // it opens at where the screen's work area has room for them (else it covers the work area); the controls
    // of each page are laid out from their rectangles to the room the window has. `text` is the title.
    window,
    // Tab container inside the window.
    tab_container,
    // The window's status bar (`parent` the window), below the pages; `text` is its text and `rect` is
    // unused. Screen readers find it as the window's status bar (their "read status bar" command), and
    // each text set on it is also announced.
    status_bar,
    // A page of the tab container (`parent`); pages are added in creation order, index 0 to 4.
    // `text` is the caption; `rect` is unused (a page fills its container).
    page,
    // Popup menu owned by the window (`parent`); `text` is a placeholder and never shown. With another popup
    // menu as `parent` it is that menu's submenu, appended in creation order among its items, and `text` is
    // its caption there.
    popup_menu,
    // Item of a popup menu (`parent`), appended in creation order; `text` is its caption. Enabled at
    // creation. A `radio` item belongs to the group of radio items next to it, which a separator or another
    // item ends; a screen reader hears the state of each item of the group, and set_checked chooses one.
    menu_item,
    // Static text. Never a tab stop.
    label,
    // Single-line editable text field. `masked` hides the characters on screen (password field);
    // `takes_focus` gives it the keyboard focus when it is created.
    input,
    // Multi-line text field with a vertical scroll bar. `read_only`: the user cannot edit it (but can
    // focus it, move the caret and select). `wrap`: lines wrap at the box edge and there is no horizontal
    // scroll bar; otherwise the box also scrolls horizontally.
    text_box,
    // Single-selection list box with a vertical scroll bar; notifies selection changes and double clicks.
    list,
    // Drop-down list whose items can only be chosen, not typed. `rect.height` includes the open list
    // (Windows style); toolkits that size the closed box themselves may ignore it. `text`, when not
    // empty, is its one item at creation (not selected); empty means no items.
    drop_down,
    // Push button; `text` is its caption.
    button,
};

// One row of the window table: everything needed to create one control.
struct ControlSpec {
    ControlId id;
    ControlKind kind;
    // The window for tabs, the status bar and menus; the tab container for pages; the menu for menu
    // items; the page for page controls. None for the window itself.
    std::optional<ControlId> parent;
    Rect rect;
    // Text at creation (see ControlKind for what it means per kind); UTF-8.
    std::string_view text;
    // Reached with Tab / Shift+Tab, in creation order. Inputs, text boxes, lists, drop-downs and buttons.
    bool tab_stop = false;
    bool read_only = false;    // text_box
    bool wrap = false;         // text_box
    bool masked = false;       // input
    bool takes_focus = false;  // input
    bool radio = false;        // menu_item
    // Menu items and submenus: a separator line comes before it, so that a screen reader hears the groups.
    bool separator_before = false;
    // Labels that name a control, buttons, menu items and submenus: a "&" in the text set on it marks the
    // letter after it as the control's access key ("&&" is a "&"); Alt with that letter moves the focus to
    // the control the label names, presses the button, or (in an open menu, without Alt) chooses the item or
    // opens the submenu. Every other control shows "&" as it is.
    bool access_key = false;
    // Tab stops: the label whose text is the control's accessible name; buttons are named by their own
    // caption. `label_when_blank` names the control while `label` reads blank. `help` is the label whose
    // text is the control's accessible description.
    std::optional<ControlId> label = std::nullopt;
    std::optional<ControlId> label_when_blank = std::nullopt;
    std::optional<ControlId> help = std::nullopt;
    // The catalog key of the text the control shows in the active language; empty when the program sets it.
    std::string_view text_key = {};
};

// The default font for every control created afterwards. `height` 0 means the face's default height;
// `weight` 0 means the default weight (as Windows LOGFONT lfWeight / FW_DONTCARE).
struct FontSpec {
    std::string face;
    int height = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
};

enum class EventKind {
    window_ready,       // main_window, raised once from inside the message loop after the window exists
    window_close,       // main_window, the user asks to close it (close box, Alt+F4); see run_message_loop
    button_click,       // a button
    list_selection,     // a list: the user changed its selection
    list_double_click,  // a list: double click on an item (or the platform's item activation)
    drop_down_change,   // a drop-down: the user chose an item
    input_text_change,  // an input: its text changed, by the user or by set_text
    menu_item,          // a menu item was chosen
    context_menu,       // right button or the context-menu key (Shift+F10) on a control
    key_down,           // a key press on any control of the window
    system_key_down,    // a key press while Alt is held, or F10
};

struct KeyModifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool operator==(const KeyModifiers&) const = default;
};

// One window event. `control` is the control (or menu item) that raised it: the control under the mouse
// or holding the focus for context_menu, the focused control for key events, main_window for the window
// events.
struct ToolkitEvent {
    EventKind kind;
    ControlId control;
    // Key events only: the Windows virtual-key code of the key (VK_F5 = 0x74, 'A' = 0x41, VK_NUMPAD5 =
    // 0x65, VK_DELETE = 0x2E, ...). Toolkits that are not Win32 translate their key codes to these.
    std::uint32_t virtual_key = 0;
    // Key events only: whether Control, Alt and Shift were held at the time of the key press.
    KeyModifiers modifiers{};
};

using EventHandler = std::function<void(const ToolkitEvent&)>;

// Which events a bound handler receives.
enum class EventFilter {
    all,        // every event of the window and its descendants, key events included
    keys_only,  // key_down and system_key_down only
};

// `yes_no_default_no`: a question whose Yes does what cannot be undone; the focus starts on No.
enum class MessageBoxButtons { ok, yes_no, yes_no_default_no };
enum class MessageBoxAnswer { ok, yes, no };

// What the standard save dialog offers: its title, the file name it proposes and the one file type it lists.
struct SaveFileRequest {
    std::string title;
    std::string default_name;  // "collection.csv"
    std::string type_name;     // "CSV files (*.csv)"
    std::string extension;     // "csv", without the dot
};

// The operations of a GUI toolkit over native controls that the shell needs, and nothing else.
// All calls happen on the one UI thread. Texts are UTF-8; multi-line texts use CR LF line breaks in both
// directions (an adapter whose native controls use LF converts on set and on get).
// Controls are addressed by ControlId; calling an operation on a control that was not created, or that
// does not support the operation, is a no-op (getters return empty text / no selection).
class Toolkit {
  public:
    virtual ~Toolkit() = default;

    // Initialise the toolkit once per process (native common controls with the OS visual styles).
    virtual Result<void> initialise() = 0;

    // The font of every control created afterwards.
    virtual Result<void> set_default_font(const FontSpec& font) = 0;

    // Creates one control of the window table. Parents are created before their children; the
    // window first. Creation order is the Tab order. The error text is the toolkit's.
    virtual Result<void> create_control(const ControlSpec& spec) = 0;

    // Text of the window (title), a page (caption), a label, the status bar, an input, a text box, a
    // button or a menu item. set_text on an input raises its input_text_change event before returning, as
    // native inputs do; on other controls it raises nothing. Every text set on the status bar is announced,
    // the same text again included.
    virtual void set_text(ControlId id, std::string_view text) = 0;
    // Shows `text` on the status bar without announcing it: a progress the user reads there when they ask
    // ("read status bar") but is not told of at every step.
    virtual void show_status_quietly(std::string_view text) = 0;
    // Current text of a label, the status bar, an input or a text box (as typed by the user for editable
    // ones).
    virtual std::string text(ControlId id) = 0;

    // Moves the keyboard focus to a control.
    virtual void set_focus(ControlId id) = 0;
    // The accessible name of a control whose name says what it shows rather than what it is for; it
    // replaces the name its label would give. Screen readers speak it when the control takes the focus.
    virtual void set_accessible_name(ControlId id, std::string_view name) = 0;

    // List box or drop-down: replaces all items in one go, whatever their number (the selection becomes
    // none). Raises no event.
    virtual void set_items(ControlId id, const std::vector<std::string>& items) = 0;
    // List box: adds items after the last; the other items, the selection and the focused item stay, so a
    // screen reader reads nothing again. Raises no event.
    virtual void append_items(ControlId id, const std::vector<std::string>& items) = 0;
    // List box: the text of the item at `index` (below the count); the selection stays. Raises no event.
    virtual void set_item(ControlId id, std::size_t index, std::string_view text) = 0;
    // List box: puts the items in a new order, the item at i being the one that was at order[i] (`order`
    // holds every index once); their texts stay, and the selection stays on its item. Raises no event.
    virtual void reorder_items(ControlId id, const std::vector<std::size_t>& order) = 0;
    // Selected index of a list or drop-down, none without a selection.
    virtual std::optional<std::size_t> selection(ControlId id) = 0;
    // Selects an index, or nothing with nullopt or an index beyond the items. Raises no event.
    virtual void set_selection(ControlId id, std::optional<std::size_t> index) = 0;

    // Index of the selected page of `tabs` (in the order of the registered pages, 0 Search first), and
    // selecting one. Raises no event.
    virtual std::size_t current_page() = 0;
    virtual void set_current_page(std::size_t index) = 0;

    // Menu items: enabled state, and the radio item chosen in its group (`checked` false leaves the group as
    // it is; items that are not radio items have no state).
    virtual void set_enabled(ControlId item, bool enabled) = 0;
    virtual void set_checked(ControlId item, bool checked) = 0;
    // Shows a popup menu at a point in screen coordinates. The chosen item, if any, is reported as a
    // menu_item event; that event may be raised before this call returns.
    virtual void show_menu(ControlId menu, Point screen_position) = 0;

    // Where the context menu of `control` opens, in screen coordinates: at the mouse pointer when the user
    // asked for it with the mouse; asked for from the keyboard, below the selected item of a list (below the
    // control itself when nothing of it is selected and in view, and for other controls).
    virtual Point context_menu_position(ControlId control) = 0;

    // Binds a handler to main_window and all its descendants. Handlers bound with the same filter run
    // in binding order. Key events always reach the control afterwards as usual (the handler never
    // swallows a key). Returns the registration, to be given to unbind.
    virtual std::uint64_t bind(EventFilter filter, EventHandler handler) = 0;
    // Removes a registration; an unknown one is ignored. Safe to call from inside a handler.
    virtual void unbind(std::uint64_t registration) = 0;

    // Puts Unicode text on the clipboard (opened for main_window, emptied, then set).
    virtual Result<void> set_clipboard_text(std::string_view text) = 0;

    // Modal message box owned by main_window, with the information icon (a question's icon when its focus
    // starts on No). With `ok`, returns ok; with a Yes and a No, returns yes or no (closing the box counts as
    // no).
    virtual MessageBoxAnswer message_box(std::string_view title, std::string_view text,
                                         MessageBoxButtons buttons) = 0;
    // The platform's modal save dialog, owned by main_window; it asks before replacing a file that exists.
    // The file chosen, none when the user cancelled.
    virtual std::optional<std::filesystem::path> save_file_dialog(const SaveFileRequest& request) = 0;

    // Runs the message loop with dialog-style keyboard navigation (Tab / Shift+Tab through the tab
    // stops in creation order, arrows inside lists and drop-downs) until post_quit. Raises window_ready
    // once, as the first thing the loop does. Closing the window only raises window_close; the window
    // stays until the handler calls post_quit, after which this returns.
    virtual void run_message_loop() = 0;
    virtual void post_quit() = 0;

    // Runs `task` on the window's thread, after the events already queued. The one operation that may
    // be called from any thread: it is how answers come back from the request worker.
    virtual void post(std::function<void()> task) = 0;
    // Runs `task` on the window's thread once `delay` has passed (a one-shot timer). Window's thread only.
    virtual void post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;

    // Whether an activity runs: the window shows it the platform's way (a busy mouse pointer) and
    // otherwise keeps answering the user and the screen reader.
    virtual void set_busy(bool busy) = 0;

    // 17. Whether a drop-down's list or a menu is open, so that a key the user meant for it (Escape) does
    // nothing else.
    virtual bool popup_open() = 0;
};

}  // namespace cw
