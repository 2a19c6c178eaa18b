#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/client/discogs_client.hpp"
#include "core/client/paging.hpp"
#include "core/json/json_helpers.hpp"
#include "core/localization/localizer.hpp"

namespace cw {

// One wanted release. Unlike a collection item, the release id and resource URL are the entry's own.
struct WantlistItem {
    std::string title;
    std::string artists;
    std::string notes;
    std::string resource_url;
    std::int64_t release_id = 0;
    std::int64_t rating = 0;

    bool operator==(const WantlistItem&) const = default;
};

// "Artists - Title. Rating N." or, with notes, "Artists - Title. Rating N. Notes: notes"; the words Rating
// and Notes are those of `words`.
std::string wantlist_item_line(const WantlistItem& item, const Localizer& words);

// One element of an answer's "wants"; never fails, whatever its shape.
WantlistItem wantlist_item_from_json(const Json& want);

// The first page of 100 entries, in the service's order.
Result<std::vector<WantlistItem>> fetch_wantlist(const DiscogsClient& client, std::string_view user,
                                                 const AccessToken& token);
// One page of 100 entries with its pagination; page 1 is the request above.
Result<Paged<WantlistItem>> fetch_wantlist_page(const DiscogsClient& client, std::string_view user,
                                                std::int64_t page, const AccessToken& token);
// Blank notes are not sent; the rating always is. The changes succeed on any successful answer, an empty
// one included.
Result<void> add_to_wantlist(const DiscogsClient& client, std::string_view user, std::int64_t release_id,
                             std::string_view notes, std::int64_t rating, const AccessToken& token);
Result<void> update_wantlist_item(const DiscogsClient& client, std::string_view user, std::int64_t release_id,
                                  std::string_view notes, std::int64_t rating, const AccessToken& token);
Result<void> remove_from_wantlist(const DiscogsClient& client, std::string_view user, std::int64_t release_id,
                                  const AccessToken& token);

}  // namespace cw
