#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "app/own_list.hpp"
#include "base/error.hpp"
#include "core/client/paging.hpp"

namespace cw {

// What a reload of a list after a change reads, and where it puts the user.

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

}  // namespace cw
