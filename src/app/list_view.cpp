#include "app/list_view.hpp"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <utility>

#include "app/activity.hpp"
#include "app/paged_list.hpp"
#include "app/reload.hpp"
#include "app/request_context.hpp"
#include "app/selection.hpp"
#include "app/settings_save.hpp"
#include "app/status.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using catalogue::CatalogueItem;

// Typing pauses this long before the list narrows, so a fast typist's word filters once.
constexpr std::chrono::milliseconds kFilterPause{150};
// The count is said once the user has stopped typing: longer than a screen-reader user's pause between keys,
// in which each letter is echoed, so one count follows a word instead of one after each letter.
constexpr std::chrono::milliseconds kFilterCountPause{800};

// The positions of the records the filter keeps, in the order chosen.
std::vector<std::size_t> view_positions(ListView& view) {
    if (text::is_blank(view.query) && !view.order) {
        std::vector<std::size_t> all(view.records.size());
        std::iota(all.begin(), all.end(), std::size_t{0});
        return all;
    }
    if (!view.index) {
        view.index = std::make_shared<catalogue::ItemIndex>(view.records);
    }
    if (view.order) {
        return view.index->view(view.query, view.order->key, view.order->direction);
    }
    return view.index->filter(view.query);
}

// At most this many changed lines are set one by one; more, and the list is filled again in one go.
constexpr std::size_t kLinesSetOneByOne = 100;

// The lines of the records shown (from line `first_line` on) and the keys of all.
struct ShownLines {
    std::vector<std::string> lines;
    std::vector<std::int64_t> keys;
    std::size_t first_line = 0;
};

// The lines of the records shown, from line `first_line` on.
std::vector<std::string> lines_from(const AppState& state, const OwnList& list, std::size_t first_line) {
    const ListView& view = list.slice.read(state).view;
    std::vector<std::string> lines;
    lines.reserve(view.shown.size() - std::min(first_line, view.shown.size()));
    for (std::size_t i = first_line; i < view.shown.size(); ++i) {
        lines.push_back(list.line_of(view.records[view.shown[i]], state.localizer));
    }
    return lines;
}

// The keys of the records shown (`view.shown`, worked out by the caller), and their lines from `first_line`
// on.
ShownLines take_shown(const AppState& state, const OwnList& list, std::size_t first_line = 0) {
    const ListView& view = list.slice.read(state).view;
    ShownLines shown;
    shown.keys.reserve(view.shown.size());
    for (std::size_t position : view.shown) {
        shown.keys.push_back(catalogue::item_key(list.kind, view.records[position]));
    }
    shown.first_line = std::min(first_line, view.shown.size());
    shown.lines = lines_from(state, list, shown.first_line);
    return shown;
}

// Sets the lines and the selection; the editor shows the entry selected, unless it is `unchanged_entry`,
// whose editor keeps what the user typed and has not saved.
void show_lines(App& app, const OwnList& list, const ShownLines& shown, std::optional<std::size_t> selection,
                std::optional<std::int64_t> unchanged_entry) {
    app.ui.set_items(list.list, shown.lines);
    app.ui.set_selection(list.list, selection);
    if (selection && unchanged_entry && shown.keys[*selection] == *unchanged_entry) {
        return;
    }
    list.show_entry(app);
}

std::string filter_text(App& app, const OwnList& list) {
    return text::trim(app.ui.text(list.filter));
}

bool is_last_filter_edit(App& app, const OwnList& list, std::uint64_t edit) {
    auto state = app.state.read();
    return state && list.slice.read(*state).filter_edits == edit;
}

// "12 of 250 shown.", or that nothing matches.
void say_filter_count(App& app, const OwnList& list) {
    std::size_t shown = 0;
    std::size_t total = 0;
    std::string query;
    if (auto state = app.state.read()) {
        const ListView& view = list.slice.read(*state).view;
        shown = view.shown.size();
        total = view.records.size();
        query = view.query;
    }
    if (shown == 0 && total > 0 && !text::is_blank(query)) {
        set_status(app, ui_format(app, "StatusFilterNoMatchTemplate", {query}));
        return;
    }
    set_status(app, catalogue::filter_count_text(shown, total, ui_words(app)));
}

