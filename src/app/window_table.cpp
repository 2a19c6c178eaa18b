#include "app/window_table.hpp"

#include <algorithm>
#include <array>

namespace cw {
namespace {

using C = ControlId;
using K = ControlKind;

constexpr ControlSpec window(C id, Rect rect, std::string_view text) {
    return ControlSpec{id, K::window, std::nullopt, rect, text};
}
constexpr ControlSpec tabs(C id, C parent, Rect rect) {
    return ControlSpec{id, K::tab_container, parent, rect, {}};
}
constexpr ControlSpec status_bar(C id, C parent, std::string_view text) {
    return ControlSpec{id, K::status_bar, parent, {}, text};
}
constexpr ControlSpec menu(C id) {
    return ControlSpec{id, K::popup_menu, C::main_window, {}, "Menu"};
}
constexpr ControlSpec page(C id, std::string_view caption) {
    return ControlSpec{id, K::page, C::tabs, {}, caption};
}
constexpr ControlSpec item(C id, C parent, std::string_view text) {
    return ControlSpec{id, K::menu_item, parent, {}, text};
}
constexpr ControlSpec label(C id, C parent, Rect rect, std::string_view text = {}) {
    return ControlSpec{id, K::label, parent, rect, text};
}
constexpr ControlSpec input(C id, C parent, Rect rect, bool masked = false, bool takes_focus = false) {
    ControlSpec spec{id, K::input, parent, rect, {}, true};
    spec.masked = masked;
    spec.takes_focus = takes_focus;
    return spec;
}
constexpr ControlSpec text_box(C id, C parent, Rect rect, bool read_only, bool wrap) {
    ControlSpec spec{id, K::text_box, parent, rect, {}, true};
    spec.read_only = read_only;
    spec.wrap = wrap;
    return spec;
}
constexpr ControlSpec list(C id, C parent, Rect rect) {
    return ControlSpec{id, K::list, parent, rect, {}, true};
}
constexpr ControlSpec drop_down(C id, C parent, Rect rect, std::string_view first_item = {}) {
    return ControlSpec{id, K::drop_down, parent, rect, first_item, true};
}
constexpr ControlSpec button(C id, C parent, Rect rect, std::string_view text) {
    return ControlSpec{id, K::button, parent, rect, text, true};
}

constexpr bool READ_ONLY = true;
constexpr bool EDITABLE = false;
constexpr bool WRAP = true;
constexpr bool NO_WRAP = false;

constexpr C S = C::search_tab;
constexpr C D = C::details_tab;
constexpr C COL = C::collection_tab;
constexpr C W = C::wantlist_tab;
constexpr C SET = C::settings_tab;

constexpr std::array ROWS{
    window(C::main_window, {80, 60, 1460, 1010}, "Cratewise Client"),
    tabs(C::tabs, C::main_window, {10, 10, 1420, 930}),
    status_bar(C::status_label, C::main_window, "Ready"),

    menu(C::history_menu),
    menu(C::results_menu),
    menu(C::related_menu),
    menu(C::collection_menu),
    menu(C::wantlist_menu),

    page(C::search_tab, "Search"),
    page(C::details_tab, "Details"),
    page(C::collection_tab, "Collection"),
    page(C::wantlist_tab, "Wantlist"),
    page(C::settings_tab, "Settings"),

    item(C::sort_newest_item, C::history_menu, "Newest first"),
    item(C::sort_oldest_item, C::history_menu, "Oldest first"),
    item(C::sort_az_item, C::history_menu, "A to Z"),
    item(C::sort_za_item, C::history_menu, "Z to A"),
    item(C::clear_history_item, C::history_menu, "Clear history"),
    item(C::results_open_details_item, C::results_menu, "Open details"),
    item(C::results_add_to_collection_item, C::results_menu, "Add collection"),
    item(C::results_add_to_wantlist_item, C::results_menu, "Add wantlist"),
    item(C::results_copy_link_item, C::results_menu, "Copy link"),
    item(C::results_open_in_browser_item, C::results_menu, "Open in browser"),
    item(C::results_load_more_item, C::results_menu, "Load more"),
    item(C::related_open_details_item, C::related_menu, "Open details"),
    item(C::related_add_to_collection_item, C::related_menu, "Add collection"),
    item(C::related_add_to_wantlist_item, C::related_menu, "Add wantlist"),
    item(C::related_copy_link_item, C::related_menu, "Copy link"),
    item(C::related_open_in_browser_item, C::related_menu, "Open in browser"),
    item(C::related_load_more_item, C::related_menu, "Load more"),
    item(C::collection_open_details_item, C::collection_menu, "Open details"),
    item(C::collection_remove_item, C::collection_menu, "Remove"),
    item(C::collection_load_more_item, C::collection_menu, "Load more"),
    item(C::wantlist_open_details_item, C::wantlist_menu, "Open details"),
    item(C::wantlist_save_item, C::wantlist_menu, "Save wantlist"),
    item(C::wantlist_remove_item, C::wantlist_menu, "Remove"),
    item(C::wantlist_load_more_item, C::wantlist_menu, "Load more"),

    // Search page.
    label(C::search_label, S, {12, 10, 120, 20}, "Search"),
    input(C::search_query_input, S, {12, 34, 420, 24}, false, true),
    label(C::search_mode_label, S, {450, 10, 120, 20}, "Mode"),
    drop_down(C::search_mode_combo, S, {450, 34, 180, 220}, "All"),
    button(C::search_button, S, {650, 28, 120, 36}, "Search"),
    // Shown under the history box, but made before its label: the hint describes the box, the label names it.
    label(C::search_history_hint_label, S, {12, 126, 420, 40}),
    label(C::search_history_label, S, {12, 70, 240, 20}, "Search history"),
    drop_down(C::search_history_combo, S, {12, 94, 420, 200}),
    label(C::link_label, S, {450, 70, 180, 20}, "Discogs link"),
    input(C::link_input, S, {450, 94, 560, 24}),
    button(C::open_link_button, S, {1024, 90, 120, 30}, "Open link"),
    button(C::open_in_browser_button, S, {1156, 90, 120, 30}, "Browser"),
    label(C::results_label, S, {12, 308, 160, 20}, "Results"),
    list(C::results_list, S, {12, 332, 620, 540}),
    label(C::selection_summary_label, S, {650, 132, 220, 20}, "Selection summary"),
    text_box(C::selection_summary_box, S, {650, 156, 740, 430}, READ_ONLY, NO_WRAP),
    button(C::search_open_details_button, S, {650, 602, 140, 30}, "Open details"),
    button(C::search_add_to_collection_button, S, {802, 602, 160, 30}, "Add collection"),
    button(C::search_add_to_wantlist_button, S, {974, 602, 150, 30}, "Add wantlist"),
    button(C::search_copy_link_button, S, {1136, 602, 120, 30}, "Copy link"),

    // Details page.
    label(C::details_title_label, D, {12, 10, 1360, 22}, "No selection"),
    label(C::details_kind_label, D, {12, 36, 600, 20}),
    button(C::refresh_stats_button, D, {12, 64, 160, 30}, "Refresh stats"),
    button(C::details_add_to_collection_button, D, {184, 64, 160, 30}, "Add collection"),
    button(C::details_add_to_wantlist_button, D, {356, 64, 150, 30}, "Add wantlist"),
    button(C::details_copy_link_button, D, {518, 64, 120, 30}, "Copy link"),
    text_box(C::details_text_box, D, {12, 110, 780, 740}, READ_ONLY, NO_WRAP),
    label(C::related_label, D, {810, 110, 220, 20}, "Related items"),
    list(C::related_list, D, {810, 134, 580, 280}),
    label(C::raw_json_label, D, {810, 430, 220, 20}, "Raw JSON"),
    text_box(C::raw_json_box, D, {810, 454, 580, 396}, READ_ONLY, NO_WRAP),

    // Collection page.
    label(C::collection_user_label, COL, {12, 10, 240, 20}, "Collection user"),
    input(C::collection_user_input, COL, {12, 34, 360, 24}),
    button(C::refresh_collection_button, COL, {384, 30, 170, 30}, "Refresh collection"),
    label(C::folder_label, COL, {570, 10, 140, 20}, "Folder"),
    drop_down(C::folder_combo, COL, {570, 34, 300, 220}),
    label(C::collection_stats_label, COL, {888, 10, 180, 20}, "Stats"),
    text_box(C::collection_stats_box, COL, {888, 34, 360, 74}, READ_ONLY, WRAP),
    label(C::collection_items_label, COL, {12, 116, 180, 20}, "Collection items"),
    list(C::collection_items_list, COL, {12, 140, 650, 702}),
    button(C::collection_open_details_button, COL, {12, 852, 160, 30}, "Open details"),
    button(C::remove_from_collection_button, COL, {184, 852, 180, 30}, "Remove collection"),
    label(C::collection_editor_label, COL, {680, 116, 220, 20}, "Collection editor"),
    text_box(C::collection_editor_box, COL, {680, 140, 710, 200}, READ_ONLY, NO_WRAP),
    label(C::collection_field_label, COL, {680, 356, 220, 20}, "Collection field"),
    drop_down(C::collection_field_combo, COL, {680, 380, 340, 220}),
    label(C::field_value_label, COL, {1036, 356, 220, 20}, "Field value"),
    text_box(C::field_value_box, COL, {1036, 380, 354, 88}, EDITABLE, WRAP),
    button(C::save_field_button, COL, {1036, 476, 160, 30}, "Save field"),
    label(C::collection_rating_label, COL, {680, 516, 120, 20}, "Rating"),
    drop_down(C::collection_rating_combo, COL, {680, 540, 140, 160}, "0"),
    label(C::move_to_folder_label, COL, {836, 516, 220, 20}, "Move to folder"),
    drop_down(C::move_to_folder_combo, COL, {836, 540, 300, 220}),
    button(C::save_rating_button, COL, {1150, 536, 240, 30}, "Save rating or move"),

    // Wantlist page.
    label(C::wantlist_user_label, W, {12, 10, 240, 20}, "Wantlist user"),
    input(C::wantlist_user_input, W, {12, 34, 360, 24}),
    button(C::refresh_wantlist_button, W, {384, 30, 170, 30}, "Refresh wantlist"),
    label(C::wantlist_items_label, W, {12, 70, 180, 20}, "Wantlist items"),
    list(C::wantlist_items_list, W, {12, 94, 650, 748}),
    button(C::wantlist_open_details_button, W, {12, 852, 160, 30}, "Open details"),
    button(C::save_wantlist_button, W, {184, 852, 160, 30}, "Save wantlist"),
    button(C::remove_wantlist_button, W, {356, 852, 180, 30}, "Remove wantlist"),
    label(C::wantlist_editor_label, W, {680, 70, 220, 20}, "Wantlist editor"),
    text_box(C::wantlist_editor_box, W, {680, 94, 710, 220}, READ_ONLY, NO_WRAP),
    label(C::wantlist_notes_label, W, {680, 330, 220, 20}, "Wantlist notes"),
    text_box(C::wantlist_notes_box, W, {680, 354, 710, 220}, EDITABLE, WRAP),
    label(C::wantlist_rating_label, W, {680, 590, 120, 20}, "Rating"),
    drop_down(C::wantlist_rating_combo, W, {680, 614, 140, 160}, "0"),

    // Settings page.
    label(C::current_user_label, SET, {12, 10, 240, 20}, "Current user"),
    label(C::signed_in_label, SET, {12, 34, 920, 20}, "Not signed in"),
    label(C::token_label, SET, {12, 68, 260, 20}, "Discogs token"),
    input(C::token_input, SET, {12, 92, 760, 24}, true),
    button(C::sign_in_button, SET, {786, 88, 120, 30}, "Sign in"),
    button(C::clear_token_button, SET, {918, 88, 120, 30}, "Clear token"),
    label(C::token_help_label, SET, {12, 124, 1320, 20}),
    label(C::language_label, SET, {12, 158, 240, 20}, "Language"),
    drop_down(C::language_combo, SET, {12, 182, 260, 220}, "English"),
    label(C::shortcuts_label, SET, {12, 224, 240, 20}, "Keyboard shortcuts"),
    label(C::shortcuts_help_label, SET, {12, 248, 420, 50}),
    list(C::shortcuts_list, SET, {12, 304, 420, 380}),
    label(C::shortcut_action_label, SET, {450, 304, 620, 20}),
    input(C::shortcut_input, SET, {450, 328, 280, 24}),
    label(C::update_manifest_label, SET, {450, 370, 240, 20}, "Update manifest"),
    input(C::update_manifest_input, SET, {450, 394, 700, 24}),
    button(C::check_updates_button, SET, {1162, 390, 170, 30}, "Check updates"),
    button(C::open_download_button, SET, {1162, 428, 170, 30}, "Open download"),
    label(C::update_status_label, SET, {450, 466, 240, 20}, "Update status"),
    text_box(C::update_status_box, SET, {450, 490, 880, 140}, READ_ONLY, NO_WRAP),
    label(C::submissions_label, SET, {450, 646, 240, 20}, "Submissions"),
    text_box(C::submissions_box, SET, {450, 670, 880, 120}, READ_ONLY, NO_WRAP),
    button(C::save_settings_button, SET, {1170, 820, 160, 30}, "Save settings"),
};

// Pairs each tab stop with the label it is named by: the label in the row right before it on the same
// page. Buttons speak their own caption, and the details text is named by what it shows. A help text
// that belongs to a control is its description, not its name.
constexpr std::array<ControlSpec, ROWS.size()> pair_labels(std::array<ControlSpec, ROWS.size()> rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ControlSpec& row = rows[i];
        const ControlSpec& before = rows[i - 1];
        if (row.tab_stop && row.kind != K::button && before.kind == K::label && before.parent == row.parent) {
            row.label = before.id;
        }
    }
    for (ControlSpec& row : rows) {
        switch (row.id) {
            case C::shortcuts_list:
                row.label = C::shortcuts_label;
                row.help = C::shortcuts_help_label;
                break;
            case C::token_input:
                row.help = C::token_help_label;
                break;
            case C::search_history_combo:
                row.help = C::search_history_hint_label;
                break;
            case C::shortcut_input:
                // The action label is blank until a shortcut is selected.
                row.label_when_blank = C::shortcuts_label;
                break;
            default:
                break;
        }
    }
    // Labels that name a control (but not one whose text says what is selected) and buttons have access keys.
    for (ControlSpec& row : rows) {
        if (row.kind == K::button) {
            row.access_key = true;
        }
        for (const ControlSpec& named : rows) {
            if (named.tab_stop && named.label == row.id && row.id != C::shortcut_action_label) {
                row.access_key = true;
            }
        }
    }
    return rows;
}

constexpr std::array TABLE = pair_labels(ROWS);

static_assert(TABLE.size() == CONTROL_ID_COUNT, "every control has exactly one row");

constexpr bool table_is_in_id_order() {
    for (std::size_t i = 0; i < TABLE.size(); ++i) {
        if (static_cast<std::size_t>(TABLE[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(table_is_in_id_order(), "rows follow the ControlId order, so a row is found by its id");

constexpr std::array<std::string_view, CONTROL_ID_COUNT> NAMES{
    "main_window",
    "tabs",
    "status_label",
    "history_menu",
    "results_menu",
    "related_menu",
    "collection_menu",
    "wantlist_menu",
    "search_tab",
    "details_tab",
    "collection_tab",
    "wantlist_tab",
    "settings_tab",
    "sort_newest_item",
    "sort_oldest_item",
    "sort_az_item",
    "sort_za_item",
    "clear_history_item",
    "results_open_details_item",
    "results_add_to_collection_item",
    "results_add_to_wantlist_item",
    "results_copy_link_item",
    "results_open_in_browser_item",
    "results_load_more_item",
    "related_open_details_item",
    "related_add_to_collection_item",
    "related_add_to_wantlist_item",
    "related_copy_link_item",
    "related_open_in_browser_item",
    "related_load_more_item",
    "collection_open_details_item",
    "collection_remove_item",
    "collection_load_more_item",
    "wantlist_open_details_item",
    "wantlist_save_item",
    "wantlist_remove_item",
    "wantlist_load_more_item",
    "search_label",
    "search_query_input",
    "search_mode_label",
    "search_mode_combo",
    "search_button",
    "search_history_hint_label",
    "search_history_label",
    "search_history_combo",
    "link_label",
    "link_input",
    "open_link_button",
    "open_in_browser_button",
    "results_label",
    "results_list",
    "selection_summary_label",
    "selection_summary_box",
    "search_open_details_button",
    "search_add_to_collection_button",
    "search_add_to_wantlist_button",
    "search_copy_link_button",
    "details_title_label",
    "details_kind_label",
    "refresh_stats_button",
    "details_add_to_collection_button",
    "details_add_to_wantlist_button",
    "details_copy_link_button",
    "details_text_box",
    "related_label",
    "related_list",
    "raw_json_label",
    "raw_json_box",
    "collection_user_label",
    "collection_user_input",
    "refresh_collection_button",
    "folder_label",
    "folder_combo",
    "collection_stats_label",
    "collection_stats_box",
    "collection_items_label",
    "collection_items_list",
    "collection_open_details_button",
    "remove_from_collection_button",
    "collection_editor_label",
    "collection_editor_box",
    "collection_field_label",
    "collection_field_combo",
    "field_value_label",
    "field_value_box",
    "save_field_button",
    "collection_rating_label",
    "collection_rating_combo",
    "move_to_folder_label",
    "move_to_folder_combo",
    "save_rating_button",
    "wantlist_user_label",
    "wantlist_user_input",
    "refresh_wantlist_button",
    "wantlist_items_label",
    "wantlist_items_list",
    "wantlist_open_details_button",
    "save_wantlist_button",
    "remove_wantlist_button",
    "wantlist_editor_label",
    "wantlist_editor_box",
    "wantlist_notes_label",
    "wantlist_notes_box",
    "wantlist_rating_label",
    "wantlist_rating_combo",
    "current_user_label",
    "signed_in_label",
    "token_label",
    "token_input",
    "sign_in_button",
    "clear_token_button",
    "token_help_label",
    "language_label",
    "language_combo",
    "shortcuts_label",
    "shortcuts_help_label",
    "shortcuts_list",
    "shortcut_action_label",
    "shortcut_input",
    "update_manifest_label",
    "update_manifest_input",
    "check_updates_button",
    "open_download_button",
    "update_status_label",
    "update_status_box",
    "submissions_label",
    "submissions_box",
    "save_settings_button",
};

}  // namespace

std::span<const ControlSpec> main_window_table() {
    return TABLE;
}

const ControlSpec& control_spec(ControlId id) {
    return TABLE[static_cast<std::size_t>(id)];
}

std::string_view control_name(ControlId id) {
    const auto index = static_cast<std::size_t>(id);
    return index < NAMES.size() ? NAMES[index] : std::string_view("unknown_control");
}

bool is_help_label(ControlId label) {
    return std::any_of(TABLE.begin(), TABLE.end(),
                       [label](const ControlSpec& row) { return row.help == label; });
}

std::optional<ControlId> first_tab_stop(std::size_t page) {
    for (const ControlSpec& row : TABLE) {
        if (row.tab_stop && row.parent && page_index(*row.parent) == page) {
            return row.id;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> page_index(ControlId page) {
    switch (page) {
        case ControlId::search_tab:
            return 0;
        case ControlId::details_tab:
            return 1;
        case ControlId::collection_tab:
            return 2;
        case ControlId::wantlist_tab:
            return 3;
        case ControlId::settings_tab:
            return 4;
        default:
            return std::nullopt;
    }
}

}  // namespace cw
