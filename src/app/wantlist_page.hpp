#pragma once

#include "app/app.hpp"

namespace cw {

// Wantlist page handlers.
void refresh_wantlist(App& app);
void show_wantlist_item(App& app);
// Rewrites the entry's texts in the active language, leaving what the user has chosen or typed.
void show_wantlist_texts(App& app);
void save_wantlist_item(App& app);
void remove_wantlist_item(App& app);
void open_wantlist_item(App& app);
// Appends the next page of the wantlist shown.
void load_more_wantlist(App& app);
// Every entry of the list shown, into the local copy (see load_whole_list).
void load_all_wantlist(App& app);
// Shared by the Search and Details pages and the add-to-wantlist action.
void add_release_to_wantlist(App& app);

// Whether the wantlist shown belongs to the signed-in user.
bool is_own_wantlist(App& app);

}  // namespace cw
