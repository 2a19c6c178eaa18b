/*
 * Drives the search page: a search for the typed query and mode runs on the request worker, and
 * its first page of results replaces the shown list together with an ownership snapshot and a new
 * history entry. Further pages are appended through the shared paged-list loader, which pages
 * through the stored query rather than the input box. The history drop-down lists the history
 * sorted by the stored order, and choosing an entry sorts it the same way again to map the index
 * back. The route tables and menus tie the page's controls to these handlers, and kSearchPage
 * hands them to the router and the rewording passes.
 */
#include "app/search_page.hpp"

#include <algorithm>
#include <array>

#include "app/activity.hpp"
#include "app/collection_page.hpp"
#include "app/details_page.hpp"
#include "app/owned_lines.hpp"
#include "app/page.hpp"
#include "app/paged_list.hpp"
#include "app/request_context.hpp"
#include "app/selection.hpp"
#include "app/settings_save.hpp"
#include "app/shared_actions.hpp"
#include "app/status.hpp"
#include "app/text_box.hpp"
#include "app/wantlist_page.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

// A value outside the four cases falls back to the newest-first text.
std::string_view sort_status_key(SearchHistorySortOrder order) {
    switch (order) {
        case SearchHistorySortOrder::NewestFirst:
            return "StatusSearchHistoryNewest";
        case SearchHistorySortOrder::OldestFirst:
            return "StatusSearchHistoryOldest";
        case SearchHistorySortOrder::QueryAscending:
            return "StatusSearchHistoryAz";
        case SearchHistorySortOrder::QueryDescending:
            return "StatusSearchHistoryZa";
    }
    return "StatusSearchHistoryNewest";
}

// Filling the drop-down and reading its choice both go through this sorting, so an index matches
// its entry while the order and history are unchanged in between.
std::vector<SearchHistoryEntry> sorted_history(App& app) {
    auto state = app.state.read();
    if (!state) {
        return {};
    }
    const AppSettings& settings = state->settings_store.settings();
    return sorted_search_history(settings.search_history, settings.search_history_sort_order);
}

}  // namespace

void run_search(App& app) {
    const std::string query = app.ui.text(C::search_query_input);
    // A blank query only says so; no activity starts.
    if (text::is_blank(query)) {
        set_status(app, ui_text(app, "SearchEmptyMessage"));
        return;
    }
    if (!begin_activity(app, ui_text(app, "StatusSearching"))) {
        return;
    }
    const auto mode_index = app.ui.selection(C::search_mode_combo);
    // No selection is passed on as -1.
    const SearchMode mode = search_mode_from_index(mode_index ? static_cast<int>(*mode_index) : -1);
    // The job's answer: the ownership snapshot is read in the same job, and only after the search
    // succeeded, so the lines can say what the user owns.
    struct Found {
        Result<Paged<SearchResult>> page;
        OwnershipSnapshot ownership = {};
    };
    run_step(
        app,
        [context = request_context(app), query, mode] {
            Found found{.page = search_results_page(context.client, query, mode, 1, context.token)};
            if (found.page) {
                found.ownership = read_ownership(context);
            }
            return found;
        },
        [query, mode](App& app, Found answer) {
            Result<Paged<SearchResult>>& found = answer.page;
            if (!found) {
                show_error(app, found.error());
                return;
            }
            const std::size_t count = found->items.size();
            std::vector<std::string> lines;
            lines.reserve(count);
            // Results, pagination, ownership, query and the history entry are replaced together
            // under one write; when the state cannot be written, the list is emptied and nothing
            // is recorded.
            if (auto state = app.state.write()) {
                AppSettings& settings = state->settings_store.settings();
                record_search(settings.search_history, query, mode, history_timestamp(app.platform.now()));
                state->ownership = std::move(answer.ownership);
                state->search.results = std::move(found->items);
                state->search.pagination = found->pagination;
                // Stored only after a success, so loading more pages follows the search that
                // produced the shown results.
                state->search.query.text = query;
                state->search.query.mode = mode;
                for (const SearchResult& result : state->search.results) {
                    lines.push_back(owned_line(result, *state));
                }
            }
            refresh_history_combo(app);
            app.ui.set_items(C::results_list, lines);
            // The first result is selected so the summary shows it; an empty answer selects
            // nothing.
            app.ui.set_selection(C::results_list, count > 0 ? std::optional<std::size_t>(0) : std::nullopt);
            update_selection_summary(app);
            // Example: with 50 results and more pages on the service, the More template with 50 of
            // the service's total; without more pages, the Loaded template with 50.
            set_status(app, loaded_status(app, count, found->pagination, "StatusResultsLoadedTemplate",
                                          "StatusResultsMoreTemplate"));
            // The results are shown even when the history cannot be written; the failure is said after them.
            save_settings_members(app, {SettingsMember::search_history});
        });
}

