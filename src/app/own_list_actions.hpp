#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/list_view.hpp"
#include "app/own_list.hpp"
#include "app/page.hpp"
#include "app/page_support.hpp"

namespace cw {

// What a page does with its own list beyond showing it: refresh and the reload after a change, changes to the
// selected entry, adding a release, opening an entry; and the page's answers and menu rules.

// Whose list is shown; empty before the first load.
std::string list_owner(App& app, const OwnList& list);
// Whether the list shown is the signed-in user's.
bool is_own(App& app, const OwnList& list);

// Refresh: reads the list of the user typed, or says that none is.
void refresh_list(App& app, const OwnList& list);

// Reads the list `key` names: from the local copy brought up to date when the copy holds it whole, else its
// first `pages` pages (on the worker).
Result<Paged<catalogue::CatalogueItem>> read_list(const RequestContext& context, const OwnList& list,
                                                  const catalogue::ListKey& key, std::int64_t pages);

// Takes over a list read again for `owner` (folder `folder`) and shows it on `place`, saying how many were
// loaded; the user is kept as the one whose list was last shown.
void show_reloaded(App& app, const OwnList& list, const std::string& owner, std::int64_t folder,
                   Paged<catalogue::CatalogueItem> entries, const std::optional<ListPlace>& place);

// A reload failed: after a change, that the change was made but not shown; else the error.
void say_reload_failed(App& app, std::optional<ChangeKind> change, const Error& error);

// The request of one change, run on the worker.
using ChangeJob = std::function<Result<void>()>;
// Prepares a change to `entry` of `user`'s list on the window's thread; none when there is nothing to send.
using ChangePreparer = std::optional<ChangeJob> (*)(App&, const catalogue::CatalogueItem& entry,
                                                    const std::string& user, const RequestContext&);

// Runs one change on the selected entry: refused when the list shown is not the signed-in user's, nothing
// without a selection. On success the change's text is said and the list reloaded with the user's place kept;
// on failure the error is said and nothing reloaded.
void change_selected_entry(App& app, const OwnList& list, ChangeKind change, ChangePreparer prepare);

// The request that adds `release` to `user`'s list, prepared on the window's thread.
using AddJob = std::function<Result<void>(const RequestContext&)>;
// Adds the release selected on the page shown to the signed-in user's list, then shows that list.
void add_selected_release(App& app, const OwnList& list,
                          AddJob (*prepare)(App&, const std::string& user, std::int64_t release));

// Opens the release of the selected entry on the Details page; nothing without a selection.
void open_selected_entry(App& app, const OwnList& list);

// The page's answers and menu rules, as the page description takes them.
template <const OwnList& list>
bool entry_selected(App& app) {
    return selected_record(app, list).has_value();
}
template <const OwnList& list>
bool own_entry_selected(App& app) {
    return entry_selected<list>(app) && is_own(app, list);
}
template <const OwnList& list>
bool more_to_load(App& app) {
    auto state = app.state.read();
    return state && has_more_pages(list.slice.read(*state).pagination);
}
template <const OwnList& list>
std::optional<std::string> entry_page(App& app) {
    const auto entry = selected_record(app, list);
    return entry ? release_page(app, entry->release_id) : std::nullopt;
}
template <const OwnList& list>
std::optional<std::int64_t> entry_release(App& app) {
    const auto entry = selected_record(app, list);
    return entry ? std::optional<std::int64_t>(entry->release_id) : std::nullopt;
}

}  // namespace cw
