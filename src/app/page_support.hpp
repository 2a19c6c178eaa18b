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

// A list of the signed-in user's own entries that the user can change: its control, its state mirror, whose
// list is shown, how an entry is recognised and how the list is reloaded keeping a place.
template <class Page, class T>
struct EditableList {
    ControlId list;
    Page AppState::*page;
    std::vector<T> Page::*entries;
    // Whose list is shown: a change acts on that list, whatever was typed into the user input since.
    std::string (*shown_owner)(App&);
    std::int64_t (*id_of)(const T&);
    // Reloads `owner`'s list after a change that `change_key` reported, keeping the place.
    void (*reload_after_change)(App&, const std::string& owner, const ListPlace&,
                                std::string_view change_key);
};

// The request of one change, run on the worker; none when there is nothing to send.
using ChangeJob = std::function<Result<void>()>;

// Runs one change on the selected entry: refused when the list shown is not the signed-in user's, nothing
// without a selection. `change(app, entry, user, context)` prepares it on the window's thread. On success the
// success text is said and the list reloaded with the user's place kept; on failure the error is said and
// nothing reloaded.
template <class Page, class T, class Change>
void change_selected_entry(App& app, const EditableList<Page, T>& page, std::string_view success_key,
                           Change change) {
    const std::string owner = page.shown_owner(app);
    const std::string user = signed_in_user(app);
    if (text::is_blank(user) || !text::ascii_iequals(user, owner)) {
        set_status(app, ui_text(app, "NotSignedIn"));
        return;
    }
    std::optional<std::size_t> index;
    std::optional<T> entry;
    if (auto state = app.state.read()) {
        const std::vector<T>& entries = (*state).*(page.page).*(page.entries);
        index = valid_selection(app, page.list, entries.size());
        if (index) {
            entry = entries[*index];
        }
    }
    if (!entry) {
        return;
    }
    std::optional<ChangeJob> job = change(app, *entry, user, request_context(app));
    if (!job) {
        return;
    }
    if (!begin_activity(app, ui_text(app, "StatusSendingChange"), false)) {
        return;
    }
    const ListPlace place{*index, page.id_of(*entry)};
    run_step(
        app,
        [job = std::move(*job)] {
            note_change_sent();
            return job();
        },
        [page, place, owner, success_key](App& app, Result<void> changed) {
            if (!changed) {
                show_error(app, changed.error());
                return;
            }
            set_status(app, ui_text(app, success_key));
            page.reload_after_change(app, owner, place, success_key);
        });
}

// The status when a change succeeded but the reload after it failed: the change is not to be repeated.
inline std::string change_kept_text(App& app, std::string_view change_key, const Error& reload_error) {
    return ui_format(app,
                     change_key == "StatusRemoved" ? "StatusRemovedButNotReloadedTemplate"
                                                   : "StatusSavedButNotReloadedTemplate",
                     {error_text(app, reload_error)});
}

// A reload after a change reads as many pages as were shown, up to this many (1,000 collection items or
// wantlist entries), so that the changed entry is normally still listed and selected again.
inline constexpr std::int64_t kMaxReloadedPages = 10;

// How many pages a reload reads: one for a fresh start, else those shown (within MAX_RELOADED_PAGES).
inline std::int64_t pages_to_reload(bool keep_place, const std::optional<Pagination>& shown) {
    if (!keep_place || !shown || shown->page < 1) {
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
    std::string (*line_of)(const T&, const Localizer&);
    std::string_view loaded_key;
    std::string_view more_key;
    // When set, the line instead, for lines that say more than the words of an entry (what the user owns).
    std::string (*line_in)(const T&, const AppState&) = nullptr;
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
                    lines.push_back(list.line_in ? list.line_in(entry, *state)
                                                 : list.line_of(entry, state->localizer));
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