// The selected line: its place among the lines shown and its record.
std::optional<std::pair<std::size_t, CatalogueItem>> selected_line(App& app, const OwnList& list) {
    auto state = app.state.read();
    if (!state) {
        return std::nullopt;
    }
    const ListView& view = list.slice.read(*state).view;
    const auto index = valid_selection(app, list.list, view.shown.size());
    if (!index || view.shown[*index] >= view.records.size()) {
        return std::nullopt;
    }
    return std::pair{*index, view.records[view.shown[*index]]};
}

}  // namespace

std::optional<ListPlace> place_in_list(App& app, const OwnList& list) {
    const auto line = selected_line(app, list);
    if (!line) {
        return std::nullopt;
    }
    return ListPlace{.index = line->first, .id = catalogue::item_key(list.kind, line->second)};
}

std::optional<CatalogueItem> selected_record(App& app, const OwnList& list) {
    auto line = selected_line(app, list);
    return line ? std::optional<CatalogueItem>(std::move(line->second)) : std::nullopt;
}

std::vector<std::string> shown_lines(const AppState& state, const OwnList& list) {
    return lines_from(state, list, 0);
}

void reword_list(App& app, const OwnList& list) {
    std::vector<std::string> lines;
    if (auto state = app.state.read()) {
        lines = shown_lines(*state, list);
    }
    const auto selection = app.ui.selection(list.list);
    app.ui.set_items(list.list, lines);
    app.ui.set_selection(list.list, selection);
}

void show_records(App& app, const OwnList& list, std::vector<CatalogueItem> records, ShowMode mode,
                  const std::optional<ListPlace>& place) {
    const std::string query = filter_text(app, list);
    ShownLines shown;
    // Whether the lines shown stay as they are and the new ones follow them (a page after the last in the
    // service's order, filtered or not): then only those are added, and nothing the user is on moves.
    bool appended = false;
    if (auto state = app.state.write()) {
        ListView& view = list.slice.write(*state).view;
        const std::vector<std::size_t> before = mode == ShowMode::Append && place && view.query == query
                                                    ? view.shown
                                                    : std::vector<std::size_t>{};
        if (mode == ShowMode::Append) {
            const std::size_t indexed = view.records.size();
            view.records.insert(view.records.end(), std::make_move_iterator(records.begin()),
                                std::make_move_iterator(records.end()));
            if (view.index && view.index->size() == indexed) {
                view.index->append(view.records, indexed);
            } else {
                view.index.reset();
            }
        } else {
            view.records = std::move(records);
            view.index.reset();
        }
        view.query = query;
        view.kept_entry.reset();
        view.stand_in_entry.reset();
        view.shown = view_positions(view);
        appended = !before.empty() && !view.order && view.shown.size() >= before.size() &&
                   std::equal(before.begin(), before.end(), view.shown.begin());
        shown = take_shown(*state, list, appended ? before.size() : 0);
    }
    if (appended) {
        if (!shown.lines.empty()) {
            app.ui.append_items(list.list, shown.lines);
        }
        return;
    }
    // More of the same list keeps the editor of the entry the user is on; a reload shows it anew.
    std::optional<std::int64_t> unchanged;
    if (mode == ShowMode::Append && place) {
        unchanged = place->id;
    }
    show_lines(app, list, shown, line_to_select(shown.keys, place, [](std::int64_t key) { return key; }),
               unchanged);
}

