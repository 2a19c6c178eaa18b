#pragma once

#include <string>

#include "app/app.hpp"
#include "base/error.hpp"
#include "core/search_history/search_history.hpp"

namespace cw {

// Search page handlers.
void run_search(App& app);
void refresh_history_combo(App& app);
void apply_history_entry(App& app);
void set_history_sort(App& app, SearchHistorySortOrder order);
void clear_history(App& app);
void update_selection_summary(App& app);
// Next page of the search results / of the related list on the Details page.
void load_more_results(App& app);
void load_more_related(App& app);
// The status after an entity was shown: loaded, and whether its related list has more.
void announce_details_loaded(App& app);

// Shared by every page: act on current_link.
void copy_link(App& app);
void open_in_browser(App& app);

// Hands an address to the default browser; the error carries the system's description.
Result<void> open_url(App& app, const std::string& url);

}  // namespace cw
