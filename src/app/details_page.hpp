#pragma once

#include <functional>

#include "app/activity.hpp"
#include "app/app.hpp"
#include "app/request_context.hpp"

namespace cw {

// Details page handlers, and the two Search page handlers that open an entity.
void open_search_result_details(App& app);
void open_pasted_link(App& app);
// An entity and the first page of its related list, as the worker reads them.
struct OpenedEntity {
    EntityDetails entity;
    Paged<SearchResult> related;
    OwnershipSnapshot ownership = {};
};
// Reads the first page of the entity's related list (on the worker); a list that cannot be read stays empty.
// What the user owns is read from the local copy too.
OpenedEntity with_related(const RequestContext& context, EntityDetails entity);
// Starts an activity that reads an entity with `fetch` (on the worker) and its related list, then shows it
// on the Details page; Progress::Said says "Loading data..." at the start.
void open_entity(App& app, std::function<Result<EntityDetails>(const RequestContext&)> fetch, Progress said);
// Shows an entity on the Details page (with its related list); does not switch pages or write the status.
void show_details(App& app, OpenedEntity opened);
// After an entity was shown: selects the Details page and puts the focus on the details text, so that
// the user hears what was opened.
void present_details(App& app);
// Names the details text after the entity shown ("Release: Blue Train"), or after the page before any.
void name_details_text(App& app);
void open_related_item(App& app);
// Next page of the related list.
void load_more_related(App& app);
// The status after an entity was shown: loaded, and whether its related list has more.
void announce_details_loaded(App& app);
// Opens a release of the user's lists on the Details page.
void open_release(App& app, std::int64_t release_id, const std::string& title);

void refresh_release_stats(App& app);
// The release shown on the Details page; none for another entity or before one is opened.
std::optional<std::int64_t> shown_release(App& app);

}  // namespace cw
