#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/app.hpp"
#include "app/list_export.hpp"
#include "app/list_view.hpp"
#include "app/own_list.hpp"
#include "app/page.hpp"
#include "app/request_context.hpp"
#include "app/whole_list.hpp"

namespace cw {

// What a page does with its own list beyond showing it: refresh and the reload after a change, changes to the
// selected entry, adding a release, opening an entry; and the page's answers and menu rules.

// Whose list is shown; empty before the first load.
std::string list_owner(App& app, const OwnList& list);
// Whether the list shown is the signed-in user's.
bool is_own(App& app, const OwnList& list);

// Refresh: reads the list of the user typed, or says that none is.
void refresh_list(App& app, const OwnList& list);

// A list as a reload read it: its entries, and when they came from the local copy, when the copy was last
// read whole (seconds since 1970).
struct ListRead {
    Paged<catalogue::CatalogueItem> entries = {};
    std::optional<std::int64_t> copy_seconds = std::nullopt;
};

// Reads the list `key` names: from the local copy brought up to date when the copy holds it whole, else its
// first `pages` pages (on the worker).
Result<ListRead> read_list(const RequestContext& context, const OwnList& list, const catalogue::ListKey& key,
                           std::int64_t pages);

// Takes over a list read again for `owner` (folder `folder`) and shows it on `place`, saying how many were
// loaded (and how old the copy is, when it is more than a day old); the user is kept as the one whose list
// was last shown. A list shown from the copy by a Refresh (no `change`) is then checked in the background.
void show_reloaded(App& app, const OwnList& list, const std::string& owner, std::int64_t folder,
                   ListRead read, const std::optional<ListPlace>& place, std::optional<ChangeKind> change);

// A reload failed: after a change, that the change was made but not shown; else the error.
void say_reload_failed(App& app, std::optional<ChangeKind> change, const Error& error);

// One change to an entry: the request that makes it (on the worker), and what it does to the entry in the
// local copy once the service took it (none: the entry is gone).
struct EntryChange {
    std::function<Result<void>(const RequestContext&)> send;
    std::function<void(catalogue::CatalogueItem&)> edit = nullptr;
};
// Prepares a change to `entry` of `user`'s list on the window's thread; none when there is nothing to send.
using ChangePreparer = std::optional<EntryChange> (*)(App&, const catalogue::CatalogueItem& entry,
                                                      const std::string& user);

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

// The handlers every own list has, as routes and menu entries take them.
template <const OwnList& list>
void refresh_entries(App& app) {
    refresh_list(app, list);
}
template <const OwnList& list>
void open_entry(App& app) {
    open_selected_entry(app, list);
}
template <const OwnList& list>
void load_more_entries(App& app) {
    load_more_records(app, list);
}
template <const OwnList& list>
void load_all_entries(App& app) {
    load_whole_list(app, list);
}
template <const OwnList& list>
void export_entries(App& app) {
    export_list(app, list);
}

// `a` followed by `b`.
template <class T, std::size_t A, std::size_t B>
constexpr std::array<T, A + B> joined(const std::array<T, A>& a, const std::array<T, B>& b) {
    std::array<T, A + B> all{};
    for (std::size_t i = 0; i < A; ++i) {
        all[i] = a[i];
    }
    for (std::size_t i = 0; i < B; ++i) {
        all[A + i] = b[i];
    }
    return all;
}

// The routes of every own list: Refresh, Open details, typing in the filter, moving in the list and opening a
// line; then the page's own.
template <const OwnList& list, std::size_t own>
constexpr std::array<Route, own + 5> own_list_routes(const std::array<Route, own>& routes) {
    using E = EventKind;
    const std::array<Route, 5> shared{{
        {E::button_click, list.refresh_button, refresh_entries<list>, Starts::Activity},
        {E::button_click, list.open_button, open_entry<list>, Starts::Activity},
        {E::input_text_change, list.filter, filter_changed<list>},
        {E::list_selection, list.list, line_chosen<list>},
        {E::list_double_click, list.list, open_entry<list>, Starts::Activity},
    }};
    return joined(shared, routes);
}

// Plain Enter in the user input refreshes the list; then the page's own.
template <const OwnList& list, std::size_t own>
constexpr std::array<Route, own + 1> own_list_enter_routes(const std::array<Route, own>& routes) {
    const std::array<Route, 1> shared{
        {{EventKind::key_down, list.user_input, refresh_entries<list>, Starts::Activity}}};
    return joined(shared, routes);
}

// The list's context menu: Open details, the page's `changes`, Load more, Load all, Export and Sort by.
template <const OwnList& list, std::size_t changes>
constexpr std::array<MenuEntry, changes + 12> own_list_menu(const std::array<MenuEntry, changes>& entries) {
    const std::array<MenuEntry, 1> open{
        {{list.menu.open, open_entry<list>, Starts::Activity, entry_selected<list>}}};
    const std::array<MenuEntry, 3> loading{{
        {list.menu.load_more, load_more_entries<list>, Starts::Activity, more_to_load<list>},
        {list.menu.load_all, load_all_entries<list>, Starts::Activity},
        {list.menu.export_file, export_entries<list>, Starts::Activity},
    }};
    return joined(joined(joined(open, entries), loading), sort_menu_entries<list>(list.menu.sort));
}

// A page made around an own list: its answers are the list's; `start` is the page's own start hook.
template <const OwnList& list>
constexpr PageDescription own_list_page(ControlId tab, std::span<const Route> routes,
                                        std::span<const Route> enter_routes, std::span<const PageMenu> menus,
                                        Handler start = nullptr) {
    return PageDescription{
        .tab = tab,
        .routes = routes,
        .enter_routes = enter_routes,
        .menus = menus,
        .current_link = entry_page<list>,
        .selected_release = entry_release<list>,
        .open_selection = open_entry<list>,
        .load_more = load_more_entries<list>,
        .load_all = load_all_entries<list>,
        .start = start,
        .own_list = &list,
    };
}

}  // namespace cw
