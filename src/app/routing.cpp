#include "app/routing.hpp"

#include <algorithm>
#include <array>

#include "app/activity.hpp"
#include "app/collection_page.hpp"
#include "app/details_page.hpp"
#include "app/page_support.hpp"
#include "app/search_page.hpp"
#include "app/settings_page.hpp"
#include "app/update_check.hpp"
#include "app/wantlist_page.hpp"
#include "app/window_table.hpp"
#include "core/shortcuts/shortcuts.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;
using E = EventKind;
using Handler = void (*)(App&);

struct Route {
    EventKind kind;
    ControlId control;
    Handler handler;
};

// Which handler runs for which event; the first match wins, anything else is ignored.
constexpr std::array ROUTES{
    Route{E::window_ready, C::main_window, on_window_ready},
    Route{E::window_close, C::main_window, on_window_close},
    Route{E::button_click, C::search_copy_link_button, copy_link},
    Route{E::button_click, C::clear_token_button, clear_token},
    Route{E::button_click, C::remove_wantlist_button, remove_wantlist_item},
    Route{E::button_click, C::refresh_collection_button, refresh_collection},
    Route{E::button_click, C::open_in_browser_button, open_in_browser},
    Route{E::button_click, C::search_open_details_button, open_search_result_details},
    Route{E::button_click, C::details_copy_link_button, copy_link},
    Route{E::button_click, C::remove_from_collection_button, remove_collection_item},
    Route{E::button_click, C::save_rating_button, save_collection_rating},
    Route{E::button_click, C::wantlist_open_details_button, open_wantlist_item},
    Route{E::button_click, C::refresh_wantlist_button, refresh_wantlist},
    Route{E::button_click, C::search_add_to_collection_button, add_release_to_collection},
    Route{E::button_click, C::save_wantlist_button, save_wantlist_item},
    Route{E::button_click, C::collection_open_details_button, open_collection_item},
    Route{E::button_click, C::details_add_to_wantlist_button, add_release_to_wantlist},
    Route{E::button_click, C::refresh_stats_button, refresh_release_stats},
    Route{E::button_click, C::save_field_button, save_collection_field},
    Route{E::button_click, C::check_updates_button, check_for_updates},
    Route{E::button_click, C::search_add_to_wantlist_button, add_release_to_wantlist},
    Route{E::button_click, C::open_download_button, open_update_download},
    Route{E::button_click, C::open_link_button, open_pasted_link},
    Route{E::button_click, C::sign_in_button, validate_token},
    Route{E::button_click, C::save_settings_button, save_settings},
    Route{E::button_click, C::search_button, run_search},
    Route{E::button_click, C::details_add_to_collection_button, add_release_to_collection},
    Route{E::input_text_change, C::shortcut_input, edit_selected_shortcut},
    Route{E::drop_down_change, C::folder_combo, on_folder_combo_changed},
    Route{E::drop_down_change, C::search_history_combo, apply_history_entry},
    Route{E::drop_down_change, C::collection_field_combo, show_collection_field_value},
    Route{E::list_double_click, C::wantlist_items_list, open_wantlist_item},
    Route{E::list_double_click, C::results_list, open_search_result_details},
    Route{E::list_double_click, C::collection_items_list, open_collection_item},
    Route{E::list_double_click, C::related_list, open_related_item},
    Route{E::list_selection, C::collection_items_list, show_collection_item},
    Route{E::list_selection, C::wantlist_items_list, show_wantlist_item},
    Route{E::list_selection, C::shortcuts_list, show_selected_shortcut},
    Route{E::list_selection, C::results_list, update_selection_summary},
    Route{E::context_menu, C::collection_items_list, show_collection_menu},
    Route{E::context_menu, C::wantlist_items_list, show_wantlist_menu},
    Route{E::context_menu, C::results_list, show_results_menu},
    Route{E::context_menu, C::related_list, show_related_menu},
    Route{E::context_menu, C::search_history_combo, show_history_menu},
    Route{E::menu_item, C::related_open_details_item, open_related_item},
    Route{E::menu_item, C::sort_za_item,
          [](App& app) { set_history_sort(app, SearchHistorySortOrder::QueryDescending); }},
    Route{E::menu_item, C::wantlist_open_details_item, open_wantlist_item},
    Route{E::menu_item, C::wantlist_save_item, save_wantlist_item},
    Route{E::menu_item, C::sort_az_item,
          [](App& app) { set_history_sort(app, SearchHistorySortOrder::QueryAscending); }},
    Route{E::menu_item, C::wantlist_remove_item, remove_wantlist_item},
    Route{E::menu_item, C::results_copy_link_item, copy_link},
    Route{E::menu_item, C::results_add_to_collection_item, add_release_to_collection},
    Route{E::menu_item, C::collection_remove_item, remove_collection_item},
    Route{E::menu_item, C::related_add_to_wantlist_item, add_release_to_wantlist},
    Route{E::menu_item, C::results_add_to_wantlist_item, add_release_to_wantlist},
    Route{E::menu_item, C::sort_oldest_item,
          [](App& app) { set_history_sort(app, SearchHistorySortOrder::OldestFirst); }},
    Route{E::menu_item, C::clear_history_item, clear_history},
    Route{E::menu_item, C::results_open_details_item, open_search_result_details},
    Route{E::menu_item, C::results_open_in_browser_item, open_in_browser},
    Route{E::menu_item, C::related_add_to_collection_item, add_release_to_collection},
    Route{E::menu_item, C::related_copy_link_item, copy_link},
    Route{E::menu_item, C::related_open_in_browser_item, open_in_browser},
    Route{E::menu_item, C::collection_open_details_item, open_collection_item},
    Route{E::menu_item, C::sort_newest_item,
          [](App& app) { set_history_sort(app, SearchHistorySortOrder::NewestFirst); }},
    Route{E::menu_item, C::results_load_more_item, load_more_results},
    Route{E::menu_item, C::related_load_more_item, load_more_related},
    Route{E::menu_item, C::collection_load_more_item, load_more_collection},
    Route{E::menu_item, C::wantlist_load_more_item, load_more_wantlist},
};

