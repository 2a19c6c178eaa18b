#include "app/list_view.hpp"

#include <chrono>
#include <numeric>
#include <utility>

#include "app/activity.hpp"
#include "app/collection_page.hpp"
#include "app/routing.hpp"
#include "app/wantlist_page.hpp"
#include "core/catalogue/list_loading.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;
using catalogue::CatalogueItem;
using catalogue::ListKind;

// Typing pauses this long before the list narrows, so a fast typist's word filters once.
constexpr std::chrono::milliseconds kFilterPause{150};

ListView& view_of(AppState& state, ListKind kind) {
    return kind == ListKind::Collection ? state.collection.view : state.wantlist.view;
}

const ListView& view_of(const AppState& state, ListKind kind) {
    return kind == ListKind::Collection ? state.collection.view : state.wantlist.view;
}

std::uint64_t& filter_edits(App& app, ListKind kind) {
    return kind == ListKind::Collection ? app.collection_filter_edits : app.wantlist_filter_edits;
}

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

// Makes the page's entries the records shown; returns their lines and keys.
struct ShownLines {
    std::vector<std::string> lines;
    std::vector<std::int64_t> keys;
};

ShownLines take_shown(AppState& state, ListKind kind) {
    ListView& view = view_of(state, kind);
    view.shown = view_positions(view);
    ShownLines shown;
    shown.lines.reserve(view.shown.size());
    shown.keys.reserve(view.shown.size());
    if (kind == ListKind::Collection) {
        state.collection.items.clear();
        state.collection.items.reserve(view.shown.size());
    } else {
        state.wantlist.items.clear();
        state.wantlist.items.reserve(view.shown.size());
    }
    for (std::size_t position : view.shown) {
        const CatalogueItem& record = view.records[position];
        shown.keys.push_back(catalogue::item_key(kind, record));
        if (kind == ListKind::Collection) {
            state.collection.items.push_back(catalogue::to_collection_item(record));
            shown.lines.push_back(collection_item_line(state.collection.items.back(), state.localizer));
        } else {
            state.wantlist.items.push_back(catalogue::to_wantlist_item(record));
            shown.lines.push_back(wantlist_item_line(state.wantlist.items.back(), state.localizer));
        }
    }
    return shown;
}

// Sets the lines and the selection; the editor shows the entry selected, unless it is `unchanged_entry`,
// whose editor keeps what the user typed and has not saved.
void show_lines(App& app, ListKind kind, const ShownLines& shown, std::optional<std::size_t> selection,
                std::optional<std::int64_t> unchanged_entry) {
    app.ui.set_items(items_list(kind), shown.lines);
    app.ui.set_selection(items_list(kind), selection);
    if (selection && unchanged_entry && shown.keys[*selection] == *unchanged_entry) {
        return;
    }
    if (kind == ListKind::Collection) {
        show_collection_item(app);
    } else {
        show_wantlist_item(app);
    }
}

std::string filter_text(App& app, ListKind kind) {
    return text::trim(app.ui.text(filter_input(kind)));
}

void apply_filter_edit(App& app, ListKind kind, std::uint64_t edit) {
    if (filter_edits(app, kind) == edit) {
        show_filtered(app, kind);
    }
}

void on_filter_changed(App& app, ListKind kind) {
    const std::uint64_t edit = ++filter_edits(app, kind);
    std::weak_ptr<const bool> alive = app.alive;
    app.ui.post_after(kFilterPause, [&app, alive, kind, edit] {
        if (!alive.expired()) {
            apply_filter_edit(app, kind, edit);
        }
    });
}

}  // namespace

ControlId items_list(ListKind kind) {
    return kind == ListKind::Collection ? C::collection_items_list : C::wantlist_items_list;
}

ControlId filter_input(ListKind kind) {
    return kind == ListKind::Collection ? C::collection_filter_input : C::wantlist_filter_input;
}

std::optional<ListPlace> place_in_list(App& app, ListKind kind) {
    auto state = app.state.read();
    if (!state) {
        return std::nullopt;
    }
    const ListView& view = view_of(*state, kind);
    const auto index = valid_selection(app, items_list(kind), view.shown.size());
    if (!index || view.shown[*index] >= view.records.size()) {
        return std::nullopt;
    }
    return ListPlace{.index = *index, .id = catalogue::item_key(kind, view.records[view.shown[*index]])};
}

