#pragma once

#include "app/app.hpp"

namespace cw {

// Wantlist page handlers.
void refresh_wantlist(App& app);
void save_wantlist_item(App& app);
void remove_wantlist_item(App& app);
void open_wantlist_item(App& app);
// Appends the next page of the wantlist shown.
void load_more_wantlist(App& app);
// Every entry of the list shown, into the local copy (see load_whole_list).
void load_all_wantlist(App& app);
// Export wantlist...: the wantlist shown as CSV (see export_list).
void export_wantlist(App& app);
// Shared by the Search and Details pages and the add-to-wantlist action.
void add_release_to_wantlist(App& app);

}  // namespace cw