// Enter in a single-line input runs the handler of the button beside it. Multi-line boxes keep Enter as
// a line break, and the shortcut input records keys instead.
constexpr std::array ENTER_ROUTES{
    Route{E::key_down, C::search_query_input, run_search},
    Route{E::key_down, C::link_input, open_pasted_link},
    Route{E::key_down, C::collection_user_input, refresh_collection},
    Route{E::key_down, C::folder_combo, load_chosen_folder},
    Route{E::key_down, C::wantlist_user_input, refresh_wantlist},
    Route{E::key_down, C::token_input, validate_token},
    Route{E::key_down, C::update_manifest_input, check_for_updates},
};

struct ActionRoute {
    std::string_view id;
    Handler handler;
};

// What each shortcut action runs: the same handler as its button or menu item.
constexpr std::array ACTIONS{
    ActionRoute{"search", run_search},
    ActionRoute{"open-link", open_pasted_link},
    ActionRoute{"open-in-browser", open_in_browser},
    ActionRoute{"open-selection", open_selection},
    ActionRoute{"add-to-collection", add_release_to_collection},
    ActionRoute{"add-to-wantlist", add_release_to_wantlist},
    ActionRoute{"copy-link", copy_link},
    ActionRoute{"refresh-release-stats", refresh_release_stats},
    ActionRoute{"refresh-collection", refresh_collection},
    ActionRoute{"save-collection-field", save_collection_field},
    ActionRoute{"save-collection-rating", save_collection_rating},
    ActionRoute{"remove-collection-item", remove_collection_item},
    ActionRoute{"refresh-wantlist", refresh_wantlist},
    ActionRoute{"save-wantlist", save_wantlist_item},
    ActionRoute{"remove-wantlist-item", remove_wantlist_item},
    ActionRoute{"validate-token", validate_token},
    ActionRoute{"check-updates", check_for_updates},
    ActionRoute{"save-settings", save_settings},
    ActionRoute{"load-more", load_more},
    ActionRoute{"repeat-last-status", repeat_last_status},
};

