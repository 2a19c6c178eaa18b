#pragma once

#include <cstddef>
#include <string_view>

#include "app/app.hpp"
#include "app/page.hpp"

namespace cw {

// Routing: which handler an event or a key press runs. The routes themselves are the pages' (page.hpp), the
// window's own (startup.cpp) and the shortcut actions' (action_table.cpp).

// The main event handler: runs at most one page handler per event.
void route_event(App& app, const ToolkitEvent& event);

// The keyboard handler: Control+1 and on show the pages; any other key press runs the first action
// whose stored shortcut matches it.
void dispatch_key(App& app, const ToolkitEvent& event);

// Shows a page (its place in pages()) with the focus on its first control: Control+1 and on.
void go_to_page(App& app, std::size_t page);

// Runs the handler of one shortcut action id ("search", "open-link", ...); an unknown id does nothing.
void run_action(App& app, std::string_view action_id);

}  // namespace cw
