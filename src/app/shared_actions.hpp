#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "base/error.hpp"

namespace cw {

// The actions every page shares: each asks the page shown for its answer (see PageDescription).

// The link the shared copy and browser actions act on, by the page shown; none without one.
std::optional<std::string> current_link(App& app);
// Whether the page shown has a link for copy-link and open-in-browser (a menu item's rule).
bool has_current_link(App& app);
// The release the shared add actions act on, by the page shown; none without one.
std::optional<std::int64_t> selected_release_id(App& app);
// Action open-selection: opens the selected item of the page shown.
void open_selection(App& app);
// Action load-more: the next page of the list on the page shown.
void load_more(App& app);
// Action load-all: every entry of the list on the page shown, into the local copy.
void load_all(App& app);
// Actions copy-link and open-in-browser: act on current_link.
void copy_link(App& app);
void open_in_browser(App& app);

// Hands an address to the default browser; the error carries the system's description.
Result<void> open_url(App& app, const std::string& url);

}  // namespace cw