// The same actions as the Settings list, in its order: a new action needs both its shortcut and its handler.
constexpr bool actions_match_shortcuts() {
    if (ACTIONS.size() != SHORTCUT_ACTIONS.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ACTIONS.size(); ++i) {
        if (ACTIONS[i].id != SHORTCUT_ACTIONS[i].id) {
            return false;
        }
    }
    return true;
}
static_assert(actions_match_shortcuts(), "ACTIONS and SHORTCUT_ACTIONS list different actions");

constexpr std::uint32_t VK_RETURN = 0x0D;
constexpr std::uint32_t VK_F1 = 0x70;
constexpr std::uint32_t VK_F24 = 0x87;

// Inputs and text boxes: plain keys there are typing and caret movement, never shortcuts.
bool is_text_field(ControlId id) {
    const ControlKind kind = control_spec(id).kind;
    return kind == ControlKind::input || kind == ControlKind::text_box;
}

bool is_plain_enter(const ToolkitEvent& event) {
    return event.kind == EventKind::key_down && event.virtual_key == VK_RETURN &&
           event.modifiers == KeyModifiers{};
}

std::optional<std::string> non_blank(std::string text) {
    if (text::is_blank(text)) {
        return std::nullopt;
    }
    return text;
}

bool is_release(const SearchResult& result) {
    return text::ascii_iequals(result.type_label, "release");
}

// The service gives search hits a page path without its origin ("/Artist-Title/release/1"); such a path
// is made a whole web address, so that the copied link works and the browser can open it.
std::optional<std::string> item_link(App& app, const std::string& uri) {
    auto link = non_blank(uri);
    if (link && link->starts_with('/') && !link->starts_with("//")) {
        return app.endpoints.web_origin + *link;
    }
    return link;
}

// Handlers that start an activity (a request, or a change that must not cross one): while an activity runs
// they are refused with a text, never queued.
constexpr std::array ACTIVITY_HANDLERS{
    run_search,
    open_pasted_link,
    open_search_result_details,
    open_related_item,
    open_collection_item,
    open_wantlist_item,
    open_selection,
    refresh_release_stats,
    refresh_collection,
    load_chosen_folder,
    save_collection_field,
    save_collection_rating,
    remove_collection_item,
    refresh_wantlist,
    save_wantlist_item,
    remove_wantlist_item,
    add_release_to_collection,
    add_release_to_wantlist,
    validate_token,
    clear_token,
    check_for_updates,
    load_more,
    load_more_results,
    load_more_related,
    load_more_collection,
    load_more_wantlist,
};

constexpr std::uint32_t VK_ESCAPE = 0x1B;

// Runs a handler, unless it would start an activity while one runs.
void run_handler(App& app, Handler handler) {
    const bool starts_activity =
        std::find(ACTIVITY_HANDLERS.begin(), ACTIVITY_HANDLERS.end(), handler) != ACTIVITY_HANDLERS.end();
    if (starts_activity && refuse_while_busy(app)) {
        return;
    }
    handler(app);
}

// The web page of a release in the user's own lists. Their items carry only the API address, which a
// browser cannot show.
std::optional<std::string> release_page(App& app, std::int64_t release_id) {
    if (release_id <= 0) {
        return std::nullopt;
    }
    return app.endpoints.web_origin + "/release/" + std::to_string(release_id);
}

}  // namespace

