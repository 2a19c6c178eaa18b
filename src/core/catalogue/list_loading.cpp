/*
 * Reads the collection and the wantlist from the service page by page and reconciles those pages
 * with the local copy. page_params and fetch_page build each request and turn its answer into
 * items and pagination. load_all reads every page; refresh reads newest-first pages until it meets
 * an entry the copy holds; find_newest_first and read_entry_again look up one entry again.
 * count_changes compares two versions of a list, and the last two functions word progress and
 * rate-limit waits. The fetching is passed in as callbacks (PageFetcher, InstanceReader,
 * FolderReader), so the loops work on whatever pages they are given.
 */
#include "core/catalogue/list_loading.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace cw::catalogue {
namespace {

// How far an entry's page is looked for before the copy is no longer trusted instead.
constexpr int kMaxEntrySearchPages = 5;

// Every request asks for kLoadPageSize entries; NewestFirst asks the service to order by date
// added, descending, while Service leaves its default order.
QueryParams page_params(std::int64_t page, PageOrder order) {
    QueryParams params{{"per_page", std::to_string(kLoadPageSize)}};
    add_page_param(params, page);
    if (order == PageOrder::NewestFirst) {
        params["sort"] = "added";
        params["sort_order"] = "desc";
    }
    return params;
}

template <class Read>
Result<Paged<CatalogueItem>> fetch_page(const DiscogsClient& client, const std::string& path,
                                        const QueryParams& params, const AccessToken& token,
                                        std::string_view member, Read read) {
    // A failed request's error is returned as it is; otherwise the array under `member` is read
    // item by item with `read`, and the answer's pagination is kept beside it.
    auto answer = client.request_json("GET", path, params, token);
    if (!answer)
        return answer.error();
    return Paged<CatalogueItem>{read_json_array(json_member(*answer, member), read),
                                pagination_from_answer(*answer)};
}

}  // namespace

Result<Paged<CatalogueItem>> fetch_collection_page(const DiscogsClient& client, std::string_view user,
                                                   std::int64_t folder_id, std::int64_t page, PageOrder order,
                                                   const AccessToken& token) {
    // The user name is percent-encoded, as it becomes one path segment.
    const std::string path =
        "users/" + percent_encode(user) + "/collection/folders/" + std::to_string(folder_id) + "/releases";
    return fetch_page(client, path, page_params(page, order), token, "releases",
                      catalogue_item_from_instance);
}

Result<Paged<CatalogueItem>> fetch_wantlist_page_items(const DiscogsClient& client, std::string_view user,
                                                       std::int64_t page, PageOrder order,
                                                       const AccessToken& token) {
    const std::string path = "users/" + percent_encode(user) + "/wants";
    return fetch_page(client, path, page_params(page, order), token, "wants", catalogue_item_from_want);
}

