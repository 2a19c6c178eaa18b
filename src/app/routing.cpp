#include "app/routing.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "app/activity.hpp"
#include "app/own_list.hpp"
#include "app/window_table.hpp"
#include "core/shortcuts/shortcuts.hpp"

namespace cw {
namespace {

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

// Whether a control is the Filter of an own list.
bool is_list_filter(ControlId id) {
    for (const PageDescription* page : pages()) {
        if (page->own_list && page->own_list->filter == id) {
            return true;
        }
    }
    return false;
}

// Runs a handler, unless it would start an activity while one runs.
void run_handler(App& app, Handler handler, Starts starts) {
    if (starts == Starts::Activity && refuse_while_busy(app)) {
        return;
    }
    handler(app);
}

}  // namespace

void route_event(App& app, const ToolkitEvent& event) {
    if (event.kind == EventKind::key_down && event.virtual_key == VK_ESCAPE &&
        event.modifiers == KeyModifiers{}) {
        // The nearest thing first: an open drop-down or menu closes (the key goes on to it), a Filter with
        // text is cleared (the list shows all again); only otherwise is the running activity cancelled.
        if (app.ui.popup_open()) {
            return;
        }
        if (is_list_filter(event.control) && !app.ui.text(event.control).empty()) {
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
    if (const Route* route = find(window_routes())) {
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
    for (const ActionRoute& action : action_routes()) {
        if (action.id == action_id) {
            run_handler(app, action.handler, action.starts);
            return;
        }
    }
}

}  // namespace cw