void route_event(App& app, const ToolkitEvent& event) {
    if (event.kind == EventKind::key_down && event.virtual_key == VK_ESCAPE && event.modifiers == KeyModifiers{}) {
        cancel_activity(app);
        return;
    }
    if (is_plain_enter(event)) {
        for (const Route& route : ENTER_ROUTES) {
            if (route.control == event.control) {
                run_handler(app, route.handler);
                return;
            }
        }
    }
    for (const Route& route : ROUTES) {
        if (route.kind == event.kind && route.control == event.control) {
            run_handler(app, route.handler);
            return;
        }
    }
}

void dispatch_key(App& app, const ToolkitEvent& event) {
    if (event.kind != EventKind::key_down && event.kind != EventKind::system_key_down) {
        return;
    }
    const KeyModifiers mods = event.modifiers;
    const bool function_key = event.virtual_key >= VK_F1 && event.virtual_key <= VK_F24;
    if (!function_key && !mods.control && !mods.alt && !mods.shift && is_text_field(event.control)) {
        return;
    }
    // Enter on a list opens its item (the toolkit reports that as the list's activation); a shortcut
    // bound to Enter must not run a second action for the same key press.
    if (is_plain_enter(event) && control_spec(event.control).kind == ControlKind::list) {
        return;
    }
    // Named keys with their held modifiers, in canonical form; none for a key without a name.
    const auto pressed = pressed_gesture(mods.control, mods.alt, mods.shift, event.virtual_key);
    if (!pressed) {
        return;
    }
    if (auto page = page_of_gesture(*pressed)) {
        go_to_page(app, *page);
        return;
    }
    std::optional<std::string> matched;
    {
        auto state = app.state.read();
        if (!state) {
            return;
        }
        if (auto action =
                shortcut_action_for(state->settings_store.settings().keyboard_shortcuts, *pressed)) {
            matched = std::string(*action);
        }
    }
    if (matched) {
        run_action(app, *matched);
    }
}

void go_to_page(App& app, std::size_t page) {
    app.ui.set_current_page(page);
    if (auto first = first_tab_stop(page)) {
        app.ui.set_focus(*first);
    }
}

void run_action(App& app, std::string_view action_id) {
    for (const ActionRoute& action : ACTIONS) {
        if (action.id == action_id) {
            run_handler(app, action.handler);
            return;
        }
    }
}

void set_status(App& app, std::string_view text) {
    app.ui.set_text(ControlId::status_label, text);
}

std::string error_text(App& app, const Error& error) {
    // A refusal for asking too fast is the service's request to wait, which the user should hear as such.
    return is_rate_limited(error) ? ui_text(app, "RateLimitedMessage") : error_text(error, ui_words(app));
}

void show_error(App& app, const Error& error) {
    set_status(app, ui_text(app, "ErrorPrefix") + ": " + error_text(app, error));
}

void show_save_error(App& app, const Error& error) {
    set_status(app, ui_text(app, "ErrorPrefix") + ": " +
                        ui_format(app, "SettingsNotSavedTemplate", {error.message()}));
}

void repeat_last_status(App& app) {
    set_status(app, app.ui.text(ControlId::status_label));
}

std::size_t shown_page(App& app) {
    return app.ui.current_page();
}

std::optional<std::size_t> valid_selection(App& app, ControlId id, std::size_t count) {
    const auto index = app.ui.selection(id);
    if (index && *index < count) {
        return index;
    }
    return std::nullopt;
}

std::optional<std::string> current_link(App& app) {
    const std::size_t page = shown_page(app);
    std::optional<std::string> link;
    {
        auto state = app.state.read();
        if (!state) {
            return std::nullopt;
        }
        switch (page) {
            case 0:
                if (auto i = valid_selection(app, C::results_list, state->search_results.size())) {
                    link = item_link(app, state->search_results[*i].uri);
                }
                break;
            case 1:
                if (auto i = valid_selection(app, C::related_list, state->related_items.size())) {
                    link = item_link(app, state->related_items[*i].uri);
                }
                if (!link) {
                    link = non_blank(state->current_details.web_url);
                }
                break;
            case 2:
                if (auto i = valid_selection(app, C::collection_items_list, state->collection_items.size())) {
                    link = release_page(app, state->collection_items[*i].release_id);
                }
                break;
            case 3:
                if (auto i = valid_selection(app, C::wantlist_items_list, state->wantlist_items.size())) {
                    link = release_page(app, state->wantlist_items[*i].release_id);
                }
                break;
            default:
                break;
        }
    }
    if (!link) {
        link = non_blank(app.ui.text(C::link_input));
    }
    return link;
}