Result<std::vector<CatalogueItem>> load_all(ListKind kind, const PageFetcher& fetch, const PageReport& report,
                                            std::vector<CatalogueItem> already, std::int64_t first_page) {
    std::vector<CatalogueItem> items = std::move(already);
    // Seeded with the entries already held, so a Load all that resumes drops those it meets again
    // when entries have shifted between pages.
    std::unordered_set<std::int64_t> seen;
    for (const CatalogueItem& item : items)
        seen.insert(item_key(kind, item));
    // Starts at first_page, never below 1, when resuming after pages already kept.
    for (std::int64_t page = std::max<std::int64_t>(first_page, 1);; ++page) {
        auto read = fetch(page);
        if (!read)
            return read.error();
        std::vector<CatalogueItem> fresh;
        for (CatalogueItem& item : read->items) {
            // insert's second is false for a key seen before, so only new entries are kept and
            // reported.
            if (seen.insert(item_key(kind, item)).second)
                fresh.push_back(std::move(item));
        }
        // Neither figure may fall below what has been seen: on page 4 of an answer that says 3
        // pages, pages is 4; with 250 entries held and a stated 240, total is 250.
        const std::int64_t pages = read->pagination ? std::max(read->pagination->pages, page) : page;
        const auto so_far = static_cast<std::int64_t>(items.size() + fresh.size());
        const std::int64_t total = read->pagination ? std::max(read->pagination->items, so_far) : so_far;
        // The report is given only this page's new entries, before they join `items`.
        if (report)
            report(page, pages, total, fresh);
        items.insert(items.end(), std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
        if (!has_more_pages(read->pagination))
            break;
    }
    return items;
}

Result<RefreshOutcome> refresh(ListKind kind, const std::vector<CatalogueItem>& known,
                               const PageFetcher& fetch_newest) {
    std::vector<std::int64_t> keys;
    keys.reserve(known.size());
    for (const CatalogueItem& item : known)
        keys.push_back(item_key(kind, item));
    return refresh(kind, keys, fetch_newest);
}

Result<RefreshOutcome> refresh(ListKind kind, const std::vector<std::int64_t>& known_keys,
                               const PageFetcher& fetch_newest) {
    // known_count counts distinct keys, so a repeat in known_keys does not raise it.
    std::unordered_set<std::int64_t> keys(known_keys.begin(), known_keys.end());
    const std::size_t known_count = keys.size();
    RefreshOutcome outcome;
    bool counted = false;
    // Pages come newest first; reading stops at the first entry the copy already holds and takes
    // the rest as held.
    for (std::int64_t page = 1;; ++page) {
        auto read = fetch_newest(page);
        ++outcome.requests;
        if (!read)
            return read.error();
        if (read->pagination) {
            // service_count keeps the count of the last answer that carried pagination.
            outcome.service_count = read->pagination->items;
            counted = true;
        }
        bool reached_copy = false;
        for (CatalogueItem& item : read->items) {
            const std::int64_t key = item_key(kind, item);
            if (keys.contains(key)) {
                reached_copy = true;
                break;
            }
            // Keys are added as they are met, so an entry repeated across pages is taken once.
            keys.insert(key);
            outcome.added.push_back(std::move(item));
        }
        if (reached_copy || !has_more_pages(read->pagination))
            break;
    }
    // True only when the service gave a count and the copy plus the new entries match it: 100
    // known and 3 added against a stated 103 gives true; against 104 it gives false.
    outcome.whole =
        counted && static_cast<std::int64_t>(known_count + outcome.added.size()) == outcome.service_count;
    return outcome;
}

Result<std::vector<CatalogueItem>> fetch_release_instances(const DiscogsClient& client, std::string_view user,
                                                           std::int64_t release_id,
                                                           const AccessToken& token) {
    const std::string path =
        "users/" + percent_encode(user) + "/collection/releases/" + std::to_string(release_id);
    std::vector<CatalogueItem> instances;
    // A release is rarely held more than a few times; the pages are followed all the same.
    for (std::int64_t page = 1;; ++page) {
        auto read = fetch_page(client, path, page_params(page, PageOrder::Service), token, "releases",
                               catalogue_item_from_instance);
        if (!read)
            return read.error();
        instances.insert(instances.end(), std::make_move_iterator(read->items.begin()),
                         std::make_move_iterator(read->items.end()));
        // At most kMaxEntrySearchPages pages are read, even when the service says more remain.
        if (!has_more_pages(read->pagination) || page >= kMaxEntrySearchPages)
            break;
    }
    return instances;
}

Result<std::optional<CatalogueItem>> find_newest_first(ListKind kind, std::int64_t key,
                                                       std::int64_t added_seconds, std::int64_t first_page,
                                                       const PageFetcher& fetch_newest) {
    // The search never returns to a page it has read, so it cannot swing between two pages.
    std::set<std::int64_t> visited;
    std::int64_t page = std::max<std::int64_t>(first_page, 1);
    for (int step = 0; step < kMaxEntrySearchPages; ++step) {
        visited.insert(page);
        auto read = fetch_newest(page);
        if (!read)
            return read.error();
        for (CatalogueItem& item : read->items) {
            if (item_key(kind, item) == key)
                return std::optional<CatalogueItem>(std::move(item));
        }
        const bool can_go_back = page > 1 && !visited.contains(page - 1);
        const bool can_go_on = has_more_pages(read->pagination) && !visited.contains(page + 1);
        if (read->items.empty()) {
            // The list is shorter than the copy says: the entry may stand on an earlier page.
            if (!can_go_back)
                return std::optional<CatalogueItem>();
            --page;
            continue;
        }
        // Entries added at one second may stand on either side of a page's edge.
        if (added_seconds >= read->items.front().added_seconds && can_go_back) {
            // The page runs newest first, so an entry at least as new as its first item lies on an
            // earlier page.
            --page;
        } else if (added_seconds <= read->items.back().added_seconds && can_go_on) {
            // At most as new as the page's last item: it lies on a later page.
            ++page;
        } else {
            // Between the page's newest and oldest times yet not on it, or with no page left to
            // try: the entry is taken as gone.
            return std::optional<CatalogueItem>();
        }
    }
    // Five pages read without settling either way: the entry was neither found nor shown to be
    // absent.
    return Error("the entry was not found within " + std::to_string(kMaxEntrySearchPages) + " pages");
}

Result<std::optional<CatalogueItem>> read_entry_again(ListKind kind, const EntryToRead& entry,
                                                      const std::vector<CatalogueItem>& copy,
                                                      const InstanceReader& instances,
                                                      const PageFetcher& fetch_newest,
                                                      const FolderReader& folders) {
    // A wantlist entry is found by its place: the copy's entries newer than it tell how many
    // precede it newest first, so with 250 newer and a page of 100 the search starts on page 3.
    if (kind == ListKind::Wantlist) {
        const auto newer = std::count_if(copy.begin(), copy.end(), [&](const CatalogueItem& item) {
            return item.added_seconds > entry.added_seconds;
        });
        return find_newest_first(kind, entry.key, entry.added_seconds, newer / kLoadPageSize + 1,
                                 fetch_newest);
    }
    // A collection entry is read through its release's instances and matched by instance_id, which
    // entry.key holds for a collection.
    auto read = instances();
    if (!read)
        return read.error();
    auto found = std::find_if(read->begin(), read->end(),
                              [&](const CatalogueItem& item) { return item.instance_id == entry.key; });
    // Not among the instances: the entry no longer exists, given as none.
    if (found == read->end())
        return std::optional<CatalogueItem>();
    CatalogueItem item = std::move(*found);
    // The answer carries a folder id; its name is borrowed from any entry of the copy in that
    // folder that has a name, so the folder list is fetched only when none has.
    auto named = std::find_if(copy.begin(), copy.end(), [&](const CatalogueItem& held) {
        return held.folder_id == item.folder_id && !held.folder_name.empty();
    });
    if (named != copy.end()) {
        item.folder_name = named->folder_name;
    } else if (folders) {
        auto listed = folders();
        if (!listed)
            return listed.error();
        std::vector<CatalogueItem> one{item};
        assign_folder_names(one, *listed);
        item = std::move(one.front());
    }
    return std::optional<CatalogueItem>(std::move(item));
}

// Counts entries added, removed or changed between two versions of a list, matched by key.
std::size_t count_changes(ListKind kind, const std::vector<CatalogueItem>& before,
                          const std::vector<CatalogueItem>& after) {
    std::unordered_map<std::int64_t, const CatalogueItem*> old;
    old.reserve(before.size());
    for (const CatalogueItem& item : before) {
        old.emplace(item_key(kind, item), &item);
    }
    std::size_t changes = 0;
    for (const CatalogueItem& item : after) {
        auto found = old.find(item_key(kind, item));
        if (found == old.end()) {
            ++changes;
            continue;
        }
        if (!(*found->second == item)) {
            ++changes;
        }
        old.erase(found);
    }
    // `old` then holds only keys missing from `after`, each a removal: before A, B, C and after A
    // changed, B, D give 1 + 1 + 1 = 3.
    return changes + old.size();
}

std::string load_progress_text(ListKind kind, std::int64_t page, std::int64_t pages, const Localizer& words) {
    return words.format(kind == ListKind::Collection ? "StatusLoadingCollectionPageTemplate"
                                                     : "StatusLoadingWantlistPageTemplate",
                        {std::to_string(page), std::to_string(pages)});
}

std::string rate_limit_wait_text(std::int64_t seconds, const Localizer& words) {
    return words.format_count("StatusRateLimitWaitTemplate", seconds, {std::to_string(seconds)});
}

}  // namespace cw::catalogue
