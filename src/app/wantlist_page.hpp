#pragma once

#include "app/app.hpp"

namespace cw {

// Wantlist page handlers.
void refresh_wantlist(App& app);
void save_wantlist_item(App& app);
void remove_wantlist_item(App& app);
// Export wantlist...: the wantlist shown as CSV (see export_list).
void export_wantlist(App& app);
// Shared by the Search and Details pages and the add-to-wantlist action.
void add_release_to_wantlist(App& app);

}  // namespace cw