void update_records(App& app, const OwnList& list, std::vector<CatalogueItem> records) {
    const std::optional<ListPlace> place = place_in_list(app, list);
    // The editor keeps what the user typed unless the service changed its entry.
    std::optional<std::int64_t> unchanged;
    if (const std::optional<CatalogueItem> before = selected_record(app, list);
        place && before && std::find(records.begin(), records.end(), *before) != records.end()) {
        unchanged = place->id;
    }
    ShownLines shown;
    // When the same entries show in the same places, only the lines of the entries that changed are set.
    std::vector<std::pair<std::size_t, std::string>> changed_lines;
    bool in_place = false;
    if (auto state = app.state.write()) {
        ListView& view = list.slice.write(*state).view;
        std::vector<CatalogueItem> old_records = std::exchange(view.records, std::move(records));
        const std::vector<std::size_t> old_shown = view.shown;
        view.index.reset();
        view.shown = view_positions(view);
        in_place = old_records.size() == view.records.size() && old_shown == view.shown;
        for (std::size_t i = 0; in_place && i < view.shown.size(); ++i) {
            const std::size_t position = view.shown[i];
            if (catalogue::item_key(list.kind, old_records[position]) !=
                catalogue::item_key(list.kind, view.records[position])) {
                in_place = false;
            } else if (!(old_records[position] == view.records[position])) {
                std::string line = list.line_of(view.records[position], state->localizer);
                if (line != list.line_of(old_records[position], state->localizer)) {
                    changed_lines.emplace_back(i, std::move(line));
                }
            }
        }
        // Many lines changed: all are set again in one go, which costs less than one by one.
        in_place = in_place && changed_lines.size() <= kLinesSetOneByOne;
        if (!in_place) {
            shown = take_shown(*state, list);
        }
    }
    if (in_place) {
        for (const auto& [index, line] : changed_lines) {
            app.ui.set_item(list.list, index, line);
        }
        if (!unchanged && place) {
            list.show_entry(app);
        }
        return;
    }
    show_lines(app, list, shown, line_to_select(shown.keys, place, [](std::int64_t key) { return key; }),
               unchanged);
}

void show_filtered(App& app, const OwnList& list) {
    const std::optional<ListPlace> current = place_in_list(app, list);
    const std::string query = filter_text(app, list);
    ShownLines shown;
    std::optional<std::size_t> selection;
    if (auto state = app.state.write()) {
        ListView& view = list.slice.write(*state).view;
        // The line the user moved to counts, not the one selected in place of an entry left out.
        if (current && current->id != view.stand_in_entry) {
            view.kept_entry = current->id;
        }
        view.query = query;
        view.shown = view_positions(view);
        shown = take_shown(*state, list);
        view.stand_in_entry.reset();
        for (std::size_t i = 0; i < shown.keys.size(); ++i) {
            if (shown.keys[i] == view.kept_entry) {
                selection = i;
                break;
            }
        }
        if (!selection && !shown.keys.empty()) {
            selection = 0;
            view.stand_in_entry = shown.keys.front();
        }
    }
    show_lines(app, list, shown, selection, current ? std::optional(current->id) : std::nullopt);
}

std::string with_filter_count(App& app, const OwnList& list, std::string status) {
    std::size_t shown = 0;
    std::size_t total = 0;
    bool filtered = false;
    if (auto state = app.state.read()) {
        const ListView& view = list.slice.read(*state).view;
        filtered = !text::is_blank(view.query);
        shown = view.shown.size();
        total = view.records.size();
    }
    if (filtered) {
        status += " " + catalogue::filter_count_text(shown, total, ui_words(app));
    }
    return status;
}

std::string list_loaded_status(App& app, const OwnList& list, std::size_t count,
                               const std::optional<Pagination>& pagination) {
    return with_filter_count(app, list,
                             loaded_status(app, count, pagination, list.texts.loaded, list.texts.more));
}

