#pragma once

#include "app/app.hpp"

namespace cw {

// Details page handlers, and the two Search page handlers that open an entity.
void open_search_result_details(App& app);
void open_pasted_link(App& app);
// Shows an entity on the Details page (with its related list); does not switch pages or write the status.
void show_details(App& app, EntityDetails entity);
// After an entity was shown: selects the Details page and puts the focus on the details text, so that
// the user hears what was opened.
void present_details(App& app);
// Names the details text after the entity shown ("Release: Blue Train"), or after the page before any.
void name_details_text(App& app);
void open_related_item(App& app);
void refresh_release_stats(App& app);
void show_related_menu(App& app);

}  // namespace cw
