#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/activity.hpp"
#include "app/app.hpp"
#include "app/own_list.hpp"
#include "app/routing.hpp"
#include "core/json/json_helpers.hpp"
#include "core/text/text.hpp"

namespace cw {

// What a request job needs from the state, copied so that the job never touches it: the client (copies share
// its connections) and the token of the signed-in user.
struct RequestContext {
    DiscogsClient client;
    AccessToken token;
    // The words of the active language, for texts the core composes.
    Localizer words;
    // The local copy, which a change the service took is applied to.
    std::shared_ptr<catalogue::CatalogueStore> catalogue = {};
    // The signed-in user's name; empty when nobody is signed in.
    std::string user = {};
};
RequestContext request_context(App& app);

// A copy of the element of a page's state list that `list` has selected; none without a valid selection.
template <class Page, class T>
std::optional<T> selected_entry(App& app, ControlId list, Page AppState::*page, std::vector<T> Page::*items) {
    auto state = app.state.read();
    if (!state) {
        return std::nullopt;
    }
    const std::vector<T>& entries = (*state).*page.*items;
    if (auto index = valid_selection(app, list, entries.size())) {
        return entries[*index];
    }
    return std::nullopt;
}

// The signed-in user's name; empty when nobody is signed in.
inline std::string signed_in_user(App& app) {
    auto state = app.state.read();
    return state ? state->signed_in_user : std::string();
}

// Whether a list shown belongs to the signed-in user, given whose list it is.
inline bool is_signed_in_user(App& app, const std::string& owner) {
    const std::string signed_in = signed_in_user(app);
    return !text::is_blank(signed_in) && text::ascii_iequals(signed_in, owner);
}

// Whether a search hit or related line is a release (only a release can be added to a list).
inline bool is_release(const SearchResult& result) {
    return text::ascii_iequals(result.type_label, "release");
}

// The line to select after a reload: the entry the user was on while it is still listed, else the line
// that took its place, else the last line; none in an empty list. Without a place, the first line.
template <class T, class IdOf>
std::optional<std::size_t> line_to_select(const std::vector<T>& entries,
                                          const std::optional<ListPlace>& place, IdOf id_of) {
    if (entries.empty()) {
        return std::nullopt;
    }
    if (!place) {
        return 0;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (id_of(entries[i]) == place->id) {
            return i;
        }
    }
    return std::min(place->index, entries.size() - 1);
}

// A reload after a change reads as many pages as were shown, up to this many (1,000 collection items or
// wantlist entries), so that the changed entry is normally still listed and selected again.
inline constexpr std::int64_t kMaxReloadedPages = 10;

// How many pages a reload reads: one for a fresh start (no place to keep), else those shown (within
// kMaxReloadedPages).
inline std::int64_t pages_to_reload(const std::optional<ListPlace>& place,
                                    const std::optional<Pagination>& shown) {
    if (!place || !shown || shown->page < 1) {
        return 1;
    }
    return std::min(shown->page, kMaxReloadedPages);
}

// Pages 1 to `pages` of a list, fewer when it ends sooner, joined; the pagination is the last page's. Any
// failure fails the whole.
template <class T, class FetchPage>
Result<Paged<T>> fetch_first_pages(std::int64_t pages, FetchPage fetch_page) {
    Result<Paged<T>> first = fetch_page(std::int64_t{1});
    if (!first) {
        return first.error();
    }
    Paged<T> all = std::move(first.value());
    for (std::int64_t page = 2; page <= pages && has_more_pages(all.pagination); ++page) {
        Result<Paged<T>> next = fetch_page(page);
        if (!next) {
            return next.error();
        }
        all.items.insert(all.items.end(), std::make_move_iterator(next->items.begin()),
                         std::make_move_iterator(next->items.end()));
        all.pagination = std::move(next->pagination);
    }
    return all;
}

// The status after a list was loaded: its count as always, or, when the service has more, how many of how
// many and how to get the rest.
inline std::string loaded_status(App& app, std::size_t count, const std::optional<Pagination>& pagination,
                                 std::string_view loaded_key, std::string_view more_key) {
    if (has_more_pages(pagination)) {
        return ui_format(app, more_key, {std::to_string(count), std::to_string(pagination->items)});
    }
    return ui_format(app, loaded_key, {std::to_string(count)});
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

// A rating as the index of a rating drop-down (entries 0 to 5).
inline std::size_t rating_entry(std::int64_t rating) {
    if (rating < 0) {
        return 0;
    }
    return rating > 5 ? 5 : static_cast<std::size_t>(rating);
}

// The rating chosen in a rating drop-down: its index when it is 0 to 5, otherwise 0.
inline std::int64_t chosen_rating(App& app, ControlId combo) {
    const auto index = app.ui.selection(combo);
    return index && *index <= 5 ? static_cast<std::int64_t>(*index) : 0;
}

// Lines of a multi-line box end in CR LF (kLineBreak), as a Windows edit control wants them; sections are
// separated by an empty line.
inline constexpr std::string_view kSectionBreak = "\r\n\r\n";

inline std::string join_texts(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += parts[i];
    }
    return joined;
}

}  // namespace cw
