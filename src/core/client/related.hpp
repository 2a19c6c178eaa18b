#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/client/discogs_client.hpp"
#include "core/client/paging.hpp"
#include "core/client/search.hpp"

namespace cw {

// The first page (at most 50 items) of an entity's related list: a label's or artist's releases, a
// master's versions. A blank path gives an empty list without a request.
Result<std::vector<SearchResult>> fetch_related_items(const DiscogsClient& client, std::string_view path,
                                                      const AccessToken& token);

// One page of 50 related items with its pagination; page 1 is the request above. A blank path gives an empty
// page without pagination and without a request.
Result<Paged<SearchResult>> fetch_related_page(const DiscogsClient& client, std::string_view path,
                                               std::int64_t page, const AccessToken& token);

// The items of a related-list answer: the first of "releases", "versions" and "results" that exists, when
// it is an array; otherwise none.
std::vector<SearchResult> related_items_from_answer(const Json& answer);

// One related item; an item without a type (a master's version) reads as a release.
SearchResult related_item_from_json(const Json& item);

}  // namespace cw
