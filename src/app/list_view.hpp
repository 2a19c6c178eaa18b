#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/page.hpp"
#include "app/page_support.hpp"
#include "core/catalogue/catalogue_item.hpp"

namespace cw {

// The collection items list or the wantlist items list, and the filter input above it.
ControlId items_list(catalogue::ListKind kind);
ControlId filter_input(catalogue::ListKind kind);

// Where the user is in the list shown: the line selected and its entry's key (instance id or release id).
std::optional<ListPlace> place_in_list(App& app, catalogue::ListKind kind);

// Takes `records` as the whole list (after what it holds when `append`) and shows what the filter and the
// order in effect leave of it, selecting the entry of `place` (see line_to_select); the selected entry is
// then shown in the editor.
void show_records(App& app, catalogue::ListKind kind, std::vector<catalogue::CatalogueItem> records,
                  bool append, const std::optional<ListPlace>& place);

// Shows the list again after its filter text or its order changed, on the same entry while it is shown. An
// entry the filter leaves out is selected again once it shows again. Says how many are shown.
void show_filtered(App& app, catalogue::ListKind kind);

// The user moved in the list: the line now selected is the one to keep through the next filter.
void on_collection_line_chosen(App& app);
void on_wantlist_line_chosen(App& app);

// The status after a list was loaded, with how many the filter shows when one is set.
std::string with_filter_count(App& app, catalogue::ListKind kind, std::string status);

// Load more of a collection folder or wantlist: the next page joins the whole list, the filter and order
// stay.
void load_more_records(App& app, catalogue::ListKind kind);

// The order a list's settings keep; none (the service's order) when they keep none or one this version does
// not know.
std::optional<ListOrder> stored_order(const AppSettings& settings, catalogue::ListKind kind);

// Sort by: orders the list by `key` (none: the service's order), keeping the direction chosen; or turns the
// order chosen the other way. The entry the user is on stays selected; the choice is kept in the settings.
void sort_list(App& app, catalogue::ListKind kind, std::optional<catalogue::SortKey> key);
void sort_list_in(App& app, catalogue::ListKind kind, catalogue::SortDirection direction);
bool list_sorted_by(App& app, catalogue::ListKind kind, std::optional<catalogue::SortKey> key);
bool list_sorted_in(App& app, catalogue::ListKind kind, catalogue::SortDirection direction);
bool list_has_order(App& app, catalogue::ListKind kind);

// The same as menu handlers and rules; ServiceOrder stands for none.
inline constexpr int kServiceOrder = -1;
template <catalogue::ListKind kind, int key>
void sort_by_menu(App& app) {
    sort_list(app, kind,
              key == kServiceOrder ? std::nullopt : std::optional(static_cast<catalogue::SortKey>(key)));
}
template <catalogue::ListKind kind, int key>
bool sorted_by_menu(App& app) {
    return list_sorted_by(
        app, kind, key == kServiceOrder ? std::nullopt : std::optional(static_cast<catalogue::SortKey>(key)));
}
template <catalogue::ListKind kind, catalogue::SortDirection direction>
void sort_in_menu(App& app) {
    sort_list_in(app, kind, direction);
}
template <catalogue::ListKind kind, catalogue::SortDirection direction>
bool sorted_in_menu(App& app) {
    return list_sorted_in(app, kind, direction);
}
template <catalogue::ListKind kind>
bool has_order_menu(App& app) {
    return list_has_order(app, kind);
}

// A list's Sort by entries, `items` being the menu items of artist, title, year, date added, rating, Discogs'
// order, ascending and descending.
template <catalogue::ListKind kind>
constexpr std::array<MenuEntry, 8> sort_menu_entries(const std::array<ControlId, 8>& items) {
    using catalogue::SortDirection;
    using catalogue::SortKey;
    return {{
        {.item = items[0],
         .handler = sort_by_menu<kind, static_cast<int>(SortKey::Artist)>,
         .checked = sorted_by_menu<kind, static_cast<int>(SortKey::Artist)>},
        {.item = items[1],
         .handler = sort_by_menu<kind, static_cast<int>(SortKey::Title)>,
         .checked = sorted_by_menu<kind, static_cast<int>(SortKey::Title)>},
        {.item = items[2],
         .handler = sort_by_menu<kind, static_cast<int>(SortKey::Year)>,
         .checked = sorted_by_menu<kind, static_cast<int>(SortKey::Year)>},
        {.item = items[3],
         .handler = sort_by_menu<kind, static_cast<int>(SortKey::DateAdded)>,
         .checked = sorted_by_menu<kind, static_cast<int>(SortKey::DateAdded)>},
        {.item = items[4],
         .handler = sort_by_menu<kind, static_cast<int>(SortKey::Rating)>,
         .checked = sorted_by_menu<kind, static_cast<int>(SortKey::Rating)>},
        {.item = items[5],
         .handler = sort_by_menu<kind, kServiceOrder>,
         .checked = sorted_by_menu<kind, kServiceOrder>},
        {.item = items[6],
         .handler = sort_in_menu<kind, SortDirection::Ascending>,
         .enabled = has_order_menu<kind>,
         .checked = sorted_in_menu<kind, SortDirection::Ascending>},
        {.item = items[7],
         .handler = sort_in_menu<kind, SortDirection::Descending>,
         .enabled = has_order_menu<kind>,
         .checked = sorted_in_menu<kind, SortDirection::Descending>},
    }};
}

// A menu's own entries followed by its Sort by entries.
template <std::size_t own>
constexpr std::array<MenuEntry, own + 8> with_sort_entries(const std::array<MenuEntry, own>& entries,
                                                           const std::array<MenuEntry, 8>& sort_entries) {
    std::array<MenuEntry, own + 8> menu{};
    for (std::size_t i = 0; i < own; ++i) {
        menu[i] = entries[i];
    }
    for (std::size_t i = 0; i < 8; ++i) {
        menu[own + i] = sort_entries[i];
    }
    return menu;
}

// Typing in a filter input: the list narrows once the typing pauses.
void on_collection_filter_changed(App& app);
void on_wantlist_filter_changed(App& app);

}  // namespace cw
