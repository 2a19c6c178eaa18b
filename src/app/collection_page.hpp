#pragma once

#include "app/app.hpp"

namespace cw {

// Collection page handlers.
void refresh_collection(App& app);
// Selection change of folder_combo: loads the folder once the choice has stood for a moment.
void on_folder_combo_changed(App& app);
// Enter on folder_combo, or the end of that moment: loads the chosen folder.
void load_chosen_folder(App& app);
void show_collection_field_value(App& app);
void save_collection_field(App& app);
void save_collection_rating(App& app);
void remove_collection_item(App& app);
// Export collection...: the folder shown as CSV (see export_list).
void export_collection(App& app);
// Shared by the Search and Details pages and the add-to-collection action.
void add_release_to_collection(App& app);

}  // namespace cw
