#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/routing.hpp"

namespace cw {

// Runs one service request with the client of the state. The read borrow is held only for the call
// itself, which cannot re-enter a handler (events wait in the queue while it blocks).
template <class Request>
auto call_service(App& app, Request&& request) -> decltype(request(std::declval<const DiscogsClient&>())) {
    auto state = app.state.read();
    if (!state) {
        return Error("the application state is busy");
    }
    return request(state->client);
}

// A copy of the element of a state list that `list` has selected; none without a valid selection.
template <class T>
std::optional<T> selected_entry(App& app, ControlId list, std::vector<T> AppState::*items) {
    auto state = app.state.read();
    if (!state) {
        return std::nullopt;
    }
    const std::vector<T>& entries = (*state).*items;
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

// Where the user was in a list before a change: the line and what identifies its entry.
struct ListPlace {
    std::size_t index = 0;
    std::int64_t id = 0;
};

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

// A list of the signed-in user's own entries that the user can change: its control, its state mirror,
// whose list is shown, how an entry is recognised and how the list is reloaded keeping a place.
template <class T>
struct EditableList {
    ControlId list;
    std::vector<T> AppState::*entries;
    bool (*is_own)(App&);
    std::int64_t (*id_of)(const T&);
    void (*reload)(App&, const std::optional<ListPlace>&);
};

// Runs one change on the selected entry: refused when the list shown is not the signed-in user's, nothing
// without a selection. `change(app, entry, user, token)` sends it (none when there is nothing to send). On
// success the success text is set and the list reloaded with the user's place kept; on failure the error
// is shown and nothing reloaded.
template <class T, class Change>
void change_selected_entry(App& app, const EditableList<T>& page, std::string_view success_key,
                           Change change) {
    if (!page.is_own(app)) {
        set_status(app, ui_text(app, "NotSignedIn"));
        return;
    }
    std::optional<std::size_t> index;
    std::optional<T> entry;
    if (auto state = app.state.read()) {
        const std::vector<T>& entries = (*state).*(page.entries);
        index = valid_selection(app, page.list, entries.size());
        if (index) {
            entry = entries[*index];
        }
    }
    if (!entry) {
        return;
    }
    const std::string user = signed_in_user(app);
    const auto token = stored_token(app);
    const std::optional<Result<void>> changed = change(app, *entry, user, token);
    if (!changed) {
        return;
    }
    if (!*changed) {
        show_error(app, changed->error());
        return;
    }
    set_status(app, ui_text(app, success_key));
    page.reload(app, ListPlace{*index, page.id_of(*entry)});
}

// A reload after a change reads as many pages as were shown, up to this many (1,000 collection items or
// wantlist entries), so that the changed entry is normally still listed and selected again.
inline constexpr std::int64_t MAX_RELOADED_PAGES = 10;

// How many pages a reload reads: one for a fresh start, else those shown (within MAX_RELOADED_PAGES).
inline std::int64_t pages_to_reload(bool keep_place, const std::optional<Pagination>& shown) {
    if (!keep_place || !shown || shown->page < 1) {
        return 1;
    }
    return std::min(shown->page, MAX_RELOADED_PAGES);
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

// Whether the list whose pagination is `member` has more pages to load.
inline bool can_load_more(App& app, std::optional<Pagination> ListPaging::*member) {
    auto state = app.state.read();
    return state && has_more_pages(state->paging.*member);
}

// A list that can grow page by page: its control, its state mirror, its pagination, how the next page is
// fetched, how an entry reads as a line and the texts of the status after loading.
template <class T>
struct PagedList {
    ControlId list;
    std::vector<T> AppState::*entries;
    std::optional<Pagination> ListPaging::*pagination;
    Result<Paged<T>> (*fetch)(const DiscogsClient&, const ListPaging&, std::int64_t page, const AccessToken&);
    std::string (*line_of)(const T&, const Localizer&);
    std::string_view loaded_key;
    std::string_view more_key;
};

// Fetches the next page of a list and appends its lines and records; the selection, the focus and what the
// user typed stay. A failure leaves the list as it was and says why.
template <class T>
void load_next_page(App& app, const PagedList<T>& list) {
    ListPaging paging;
    if (auto state = app.state.read()) {
        paging = state->paging;
    }
    const std::optional<Pagination> shown = paging.*(list.pagination);
    if (!has_more_pages(shown)) {
        set_status(app, ui_text(app, "NoMoreToLoadMessage"));
        return;
    }
    set_status(app, ui_text(app, "StatusLoading"));
    const auto token = stored_token(app);
    const std::int64_t next_page = shown->page + 1;
    auto page =
        call_service(app, [&](const DiscogsClient& c) { return list.fetch(c, paging, next_page, token); });
    if (!page) {
        show_error(app, page.error());
        return;
    }
    const auto selection = app.ui.selection(list.list);
    std::vector<std::string> lines;
    if (auto state = app.state.write()) {
        std::vector<T>& entries = (*state).*(list.entries);
        entries.insert(entries.end(), std::make_move_iterator(page->items.begin()),
                       std::make_move_iterator(page->items.end()));
        state->paging.*(list.pagination) = page->pagination;
        lines.reserve(entries.size());
        for (const T& entry : entries) {
            lines.push_back(list.line_of(entry, state->localizer));
        }
    }
    app.ui.set_items(list.list, lines);
    app.ui.set_selection(list.list, selection);
    set_status(app, loaded_status(app, lines.size(), page->pagination, list.loaded_key, list.more_key));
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

// Sections of an editor box are separated by an empty line.
inline constexpr std::string_view SECTION_BREAK = "\r\n\r\n";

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
