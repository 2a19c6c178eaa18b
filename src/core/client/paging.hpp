#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "core/client/discogs_client.hpp"
#include "core/json/json_helpers.hpp"

namespace cw {

// The service's "pagination" member of a list answer: which page this is, how many there are, the page size,
// the number of items in the whole list and the address of the next page (empty on the last).
struct Pagination {
    std::int64_t page = 0;
    std::int64_t pages = 0;
    std::int64_t per_page = 0;
    std::int64_t items = 0;
    std::string next_url;

    bool operator==(const Pagination&) const = default;
};

// The answer's "pagination" object; none when the answer has none.
std::optional<Pagination> pagination_from_answer(const Json& answer);

// Whether a page after the one read exists.
bool has_more_pages(const std::optional<Pagination>& pagination);

// One page of a list, with the pagination that came with it.
template <class T>
struct Paged {
    std::vector<T> items;
    std::optional<Pagination> pagination;
};

// The first page is asked for exactly as it always was, without a "page" parameter; a later one adds it.
void add_page_param(QueryParams& params, std::int64_t page);

// Whether a request failed because the service refused it for coming too fast (status 429).
bool is_rate_limited(const Error& error);

}  // namespace cw
