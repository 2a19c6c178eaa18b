#pragma once

#include "app/app.hpp"
#include "core/search_history/search_history.hpp"

namespace cw {

// Search page handlers.
void run_search(App& app);
void refresh_history_combo(App& app);
void apply_history_entry(App& app);
void set_history_sort(App& app, SearchHistorySortOrder order);
void clear_history(App& app);
void update_selection_summary(App& app);
// Next page of the search results.
void load_more_results(App& app);

}  // namespace cw
