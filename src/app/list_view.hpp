#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/own_list.hpp"
#include "app/page.hpp"
#include "core/catalogue/catalogue_item.hpp"

namespace cw {

// The entry the list has selected (a copy), and where the user is in the list shown: the line selected and
// its entry's key (instance id or release id); none without a valid selection.
std::optional<catalogue::CatalogueItem> selected_record(App& app, const OwnList& list);
std::optional<ListPlace> place_in_list(App& app, const OwnList& list);

// Whether new entries take the place of the list or join it at its end.
enum class ShowMode { Replace, Append };

// Takes `records` as the whole list (after what it holds when appending) and shows what the filter and the
// order in effect leave of it, selecting the entry of `place` (see line_to_select); the selected entry is
// then shown in the editor.
void show_records(App& app, const OwnList& list, std::vector<catalogue::CatalogueItem> records, ShowMode mode,
                  const std::optional<ListPlace>& place);

// Takes `records` as the whole list in place of what it holds, read again in the background: the line
// selected stays on its entry (or on the line where it was, when the entry went), the editor keeps what the
// user typed unless its own entry changed, and nothing moves the focus.
void update_records(App& app, const OwnList& list, std::vector<catalogue::CatalogueItem> records);

// Shows the list again after its filter text or its order changed, on the same entry while it is shown. An
// entry the filter leaves out is selected again once it shows again.
void show_filtered(App& app, const OwnList& list);

// The lines of the entries shown, in the active language.
std::vector<std::string> shown_lines(const AppState& state, const OwnList& list);

// Rewrites the lines and the editor's texts in the active language; the user's place stays.
void reword_list(App& app, const OwnList& list);

// The status after a list was loaded, with how many the filter shows when one is set.
std::string with_filter_count(App& app, const OwnList& list, std::string status);

// The status after `count` entries were loaded: with how many the service has when it has more, and how many
// the filter shows when one is set.
std::string list_loaded_status(App& app, const OwnList& list, std::size_t count,
                               const std::optional<Pagination>& pagination);

// Load more of a collection folder or wantlist: the next page joins the whole list, the filter and order
// stay.
void load_more_records(App& app, const OwnList& list);

// Reads page 1 of `owner`'s folder `folder` and shows it in place of the list.
void load_first_page(App& app, const OwnList& list, const std::string& owner, std::int64_t folder);

// The order a list's settings keep; none (the service's order) when they keep none or one this version does
// not know.
std::optional<ListOrder> stored_order(const AppSettings& settings, const OwnList& list);

// Sort by: orders the list by `key` (none: the service's order), keeping the direction chosen; or turns the
// order chosen the other way. The entry the user is on stays selected; the choice is kept in the settings.
void sort_list(App& app, const OwnList& list, std::optional<catalogue::SortKey> key);
void sort_list_in(App& app, const OwnList& list, catalogue::SortDirection direction);
bool list_sorted_by(App& app, const OwnList& list, std::optional<catalogue::SortKey> key);
bool list_sorted_in(App& app, const OwnList& list, catalogue::SortDirection direction);
bool list_has_order(App& app, const OwnList& list);

// The user moved in the list: the line now selected is the one to keep through the next filter.
void on_line_chosen(App& app, const OwnList& list);
// Typing in a filter input: the list narrows once the typing pauses, and how many it shows (or that none
// match) is said once the user has stopped typing.
void on_filter_changed(App& app, const OwnList& list);

// The same as route handlers.
template <const OwnList& list>
void line_chosen(App& app) {
    on_line_chosen(app, list);
}
template <const OwnList& list>
void filter_changed(App& app) {
    on_filter_changed(app, list);
}

// The same as menu handlers and rules; ServiceOrder stands for none.
inline constexpr int kServiceOrder = -1;
template <const OwnList& list, int key>
void sort_by_menu(App& app) {
    sort_list(app, list,
              key == kServiceOrder ? std::nullopt : std::optional(static_cast<catalogue::SortKey>(key)));
}
template <const OwnList& list, int key>
bool sorted_by_menu(App& app) {
    return list_sorted_by(
        app, list, key == kServiceOrder ? std::nullopt : std::optional(static_cast<catalogue::SortKey>(key)));
}
template <const OwnList& list, catalogue::SortDirection direction>
void sort_in_menu(App& app) {
    sort_list_in(app, list, direction);
}
template <const OwnList& list, catalogue::SortDirection direction>
bool sorted_in_menu(App& app) {
    return list_sorted_in(app, list, direction);
}
template <const OwnList& list>
bool has_order_menu(App& app) {
    return list_has_order(app, list);
}

// A list's Sort by entries, `items` being the menu items of artist, title, year, date added, rating, Discogs'
// order, ascending and descending.
template <const OwnList& list>
constexpr std::array<MenuEntry, 8> sort_menu_entries(const std::array<ControlId, 8>& items) {
    using catalogue::SortDirection;
    using catalogue::SortKey;
    return {{
        {.item = items[0],
         .handler = sort_by_menu<list, static_cast<int>(SortKey::Artist)>,
         .checked = sorted_by_menu<list, static_cast<int>(SortKey::Artist)>},
        {.item = items[1],
         .handler = sort_by_menu<list, static_cast<int>(SortKey::Title)>,
         .checked = sorted_by_menu<list, static_cast<int>(SortKey::Title)>},
        {.item = items[2],
         .handler = sort_by_menu<list, static_cast<int>(SortKey::Year)>,
         .checked = sorted_by_menu<list, static_cast<int>(SortKey::Year)>},
        {.item = items[3],
         .handler = sort_by_menu<list, static_cast<int>(SortKey::DateAdded)>,
         .checked = sorted_by_menu<list, static_cast<int>(SortKey::DateAdded)>},
        {.item = items[4],
         .handler = sort_by_menu<list, static_cast<int>(SortKey::Rating)>,
         .checked = sorted_by_menu<list, static_cast<int>(SortKey::Rating)>},
        {.item = items[5],
         .handler = sort_by_menu<list, kServiceOrder>,
         .checked = sorted_by_menu<list, kServiceOrder>},
        {.item = items[6],
         .handler = sort_in_menu<list, SortDirection::Ascending>,
         .enabled = has_order_menu<list>,
         .checked = sorted_in_menu<list, SortDirection::Ascending>},
        {.item = items[7],
         .handler = sort_in_menu<list, SortDirection::Descending>,
         .enabled = has_order_menu<list>,
         .checked = sorted_in_menu<list, SortDirection::Descending>},
    }};
}

}  // namespace cw