void load_more_results(App& app) {
    // Appends the next page of the last successful search to the results list, keeping its
    // selection.
    load_next_page(app, PagedList<SearchPageState, SearchResult, SearchQuery>{
                            .list = C::results_list,
                            .page = &AppState::search,
                            .entries = &SearchPageState::results,
                            .pagination = &SearchPageState::pagination,
                            .query = &SearchPageState::query,
                            .fetch =
                                [](const DiscogsClient& c, const SearchQuery& query, std::int64_t page,
                                   const AccessToken& token) {
                                    // The stored query's text and mode, so the new page belongs to
                                    // the same result set.
                                    return search_results_page(c, query.text, query.mode, page, token);
                                },
                            .line_of = owned_line,
                            .loaded_key = "StatusResultsLoadedTemplate",
                            .more_key = "StatusResultsMoreTemplate",
                        });
}

void refresh_history_combo(App& app) {
    std::vector<std::string> lines;
    for (const SearchHistoryEntry& entry : sorted_history(app)) {
        lines.push_back(entry.query + " | " + ui_text(app, search_mode_display_key(entry.mode)));
    }
    app.ui.set_items(C::search_history_combo, lines);
    // The lines may have moved with the new order or contents, so no old index is kept.
    app.ui.set_selection(C::search_history_combo, std::nullopt);
}

// Copies a chosen entry into the query input and mode drop-down without searching; an index past
// the current history does nothing.
void apply_history_entry(App& app) {
    const auto index = app.ui.selection(C::search_history_combo);
    if (!index) {
        return;
    }
    const auto history = sorted_history(app);
    if (*index >= history.size()) {
        return;
    }
    const SearchHistoryEntry& entry = history[*index];
    app.ui.set_text(C::search_query_input, entry.query);
    // Relies on a mode's enum value being its place in the mode drop-down.
    app.ui.set_selection(C::search_mode_combo, static_cast<std::size_t>(entry.mode));
}

// The new order shows at once and is then saved; a failed save reports the error while the order
// in memory stays.
void set_history_sort(App& app, SearchHistorySortOrder order) {
    if (auto state = app.state.write()) {
        state->settings_store.settings().search_history_sort_order = order;
    }
    refresh_history_combo(app);
    save_settings_members(app, {SettingsMember::search_history_sort_order},
                          [order](App& app, const Result<void>& saved) {
                              if (!saved) {
                                  show_save_error(app, saved.error());
                                  return;
                              }
                              set_status(app, ui_text(app, sort_status_key(order)));
                          });
}

void clear_history(App& app) {
    std::vector<SearchHistoryEntry> kept;
    if (auto state = app.state.write()) {
        // The old entries are kept so that a failed save can put them back.
        kept = std::exchange(state->settings_store.settings().search_history, {});
    }
    refresh_history_combo(app);
    save_settings_members(app, {SettingsMember::search_history},
                          [kept = std::move(kept)](App& app, const Result<void>& saved) {
                              if (saved) {
                                  set_status(app, ui_text(app, "StatusSearchHistoryCleared"));
                                  return;
                              }
                              // The list keeps showing what the file still holds, unless a later search
                              // already wrote a new history.
                              if (auto state = app.state.write()) {
                                  auto& history = state->settings_store.settings().search_history;
                                  // Restored only while still empty: a search that finished
                                  // meanwhile has recorded a newer history, which is kept.
                                  if (history.empty()) {
                                      history = kept;
                                  }
                              }
                              refresh_history_combo(app);
                              show_save_error(app, saved.error());
                          });
}

// Title, type, summary text and address separated by blank lines, then the help; with no valid
// selection, only the help.
void update_selection_summary(App& app) {
    std::optional<SearchResult> selected;
    if (auto state = app.state.read()) {
        if (auto index = valid_selection(app, C::results_list, state->search.results.size())) {
            // Copied out, so the state is held only for the lookup and not while the texts are
            // composed.
            selected = state->search.results[*index];
        }
    }
    const std::string help = ui_text(app, "SearchHelpLabel");
    const std::string help_text = ui_text(app, "SearchHelpText");
    std::string summary;
    if (selected) {
        const std::string blank_line(kSectionBreak);
        const Localizer words = ui_words(app);
        summary = selected->title + blank_line + type_word(selected->type_label, words) + blank_line +
                  summary_text(*selected, words) + blank_line + selected->uri + blank_line + help +
                  std::string(kLineBreak) + help_text;
    } else {
        summary = help + std::string(kSectionBreak) + help_text;
    }
    app.ui.set_text(C::selection_summary_box, summary);
}

