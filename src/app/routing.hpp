#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/page.hpp"
#include "base/error.hpp"

namespace cw {

// The window's own events (each page routes those of its controls) and the handler of each shortcut action,
// in the order of the Settings list.
std::span<const Route> window_routes();
std::span<const ActionRoute> action_routes();

// The main event handler: runs at most one page handler per event.
void route_event(App& app, const ToolkitEvent& event);

// The keyboard handler: Control+1 and on show the pages; any other key press runs the first action
// whose stored shortcut matches it.
void dispatch_key(App& app, const ToolkitEvent& event);

// Shows a page (its place in pages()) with the focus on its first control: Control+1 and on.
void go_to_page(App& app, std::size_t page);

// Runs the handler of one shortcut action id ("search", "open-link", ...); an unknown id does nothing.
void run_action(App& app, std::string_view action_id);

// The status line.
void set_status(App& app, std::string_view text);
// "{ErrorPrefix}: {outermost message}".
void show_error(App& app, const Error& error);
// Action repeat-last-status: the status text is announced again, for a user who missed it.
void repeat_last_status(App& app);
// What the user hears of an error after the prefix: the outermost message, or the service's request to wait.
std::string error_text(App& app, const Error& error);
// "{ErrorPrefix}: Your settings could not be saved: {outermost message}", in place of the success text of
// an action whose save failed.
void show_save_error(App& app, const Error& error);

// The link the shared copy and browser actions act on, by the page shown; none without one.
std::optional<std::string> current_link(App& app);
// The release the shared add actions act on, by the page shown; none without one.
std::optional<std::int64_t> selected_release_id(App& app);
// Action open-selection: opens the selected item of the page shown.
void open_selection(App& app);

// Action load-more: the next page of the list on the page shown.
void load_more(App& app);
// Action load-all: every entry of the list on the page shown, into the local copy.
void load_all(App& app);

// A selection index of a list or drop-down, kept only when it is below `count` (the length of the
// state list the control mirrors).
std::optional<std::size_t> valid_selection(App& app, ControlId id, std::size_t count);

}  // namespace cw
