#include "app/routing.hpp"

#include <algorithm>
#include <array>

#include "app/activity.hpp"
#include "app/collection_page.hpp"
#include "app/details_page.hpp"
#include "app/page.hpp"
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

// The window's own events; each page routes the events of its controls.
constexpr std::array kWindowRoutes{
    Route{E::window_ready, C::main_window, on_window_ready},
    Route{E::window_close, C::main_window, on_window_close},
};

// What each shortcut action runs: the same handler as its button or menu item.
constexpr std::array kActions{
    ActionRoute{"search", run_search, Starts::Activity},
    ActionRoute{"open-link", open_pasted_link, Starts::Activity},
    ActionRoute{"open-in-browser", open_in_browser},
    ActionRoute{"open-selection", open_selection, Starts::Activity},
    ActionRoute{"add-to-collection", add_release_to_collection, Starts::Activity},
    ActionRoute{"add-to-wantlist", add_release_to_wantlist, Starts::Activity},
    ActionRoute{"copy-link", copy_link},
    ActionRoute{"refresh-release-stats", refresh_release_stats, Starts::Activity},
    ActionRoute{"refresh-collection", refresh_collection, Starts::Activity},
    ActionRoute{"save-collection-field", save_collection_field, Starts::Activity},
    ActionRoute{"save-collection-rating", save_collection_rating, Starts::Activity},
    ActionRoute{"remove-collection-item", remove_collection_item, Starts::Activity},
    ActionRoute{"refresh-wantlist", refresh_wantlist, Starts::Activity},
    ActionRoute{"save-wantlist", save_wantlist_item, Starts::Activity},
    ActionRoute{"remove-wantlist-item", remove_wantlist_item, Starts::Activity},
    ActionRoute{"validate-token", validate_token, Starts::Activity},
    ActionRoute{"check-updates", check_for_updates, Starts::Activity},
    ActionRoute{"save-settings", save_settings},
    ActionRoute{"load-more", load_more, Starts::Activity},
    ActionRoute{"load-all", load_all, Starts::Activity},
    ActionRoute{"export-collection", export_collection, Starts::Activity},
    ActionRoute{"export-wantlist", export_wantlist, Starts::Activity},
    ActionRoute{"repeat-last-status", repeat_last_status},
};

// The same actions as the Settings list, in its order: a new action needs both its shortcut and its handler.
constexpr bool actions_match_shortcuts() {
    if (kActions.size() != kShortcutActions.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kActions.size(); ++i) {
        if (kActions[i].id != kShortcutActions[i].id) {
            return false;
        }
    }
    return true;
}
static_assert(actions_match_shortcuts(), "kActions and kShortcutActions list different actions");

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

constexpr std::uint32_t VK_ESCAPE = 0x1B;

// Runs a handler, unless it would start an activity while one runs.
void run_handler(App& app, Handler handler, Starts starts) {
    if (starts == Starts::Activity && refuse_while_busy(app)) {
        return;
    }
    handler(app);
}

}  // namespace

std::span<const Route> window_routes() {
    return kWindowRoutes;
}

std::span<const ActionRoute> action_routes() {
    return kActions;
}

void route_event(App& app, const ToolkitEvent& event) {
    if (event.kind == EventKind::key_down && event.virtual_key == VK_ESCAPE &&
        event.modifiers == KeyModifiers{}) {
        // The nearest thing first: an open drop-down or menu closes (the key goes on to it), a Filter with
        // text is cleared (the list shows all again); only otherwise is the running activity cancelled.
        if (app.ui.popup_open()) {
            return;
        }
        const bool in_filter = event.control == ControlId::collection_filter_input ||
                               event.control == ControlId::wantlist_filter_input;
        if (in_filter && !app.ui.text(event.control).empty()) {
            app.ui.set_text(event.control, "");
            return;
        }
        cancel_activity(app);
        return;
    }
    const auto find = [&event](std::span<const Route> routes) -> const Route* {
        for (const Route& route : routes) {
            if (route.kind == event.kind && route.control == event.control) {
                return &route;
            }
        }
        return nullptr;
    };
    if (const Route* route = find(kWindowRoutes)) {
        run_handler(app, route->handler, route->starts);
        return;
    }
    // A control belongs to one page, so the first page that knows the event is the only one.
    for (const PageDescription* page : pages()) {
        if (is_plain_enter(event)) {
            if (const Route* route = find(page->enter_routes)) {
                run_handler(app, route->handler, route->starts);
                return;
            }
        }
        if (const Route* route = find(page->routes)) {
            run_handler(app, route->handler, route->starts);
            return;
        }
        for (const PageMenu& menu : page->menus) {
            if (event.kind == EventKind::context_menu && event.control == menu.owner) {
                show_page_menu(app, menu);
                return;
            }
            for (const MenuEntry& entry : menu.entries) {
                if (event.kind == EventKind::menu_item && event.control == entry.item) {
                    run_handler(app, entry.handler, entry.starts);
                    return;
                }
            }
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
    if (auto page = page_of_gesture(*pressed, pages().size())) {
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
    if (page >= pages().size()) {
        return;
    }
    app.ui.set_current_page(page);
    if (auto first = first_tab_stop(page)) {
        app.ui.set_focus(*first);
    }
}

void run_action(App& app, std::string_view action_id) {
    for (const ActionRoute& action : kActions) {
        if (action.id == action_id) {
            run_handler(app, action.handler, action.starts);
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

std::optional<std::size_t> valid_selection(App& app, ControlId id, std::size_t count) {
    const auto index = app.ui.selection(id);
    if (index && *index < count) {
        return index;
    }
    return std::nullopt;
}

std::optional<std::string> current_link(App& app) {
    const PageDescription& page = shown_page_description(app);
    std::optional<std::string> link = page.current_link ? page.current_link(app) : std::nullopt;
    if (!link) {
        const std::string typed = app.ui.text(C::link_input);
        if (!text::is_blank(typed)) {
            link = typed;
        }
    }
    return link;
}

std::optional<std::int64_t> selected_release_id(App& app) {
    const PageDescription& page = shown_page_description(app);
    return page.selected_release ? page.selected_release(app) : std::nullopt;
}

void open_selection(App& app) {
    const PageDescription& page = shown_page_description(app);
    if (page.open_selection) {
        page.open_selection(app);
    } else {
        set_status(app, ui_text(app, "NoOpenableSelectionMessage"));
    }
}

void load_all(App& app) {
    const PageDescription& page = shown_page_description(app);
    if (page.load_all) {
        page.load_all(app);
    } else {
        set_status(app, ui_text(app, "NoMoreToLoadMessage"));
    }
}

void load_more(App& app) {
    const PageDescription& page = shown_page_description(app);
    if (page.load_more) {
        page.load_more(app);
    } else {
        set_status(app, ui_text(app, "NoMoreToLoadMessage"));
    }
}

}  // namespace cw