namespace {

using E = EventKind;

// The result under the list's selection, when that index is within the stored results.
std::optional<SearchResult> selected_result(App& app) {
    return selected_entry(app, C::results_list, &AppState::search, &SearchPageState::results);
}

bool result_selected(App& app) {
    return selected_result(app).has_value();
}

bool release_selected(App& app) {
    const auto result = selected_result(app);
    return result && is_release(*result);
}

bool more_results(App& app) {
    return can_load_more(app, &AppState::search, &SearchPageState::pagination);
}

bool has_history(App& app) {
    auto state = app.state.read();
    return state && !state->settings_store.settings().search_history.empty();
}

// Check-mark test for a sort item; with no readable state, newest first counts as the shown order.
template <SearchHistorySortOrder order>
bool sorted_by(App& app) {
    auto state = app.state.read();
    const auto shown = state ? state->settings_store.settings().search_history_sort_order
                             : SearchHistorySortOrder::NewestFirst;
    return shown == order;
}

// One instantiation per order lets each menu entry name a plain function with no captured state.
template <SearchHistorySortOrder order>
void sort_by(App& app) {
    set_history_sort(app, order);
}

std::optional<std::string> result_link(App& app) {
    const auto result = selected_result(app);
    return result ? item_link(app, result->uri) : std::nullopt;
}

// Only a release gives an id to the shared release actions; other result types give none.
std::optional<std::int64_t> result_release(App& app) {
    const auto result = selected_result(app);
    return result && is_release(*result) ? std::optional<std::int64_t>(result->id) : std::nullopt;
}

const std::vector<SearchResult>& results_of(const AppState& state) {
    return state.search.results;
}

// After a sign-in or sign-out: the results say what the user owns.
void reword_results(App& app) {
    reword_hits(app, C::results_list, results_of);
}

// Rewrites the mode names in the active language and keeps the chosen mode, clamped to the last
// one; with no selection, the first.
void reword_search_page(App& app) {
    const auto mode = app.ui.selection(C::search_mode_combo);
    std::vector<std::string> modes;
    for (SearchMode m : kSearchModes) {
        modes.push_back(ui_text(app, search_mode_display_key(m)));
    }
    app.ui.set_items(C::search_mode_combo, modes);
    app.ui.set_selection(C::search_mode_combo, std::min(mode.value_or(0), kSearchModes.size() - 1));
    reword_results(app);
    update_selection_summary(app);
    refresh_history_combo(app);
}

// Entries marked Starts::Activity are refused by the router while another activity runs.
constexpr std::array kRoutes{
    Route{E::button_click, C::search_button, run_search, Starts::Activity},
    Route{E::button_click, C::open_link_button, open_pasted_link, Starts::Activity},
    Route{E::button_click, C::open_in_browser_button, open_in_browser},
    Route{E::button_click, C::search_open_details_button, open_search_result_details, Starts::Activity},
    Route{E::button_click, C::search_add_to_collection_button, add_release_to_collection, Starts::Activity},
    Route{E::button_click, C::search_add_to_wantlist_button, add_release_to_wantlist, Starts::Activity},
    Route{E::button_click, C::search_copy_link_button, copy_link},
    Route{E::drop_down_change, C::search_history_combo, apply_history_entry},
    Route{E::list_selection, C::results_list, update_selection_summary},
    Route{E::list_double_click, C::results_list, open_search_result_details, Starts::Activity},
};

// Plain Enter in these inputs; the router checks these before the page's other routes.
constexpr std::array kEnterRoutes{
    Route{E::key_down, C::search_query_input, run_search, Starts::Activity},
    Route{E::key_down, C::link_input, open_pasted_link, Starts::Activity},
};

using Order = SearchHistorySortOrder;

// Each order is checked while it is the stored one; Clear is enabled only while the history has
// entries.
constexpr std::array kHistoryMenu{
    MenuEntry{.item = C::sort_newest_item,
              .handler = sort_by<Order::NewestFirst>,
              .checked = sorted_by<Order::NewestFirst>},
    MenuEntry{.item = C::sort_oldest_item,
              .handler = sort_by<Order::OldestFirst>,
              .checked = sorted_by<Order::OldestFirst>},
    MenuEntry{.item = C::sort_az_item,
              .handler = sort_by<Order::QueryAscending>,
              .checked = sorted_by<Order::QueryAscending>},
    MenuEntry{.item = C::sort_za_item,
              .handler = sort_by<Order::QueryDescending>,
              .checked = sorted_by<Order::QueryDescending>},
    MenuEntry{.item = C::clear_history_item, .handler = clear_history, .enabled = has_history},
};

// Each entry is enabled by its test: the release actions need a release, Load more needs another
// page on the service.
constexpr std::array kResultsMenu{
    MenuEntry{C::results_open_details_item, open_search_result_details, Starts::Activity, result_selected},
    MenuEntry{C::results_add_to_collection_item, add_release_to_collection, Starts::Activity,
              release_selected},
    MenuEntry{C::results_add_to_wantlist_item, add_release_to_wantlist, Starts::Activity, release_selected},
    MenuEntry{C::results_copy_link_item, copy_link, Starts::Nothing, has_current_link},
    MenuEntry{C::results_open_in_browser_item, open_in_browser, Starts::Nothing, has_current_link},
    MenuEntry{C::results_load_more_item, load_more_results, Starts::Activity, more_results},
};

constexpr std::array kMenus{
    PageMenu{C::history_menu, C::search_history_combo, kHistoryMenu},
    PageMenu{C::results_menu, C::results_list, kResultsMenu},
};

}  // namespace

constexpr PageDescription kSearchPage{
    .tab = C::search_tab,
    .routes = kRoutes,
    .enter_routes = kEnterRoutes,
    .menus = kMenus,
    .current_link = result_link,
    .selected_release = result_release,
    .open_selection = open_search_result_details,
    .load_more = load_more_results,
    .reword = reword_search_page,
    .reword_owned = reword_results,
};

}  // namespace cw
