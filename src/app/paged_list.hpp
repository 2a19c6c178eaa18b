#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/activity.hpp"
#include "app/app.hpp"
#include "app/request_context.hpp"
#include "app/status.hpp"

namespace cw {

// The status after a list was loaded: its count as always, or, when the service has more, how many of how
// many and how to get the rest.
inline std::string loaded_status(App& app, std::size_t count, const std::optional<Pagination>& pagination,
                                 std::string_view loaded_key, std::string_view more_key) {
    if (has_more_pages(pagination)) {
        return ui_format_count(app, more_key, static_cast<std::uint64_t>(pagination->items),
                               {std::to_string(count), std::to_string(pagination->items)});
    }
    return ui_format_count(app, loaded_key, count, {std::to_string(count)});
}

// Whether the list of a page whose pagination is `member` has more pages to load.
template <class Page>
bool can_load_more(App& app, Page AppState::*page, std::optional<Pagination> Page::*member) {
    auto state = app.state.read();
    return state && has_more_pages((*state).*page.*member);
}

// A list that can grow page by page: its control, its state mirror, its pagination, how the next page is
// fetched, how an entry reads as a line and the texts of the status after loading.
template <class Page, class T, class Query>
struct PagedList {
    ControlId list;
    Page AppState::*page;
    std::vector<T> Page::*entries;
    std::optional<Pagination> Page::*pagination;
    // What the pages are read with.
    Query Page::*query;
    Result<Paged<T>> (*fetch)(const DiscogsClient&, const Query&, std::int64_t page, const AccessToken&);
    // An entry as its line reads (which may say what the user owns of it).
    std::string (*line_of)(const T&, const AppState&);
    std::string_view loaded_key;
    std::string_view more_key;
};

// Fetches the next page of a list and appends its lines and records; the selection, the focus and what the
// user typed stay. A failure leaves the list as it was and says why.
template <class Page, class T, class Query>
void load_next_page(App& app, const PagedList<Page, T, Query>& list) {
    Query query;
    std::optional<Pagination> shown;
    if (auto state = app.state.read()) {
        query = (*state).*(list.page).*(list.query);
        shown = (*state).*(list.page).*(list.pagination);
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
        [context = request_context(app), query, next_page, fetch = list.fetch] {
            return fetch(context.client, query, next_page, context.token);
        },
        [list](App& app, Result<Paged<T>> page) {
            if (!page) {
                show_error(app, page.error());
                return;
            }
            const auto selection = app.ui.selection(list.list);
            std::vector<std::string> lines;
            if (auto state = app.state.write()) {
                Page& slice = (*state).*(list.page);
                std::vector<T>& entries = slice.*(list.entries);
                entries.insert(entries.end(), std::make_move_iterator(page->items.begin()),
                               std::make_move_iterator(page->items.end()));
                slice.*(list.pagination) = page->pagination;
                lines.reserve(entries.size());
                for (const T& entry : entries) {
                    lines.push_back(list.line_of(entry, *state));
                }
            }
            app.ui.set_items(list.list, lines);
            app.ui.set_selection(list.list, selection);
            set_status(app,
                       loaded_status(app, lines.size(), page->pagination, list.loaded_key, list.more_key));
        });
}

}  // namespace cw