namespace {

// Reads page `page` of `owner`'s folder `folder` and shows it after the list (Append) or in its place.
void read_page_into_list(App& app, const OwnList& list, const std::string& owner, std::int64_t folder,
                         std::int64_t page, ShowMode mode, Progress said) {
    if (!begin_activity(app, ui_text(app, "StatusLoading"), said)) {
        return;
    }
    const catalogue::ListKey key{.user = owner, .kind = list.kind, .folder_id = folder};
    run_step(
        app,
        [context = request_context(app), &list, key, page] {
            return list.read_page(context.client, key, page, catalogue::PageOrder::Service, context.token);
        },
        [&list, key, mode](App& app, Result<Paged<CatalogueItem>> read) {
            if (!read) {
                show_error(app, read.error());
                return;
            }
            std::size_t total = read->items.size();
            if (auto state = app.state.write()) {
                OwnListState& slice = list.slice.write(*state);
                slice.pagination = read->pagination;
                slice.owner = key.user;
                slice.folder = key.folder_id;
                if (mode == ShowMode::Append) {
                    total += slice.view.records.size();
                }
            }
            const std::optional<ListPlace> place =
                mode == ShowMode::Append ? place_in_list(app, list) : std::nullopt;
            show_records(app, list, std::move(read->items), mode, place);
            set_status(app, list_loaded_status(app, list, total, read->pagination));
        });
}

}  // namespace

void load_more_records(App& app, const OwnList& list) {
    std::string owner;
    std::int64_t folder = 0;
    std::optional<Pagination> shown;
    if (auto state = app.state.read()) {
        const OwnListState& slice = list.slice.read(*state);
        owner = slice.owner;
        folder = slice.folder;
        shown = slice.pagination;
    }
    if (!has_more_pages(shown)) {
        set_status(app, ui_text(app, "NoMoreToLoadMessage"));
        return;
    }
    read_page_into_list(app, list, owner, folder, shown->page + 1, ShowMode::Append, Progress::Said);
}

void load_first_page(App& app, const OwnList& list, const std::string& owner, std::int64_t folder) {
    read_page_into_list(app, list, owner, folder, 1, ShowMode::Replace, Progress::Silent);
}

std::optional<ListOrder> stored_order(const AppSettings& settings, const OwnList& list) {
    const auto key = catalogue::sort_key_from_name(settings.*(list.settings.sort_key));
    const auto direction = catalogue::sort_direction_from_name(settings.*(list.settings.sort_direction));
    if (!key || !direction) {
        return std::nullopt;
    }
    return ListOrder{.key = *key, .direction = *direction};
}

namespace {

// The order in effect, said once the list is reordered: "Sorted by year, descending."
std::string order_text(App& app, const std::optional<ListOrder>& order) {
    if (!order) {
        return ui_text(app, "SortedInServiceOrder");
    }
    constexpr std::string_view kKeyTexts[] = {"SortedByArtistTemplate", "SortedByTitleTemplate",
                                              "SortedByYearTemplate", "SortedByDateAddedTemplate",
                                              "SortedByRatingTemplate"};
    const std::string_view direction = order->direction == catalogue::SortDirection::Ascending
                                           ? "SortedAscendingWord"
                                           : "SortedDescendingWord";
    return ui_format(app, kKeyTexts[static_cast<std::size_t>(order->key)], {ui_text(app, direction)});
}

// How the lines `after` are the lines `before` in another order (positions in the records, each shown at most
// once): for each line after, the line before that shows the same record; none when they show other records.
std::optional<std::vector<std::size_t>> permutation(const std::vector<std::size_t>& before,
                                                    const std::vector<std::size_t>& after,
                                                    std::size_t records) {
    if (before.size() != after.size()) {
        return std::nullopt;
    }
    constexpr std::size_t kNotShown = static_cast<std::size_t>(-1);
    std::vector<std::size_t> line_before(records, kNotShown);
    for (std::size_t i = 0; i < before.size(); ++i) {
        line_before[before[i]] = i;
    }
    std::vector<std::size_t> order;
    order.reserve(after.size());
    for (std::size_t position : after) {
        if (position >= records || line_before[position] == kNotShown) {
            return std::nullopt;
        }
        order.push_back(line_before[position]);
    }
    return order;
}

// Shows the list in `order`, on the entry the user is on, and keeps the order in the settings.
void reorder(App& app, const OwnList& list, const std::optional<ListOrder>& order) {
    const std::optional<ListPlace> current = place_in_list(app, list);
    ShownLines shown;
    // The same lines in another order are moved, not made again.
    std::optional<std::vector<std::size_t>> moved;
    if (auto state = app.state.write()) {
        ListView& view = list.slice.write(*state).view;
        const std::vector<std::size_t> before = view.shown;
        view.order = order;
        view.shown = view_positions(view);
        moved = permutation(before, view.shown, view.records.size());
        // Moved lines need only their keys; lines made again need their texts too.
        shown = take_shown(*state, list, moved ? view.shown.size() : 0);
        AppSettings& settings = state->settings_store.settings();
        settings.*(list.settings.sort_key) = order ? std::string(catalogue::sort_key_name(order->key)) : "";
        settings.*(list.settings.sort_direction) =
            order ? std::string(catalogue::sort_direction_name(order->direction)) : "";
    }
    if (moved) {
        app.ui.reorder_items(list.list, *moved);
        if (!current && !shown.keys.empty()) {
            app.ui.set_selection(list.list, 0);
            list.show_entry(app);
        }
        set_status(app, order_text(app, order));
        save_settings_members(app, {list.settings.sort_key_member, list.settings.sort_direction_member});
        return;
    }
    std::optional<std::size_t> selection;
    if (current) {
        selection = line_to_select(shown.keys, ListPlace{.index = 0, .id = current->id},
                                   [](std::int64_t key) { return key; });
    } else if (!shown.keys.empty()) {
        selection = 0;
    }
    show_lines(app, list, shown, selection, current ? std::optional(current->id) : std::nullopt);
    set_status(app, order_text(app, order));
    save_settings_members(app, {list.settings.sort_key_member, list.settings.sort_direction_member});
}

std::optional<ListOrder> order_of(App& app, const OwnList& list) {
    auto state = app.state.read();
    return state ? list.slice.read(*state).view.order : std::nullopt;
}

}  // namespace

