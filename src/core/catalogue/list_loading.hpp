#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/catalogue/catalogue_item.hpp"
#include "core/client/discogs_client.hpp"
#include "core/client/paging.hpp"
#include "core/localization/localizer.hpp"

namespace cw::catalogue {

// Pages of a whole list are read 100 entries at a time, the most the service gives.
inline constexpr std::int64_t kLoadPageSize = 100;

// In which order the service is asked to list the entries.
enum class PageOrder {
    Service,      // the service's own order, as the pages show a list
    NewestFirst,  // by date added, newest first, for a refresh
};

// One page of a collection folder or of a wantlist as entries of the copy. Failures are request_json's.
Result<Paged<CatalogueItem>> fetch_collection_page(const DiscogsClient& client, std::string_view user,
                                                   std::int64_t folder_id, std::int64_t page, PageOrder order,
                                                   const AccessToken& token);
Result<Paged<CatalogueItem>> fetch_wantlist_page_items(const DiscogsClient& client, std::string_view user,
                                                       std::int64_t page, PageOrder order,
                                                       const AccessToken& token);

// Reads page `page` (from 1) of the list being loaded.
using PageFetcher = std::function<Result<Paged<CatalogueItem>>(std::int64_t page)>;
// Told after each page: its number, the number of pages, the entries the service says the list holds and the
// page's entries (those not read before).
using PageReport = std::function<void(std::int64_t page, std::int64_t pages, std::int64_t total,
                                      const std::vector<CatalogueItem>& items)>;

// Load all: reads every page from `first_page` to the last and returns `already` (the entries of the pages
// before it) followed by what was read. An entry added elsewhere meanwhile moves the later pages by one,
// so an entry that comes again is kept once. A failed page (a cancel included) fails the whole load.
Result<std::vector<CatalogueItem>> load_all(ListKind kind, const PageFetcher& fetch, const PageReport& report,
                                            std::vector<CatalogueItem> already = {},
                                            std::int64_t first_page = 1);

struct RefreshOutcome {
    std::vector<CatalogueItem> added = {};  // entries new since the copy was made, newest first
    std::int64_t requests = 0;
    std::int64_t service_count = 0;  // the entries the service says the list holds
    // The copy and the new entries make up the whole list; false when entries went elsewhere (removed on the
    // service's web site, say) or the service's count is unknown: then only a Load all makes the copy right.
    bool whole = false;
};

// Incremental refresh of a stored list: reads `fetch_newest` (newest first) from page 1 until the first
// entry the copy holds.
Result<RefreshOutcome> refresh(ListKind kind, const std::vector<CatalogueItem>& known,
                               const PageFetcher& fetch_newest);
// The same from the keys of the copy's entries alone (CatalogueStore::read_keys), which is all it needs.
Result<RefreshOutcome> refresh(ListKind kind, const std::vector<std::int64_t>& known_keys,
                               const PageFetcher& fetch_newest);

// The instances of `release_id` in `user`'s collection, whatever their folder. Failures are request_json's.
Result<std::vector<CatalogueItem>> fetch_release_instances(const DiscogsClient& client, std::string_view user,
                                                           std::int64_t release_id, const AccessToken& token);

// Finds the entry `key` in a list read newest first: from page `first_page` (where the copy's order puts it)
// towards the page whose dates of addition surround `added_seconds`. None when that page does not hold it:
// the entry is gone. A search that needs more than a few pages fails, so that the copy is not trusted.
Result<std::optional<CatalogueItem>> find_newest_first(ListKind kind, std::int64_t key,
                                                       std::int64_t added_seconds, std::int64_t first_page,
                                                       const PageFetcher& fetch_newest);

// The entry `key` (instance id or release id, with its release and date of addition) as the service holds it
// now, none when the service no longer has it: a collection instance read with the instances of its release
// (its folder named from the folders of `copy`, else from `folders` when given), a wantlist entry found from
// the page where `copy`, the stored entries, put it.
struct EntryToRead {
    std::int64_t key = 0;
    std::int64_t release_id = 0;
    std::int64_t added_seconds = 0;
};
using InstanceReader = std::function<Result<std::vector<CatalogueItem>>()>;
using FolderReader = std::function<Result<std::vector<CollectionFolder>>()>;
Result<std::optional<CatalogueItem>> read_entry_again(ListKind kind, const EntryToRead& entry,
                                                      const std::vector<CatalogueItem>& copy,
                                                      const InstanceReader& instances,
                                                      const PageFetcher& fetch_newest,
                                                      const FolderReader& folders);

// How many entries differ between the copy `before` and the list as read now (`after`): changed, added or
// gone, matched by item_key; a move within the list alone is no change.
std::size_t count_changes(ListKind kind, const std::vector<CatalogueItem>& before,
                          const std::vector<CatalogueItem>& after);

// "Loading collection: page 12 of 40" (or wantlist) in the language of `words`.
std::string load_progress_text(ListKind kind, std::int64_t page, std::int64_t pages, const Localizer& words);
// "Discogs asks to wait; going on in 30 seconds" in the language of `words`.
std::string rate_limit_wait_text(std::int64_t seconds, const Localizer& words);

}  // namespace cw::catalogue
