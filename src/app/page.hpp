#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/app.hpp"

namespace cw {

using Handler = void (*)(App&);

struct OwnList;

// Whether a handler starts an activity (a request, or a change that must not cross one). Said where the
// handler is routed or bound: while an activity runs, such a handler is refused with "Still working" before
// it does anything, never queued.
enum class Starts { Nothing, Activity };

// One event of one control and the handler it runs.
struct Route {
    EventKind kind;
    ControlId control;
    Handler handler;
    Starts starts = Starts::Nothing;
};

// One shortcut action id and its handler.
struct ActionRoute {
    std::string_view id;
    Handler handler;
    Starts starts = Starts::Nothing;
};

// One item of a context menu: what choosing it runs, and the rules that enable and check it when the menu
// opens (none: left as it is, which is enabled and unchecked).
struct MenuEntry {
    ControlId item;
    Handler handler;
    Starts starts = Starts::Nothing;
    bool (*enabled)(App&) = nullptr;
    bool (*checked)(App&) = nullptr;
};

// A context menu, opened at the selected line of `owner` (a list or a drop-down).
struct PageMenu {
    ControlId menu;
    ControlId owner;
    std::span<const MenuEntry> entries;
};

// Everything the shell asks of one page: which events of its controls run what, what Enter runs in its
// single-line inputs, its context menus, and its answers to the actions every page shares. An answer left
// empty means the page has none: no link, no release, nothing to open or to load.
struct PageDescription {
    // Its page control; its place in the tabs is the page's place in pages().
    ControlId tab;
    std::span<const Route> routes;
    std::span<const Route> enter_routes;
    std::span<const PageMenu> menus;
    // The web address of what is selected (copy-link, open-in-browser); the link input is asked after it.
    std::optional<std::string> (*current_link)(App&) = nullptr;
    // The release the add actions act on.
    std::optional<std::int64_t> (*selected_release)(App&) = nullptr;
    // Action open-selection; without one the user hears that there is nothing to open.
    Handler open_selection = nullptr;
    // Action load-more; without one the user hears that there is nothing more to load.
    Handler load_more = nullptr;
    // Action load-all; without one the user hears that there is nothing to load.
    Handler load_all = nullptr;
    // At start, before the texts are set: what the page fills from the settings or fills once.
    Handler start = nullptr;
    // After a language change, and at start: the texts the program writes itself in the page's controls (its
    // lists' lines, its drop-downs' entries, its boxes); what the user typed or chose stays.
    Handler reword = nullptr;
    // After a sign-in or sign-out: the lines and texts that say what the signed-in user owns.
    Handler reword_owned = nullptr;
    // Once the window is filled and worded: what the page begins then (the Settings page signs in with the
    // stored token).
    Handler started = nullptr;
    // The user's own list the page shows (see own_list.hpp), if any: the shell gives it its order and user at
    // start, shows its entry and rewords it after a language change.
    const OwnList* own_list = nullptr;
};

// The page descriptions, each in its page's file.
extern const PageDescription kSearchPage;
extern const PageDescription kDetailsPage;
extern const PageDescription kCollectionPage;
extern const PageDescription kWantlistPage;
extern const PageDescription kSettingsPage;

// The pages in tab order; Control+1 and on show them in this order.
std::span<const PageDescription* const> pages();

// The window's own events (the start-up's, in startup.cpp) and the handler of each shortcut action, in the
// order of the Settings list (action_table.cpp). Each page routes the events of its controls.
std::span<const Route> window_routes();
std::span<const ActionRoute> action_routes();

// The index of a page in the tabs.
std::size_t page_number(const PageDescription& page);

// The description of the page shown.
const PageDescription& shown_page_description(App& app);

// Opens a context menu with its items enabled and checked by their rules.
void show_page_menu(App& app, const PageMenu& menu);

// The web page of a search hit or related line: the service gives a page path without its origin
// ("/Artist-Title/release/1"), which is made a whole address so that a copied link works; none when blank.
std::optional<std::string> item_link(App& app, const std::string& uri);

// The web page of a release of the user's lists, whose items carry only the API address; none without an id.
std::optional<std::string> release_page(App& app, std::int64_t release_id);

}  // namespace cw
