#pragma once

#include <functional>
#include <optional>

#include <wx/toplevel.h>
#include <wx/window.h>

namespace cw::wx {

// Where a native control on Linux behaves differently from the Windows one the window is designed
// after, these calls bring it in line (and do nothing elsewhere).

// A drop-down without items stays a tab stop, as on Windows (GTK makes an empty one insensitive, which
// takes it out of the Tab order).
void keep_drop_down_focusable(wxWindow& drop_down);

// A drop-down can be made narrower than its longest item, which then ends in "..." (GTK would otherwise
// ask for the width of its longest item, however long).
void let_drop_down_shrink(wxWindow& drop_down);

// Whether the drop-down's list is open (the user is choosing in it).
bool drop_down_open(wxWindow& drop_down);

// Calls `on_right_click` when the right mouse button is pressed on a drop-down. GTK hands the click to
// the drop-down's inner button, which wx does not see, so no context-menu event would come otherwise.
void on_drop_down_right_click(wxWindow& drop_down, std::function<void()> on_right_click);

// Calls `changed` with the control that took the keyboard focus within the window. On GTK this includes the
// inner parts of a control that wx does not see (a drop-down's button): the control they belong to is given.
void on_focus_change(wxTopLevelWindow& window, std::function<void(wxWindow& focused)> changed);

// Gives the window the program's icon on Windows (the icon resource of the executable, in every size it
// has); elsewhere the desktop takes the icon from the program's desktop entry.
void set_program_icon(wxTopLevelWindow& window);

// Where the selected item of a list box is on the screen; none when nothing is selected or the item is
// scrolled out of view.
std::optional<wxRect> selected_item_bounds(wxWindow& list);

// Names each message box by its title for screen readers (GTK names it after its icon). Once per
// process, after the toolkit is initialised.
void name_message_boxes_by_title();

// Drops the diagnostics that GTK and GLib would print on the standard error stream.
void silence_toolkit_diagnostics();

// While it lives, the critical messages GTK reports when a window with tab pages is taken apart are
// dropped (its page tabs' accessible objects ask for labels of pages already removed).
class ClosingWindowMessages {
  public:
    ClosingWindowMessages();
    ~ClosingWindowMessages();
    ClosingWindowMessages(const ClosingWindowMessages&) = delete;
    ClosingWindowMessages& operator=(const ClosingWindowMessages&) = delete;

  private:
    [[maybe_unused]] unsigned handler_ = 0;
};

}  // namespace cw::wx