std::optional<std::int64_t> selected_release_id(App& app) {
    const std::size_t page = shown_page(app);
    auto state = app.state.read();
    if (!state) {
        return std::nullopt;
    }
    switch (page) {
        case 0:
            if (auto i = valid_selection(app, C::results_list, state->search_results.size())) {
                const SearchResult& result = state->search_results[*i];
                if (is_release(result)) {
                    return result.id;
                }
            }
            return std::nullopt;
        case 1:
            if (auto i = valid_selection(app, C::related_list, state->related_items.size())) {
                const SearchResult& item = state->related_items[*i];
                if (is_release(item)) {
                    return item.id;
                }
            }
            return state->current_details.release_id;
        case 2:
            if (auto i = valid_selection(app, C::collection_items_list, state->collection_items.size())) {
                return state->collection_items[*i].release_id;
            }
            return std::nullopt;
        case 3:
            if (auto i = valid_selection(app, C::wantlist_items_list, state->wantlist_items.size())) {
                return state->wantlist_items[*i].release_id;
            }
            return std::nullopt;
        default:
            return state->current_details.release_id;
    }
}

void open_selection(App& app) {
    switch (shown_page(app)) {
        case 0:
            open_search_result_details(app);
            return;
        case 1: {
            if (app.ui.selection(C::related_list)) {
                open_related_item(app);
            } else {
                set_status(app, ui_text(app, "NoOpenableSelectionMessage"));
            }
            return;
        }
        case 2:
            open_collection_item(app);
            return;
        case 3:
            open_wantlist_item(app);
            return;
        default:
            set_status(app, ui_text(app, "NoOpenableSelectionMessage"));
            return;
    }
}

void load_more(App& app) {
    switch (shown_page(app)) {
        case 0:
            load_more_results(app);
            return;
        case 1:
            load_more_related(app);
            return;
        case 2:
            load_more_collection(app);
            return;
        case 3:
            load_more_wantlist(app);
            return;
        default:
            set_status(app, ui_text(app, "NoMoreToLoadMessage"));
            return;
    }
}

void show_collection_menu(App& app) {
    std::size_t count = 0;
    if (auto state = app.state.read()) {
        count = state->collection_items.size();
    }
    const bool selected = valid_selection(app, C::collection_items_list, count).has_value();
    app.ui.set_enabled(C::collection_open_details_item, selected);
    app.ui.set_enabled(C::collection_remove_item, selected && is_own_collection(app));
    app.ui.set_enabled(C::collection_load_more_item, can_load_more(app, &ListPaging::collection));
    app.ui.show_menu(C::collection_menu, app.ui.context_menu_position(C::collection_items_list));
}

void show_wantlist_menu(App& app) {
    std::size_t count = 0;
    if (auto state = app.state.read()) {
        count = state->wantlist_items.size();
    }
    const bool selected = valid_selection(app, C::wantlist_items_list, count).has_value();
    const bool own = selected && is_own_wantlist(app);
    app.ui.set_enabled(C::wantlist_open_details_item, selected);
    app.ui.set_enabled(C::wantlist_save_item, own);
    app.ui.set_enabled(C::wantlist_remove_item, own);
    app.ui.set_enabled(C::wantlist_load_more_item, can_load_more(app, &ListPaging::wantlist));
    app.ui.show_menu(C::wantlist_menu, app.ui.context_menu_position(C::wantlist_items_list));
}

}  // namespace cw