void show_records(App& app, ListKind kind, std::vector<CatalogueItem> records, bool append,
                  const std::optional<ListPlace>& place) {
    const std::string query = filter_text(app, kind);
    ShownLines shown;
    if (auto state = app.state.write()) {
        ListView& view = view_of(*state, kind);
        if (append) {
            view.records.insert(view.records.end(), std::make_move_iterator(records.begin()),
                                std::make_move_iterator(records.end()));
        } else {
            view.records = std::move(records);
        }
        view.index.reset();
        view.query = query;
        view.kept_entry.reset();
        view.stand_in_entry.reset();
        shown = take_shown(*state, kind);
    }
    // More of the same list keeps the editor of the entry the user is on; a reload shows it anew.
    std::optional<std::int64_t> unchanged;
    if (append && place) {
        unchanged = place->id;
    }
    show_lines(app, kind, shown, line_to_select(shown.keys, place, [](std::int64_t key) { return key; }),
               unchanged);
}

void show_filtered(App& app, ListKind kind) {
    const std::optional<ListPlace> current = place_in_list(app, kind);
    const std::string query = filter_text(app, kind);
    ShownLines shown;
    std::optional<std::size_t> selection;
    std::size_t total = 0;
    if (auto state = app.state.write()) {
        ListView& view = view_of(*state, kind);
        // The line the user moved to counts, not the one selected in place of an entry left out.
        if (current && current->id != view.stand_in_entry) {
            view.kept_entry = current->id;
        }
        view.query = query;
        shown = take_shown(*state, kind);
        total = view.records.size();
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
    show_lines(app, kind, shown, selection, current ? std::optional(current->id) : std::nullopt);
    set_status(app, catalogue::filter_count_text(shown.lines.size(), total, ui_words(app)));
}

std::string with_filter_count(App& app, ListKind kind, std::string status) {
    std::size_t shown = 0;
    std::size_t total = 0;
    bool filtered = false;
    if (auto state = app.state.read()) {
        const ListView& view = view_of(*state, kind);
        filtered = !text::is_blank(view.query);
        shown = view.shown.size();
        total = view.records.size();
    }
    if (filtered) {
        status += " " + catalogue::filter_count_text(shown, total, ui_words(app));
    }
    return status;
}

void load_more_records(App& app, ListKind kind) {
    std::string user;
    std::int64_t folder = 0;
    std::optional<Pagination> shown;
    if (auto state = app.state.read()) {
        if (kind == ListKind::Collection) {
            user = state->collection.query.user;
            folder = state->collection.query.folder;
            shown = state->collection.pagination;
        } else {
            user = state->wantlist.query.user;
            shown = state->wantlist.pagination;
        }
    }
    if (!has_more_pages(shown)) {
        set_status(app, ui_text(app, "NoMoreToLoadMessage"));
        return;
    }
    if (!begin_activity(app, ui_text(app, "StatusLoading"))) {
        return;
    }
    const std::int64_t next_page = shown->page + 1;
    run_step(
        app,
        [context = request_context(app), kind, user, folder, next_page] {
            return kind == ListKind::Collection
                       ? catalogue::fetch_collection_page(context.client, user, folder, next_page,
                                                          catalogue::PageOrder::Service, context.token)
                       : catalogue::fetch_wantlist_page_items(context.client, user, next_page,
                                                              catalogue::PageOrder::Service, context.token);
        },
        [kind](App& app, Result<Paged<CatalogueItem>> page) {
            if (!page) {
                show_error(app, page.error());
                return;
            }
            std::size_t total = 0;
            if (auto state = app.state.write()) {
                (kind == ListKind::Collection ? state->collection.pagination : state->wantlist.pagination) =
                    page->pagination;
                total = view_of(*state, kind).records.size() + page->items.size();
            }
            show_records(app, kind, std::move(page->items), true, place_in_list(app, kind));
            const bool collection = kind == ListKind::Collection;
            set_status(app, with_filter_count(app, kind,
                                              loaded_status(app, total, page->pagination,
                                                            collection ? "StatusCollectionLoadedTemplate"
                                                                       : "StatusWantlistLoadedTemplate",
                                                            collection ? "StatusCollectionMoreTemplate"
                                                                       : "StatusWantlistMoreTemplate")));
        });
}

std::optional<ListOrder> stored_order(const AppSettings& settings, ListKind kind) {
    const bool collection = kind == ListKind::Collection;
    const auto key =
        catalogue::sort_key_from_name(collection ? settings.collection_sort_key : settings.wantlist_sort_key);
    const auto direction = catalogue::sort_direction_from_name(collection ? settings.collection_sort_direction
                                                                          : settings.wantlist_sort_direction);
    if (!key || !direction) {
        return std::nullopt;
    }
    return ListOrder{.key = *key, .direction = *direction};
}

namespace {

// The menu text that names the order in effect, and the direction's, said once the list is reordered.
std::string order_text(App& app, const std::optional<ListOrder>& order) {
    if (!order) {
        return ui_text(app, "SortServiceOrderMenu") + ".";
    }
    constexpr std::string_view kKeyTexts[] = {"SortByArtistMenu", "SortByTitleMenu", "SortByYearMenu",
                                              "SortByDateAddedMenu", "SortByRatingMenu"};
    return ui_text(app, kKeyTexts[static_cast<std::size_t>(order->key)]) + ". " +
           ui_text(app, order->direction == catalogue::SortDirection::Ascending ? "SortAscendingMenu"
                                                                                : "SortDescendingMenu") +
           ".";
}

// Shows the list in `order`, on the entry the user is on, and keeps the order in the settings.
void reorder(App& app, ListKind kind, const std::optional<ListOrder>& order) {
    const std::optional<ListPlace> current = place_in_list(app, kind);
    ShownLines shown;
    Result<void> saved = success();
    if (auto state = app.state.write()) {
        ListView& view = view_of(*state, kind);
        view.order = order;
        shown = take_shown(*state, kind);
        AppSettings& settings = state->settings_store.settings();
        const bool collection = kind == ListKind::Collection;
        (collection ? settings.collection_sort_key : settings.wantlist_sort_key) =
            order ? std::string(catalogue::sort_key_name(order->key)) : std::string();
        (collection ? settings.collection_sort_direction : settings.wantlist_sort_direction) =
            order ? std::string(catalogue::sort_direction_name(order->direction)) : std::string();
        saved =
            state->settings_store.save(collection ? SettingsMembers{SettingsMember::collection_sort_key,
                                                                    SettingsMember::collection_sort_direction}
                                                  : SettingsMembers{SettingsMember::wantlist_sort_key,
                                                                    SettingsMember::wantlist_sort_direction});
    }
    std::optional<std::size_t> selection;
    if (current) {
        selection = line_to_select(shown.keys, ListPlace{.index = 0, .id = current->id},
                                   [](std::int64_t key) { return key; });
    } else if (!shown.keys.empty()) {
        selection = 0;
    }
    show_lines(app, kind, shown, selection, current ? std::optional(current->id) : std::nullopt);
    set_status(app, order_text(app, order));
    if (!saved) {
        show_save_error(app, saved.error());
    }
}

std::optional<ListOrder> order_of(App& app, ListKind kind) {
    auto state = app.state.read();
    return state ? view_of(*state, kind).order : std::nullopt;
}

}  // namespace

void sort_list(App& app, ListKind kind, std::optional<catalogue::SortKey> key) {
    if (!key) {
        reorder(app, kind, std::nullopt);
        return;
    }
    const std::optional<ListOrder> now = order_of(app, kind);
    reorder(app, kind,
            ListOrder{.key = *key, .direction = now ? now->direction : catalogue::SortDirection::Ascending});
}

void sort_list_in(App& app, ListKind kind, catalogue::SortDirection direction) {
    if (const std::optional<ListOrder> now = order_of(app, kind)) {
        reorder(app, kind, ListOrder{.key = now->key, .direction = direction});
    }
}

bool list_sorted_by(App& app, ListKind kind, std::optional<catalogue::SortKey> key) {
    const std::optional<ListOrder> now = order_of(app, kind);
    return key ? now && now->key == *key : !now;
}

bool list_sorted_in(App& app, ListKind kind, catalogue::SortDirection direction) {
    const std::optional<ListOrder> now = order_of(app, kind);
    return now && now->direction == direction;
}

bool list_has_order(App& app, ListKind kind) {
    return order_of(app, kind).has_value();
}

void on_collection_line_chosen(App& app) {
    if (auto state = app.state.write()) {
        state->collection.view.stand_in_entry.reset();
    }
    show_collection_item(app);
}

void on_wantlist_line_chosen(App& app) {
    if (auto state = app.state.write()) {
        state->wantlist.view.stand_in_entry.reset();
    }
    show_wantlist_item(app);
}

void on_collection_filter_changed(App& app) {
    on_filter_changed(app, ListKind::Collection);
}

void on_wantlist_filter_changed(App& app) {
    on_filter_changed(app, ListKind::Wantlist);
}

}  // namespace cw