void sort_list(App& app, const OwnList& list, std::optional<catalogue::SortKey> key) {
    if (!key) {
        reorder(app, list, std::nullopt);
        return;
    }
    const std::optional<ListOrder> now = order_of(app, list);
    reorder(app, list,
            ListOrder{.key = *key, .direction = now ? now->direction : catalogue::SortDirection::Ascending});
}

void sort_list_in(App& app, const OwnList& list, catalogue::SortDirection direction) {
    if (const std::optional<ListOrder> now = order_of(app, list)) {
        reorder(app, list, ListOrder{.key = now->key, .direction = direction});
    }
}

bool list_sorted_by(App& app, const OwnList& list, std::optional<catalogue::SortKey> key) {
    const std::optional<ListOrder> now = order_of(app, list);
    return key ? now && now->key == *key : !now;
}

bool list_sorted_in(App& app, const OwnList& list, catalogue::SortDirection direction) {
    // Without an order of its own, the direction a chosen key starts with (the radio group always has one).
    const std::optional<ListOrder> now = order_of(app, list);
    return (now ? now->direction : catalogue::SortDirection::Ascending) == direction;
}

bool list_has_order(App& app, const OwnList& list) {
    return order_of(app, list).has_value();
}

void on_line_chosen(App& app, const OwnList& list) {
    if (auto state = app.state.write()) {
        list.slice.write(*state).view.stand_in_entry.reset();
    }
    list.show_entry(app);
}

void on_filter_changed(App& app, const OwnList& list) {
    std::uint64_t edit = 0;
    if (auto state = app.state.write()) {
        edit = ++list.slice.write(*state).filter_edits;
    }
    std::weak_ptr<const bool> alive = app.alive;
    app.ui.post_after(kFilterPause, [&app, alive, &list, edit] {
        if (!alive.expired() && is_last_filter_edit(app, list, edit)) {
            show_filtered(app, list);
        }
    });
    app.ui.post_after(kFilterCountPause, [&app, alive, &list, edit] {
        if (!alive.expired() && is_last_filter_edit(app, list, edit)) {
            say_filter_count(app, list);
        }
    });
}

}  // namespace cw
