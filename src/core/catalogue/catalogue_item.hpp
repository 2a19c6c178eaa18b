#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/client/collection.hpp"
#include "core/client/wantlist.hpp"
#include "core/json/json_helpers.hpp"

namespace cw::catalogue {

// Which of a user's lists a copy holds.
enum class ListKind { Collection, Wantlist };

// One list of one user: a collection folder (0 is the folder "All") or the wantlist (folder 0).
struct ListKey {
    std::string user = {};
    ListKind kind = ListKind::Collection;
    std::int64_t folder_id = 0;

    bool operator==(const ListKey&) const = default;
};

// A custom collection field's value on one instance.
struct FieldValue {
    std::int64_t id = 0;
    std::string name = {};
    std::string value = {};

    bool operator==(const FieldValue&) const = default;
};

// One entry of a stored list: a collection instance or a wanted release, with what filtering, sorting,
// ownership, export and the list lines need.
struct CatalogueItem {
    std::int64_t release_id = 0;
    std::int64_t master_id = 0;
    std::int64_t instance_id = 0;  // 0 on the wantlist
    std::int64_t folder_id = 0;
    std::string folder_name = {};
    std::string artist = {};
    std::string title = {};
    std::string label = {};
    std::string catalog_number = {};
    std::string format = {};  // one line per format, joined by CR LF
    std::int64_t year = 0;
    std::string notes = {};  // the wantlist's notes; a collection's notes are among its field values
    std::vector<FieldValue> fields = {};
    std::int64_t rating = 0;
    std::string date_added = {};     // as the service sends it, e.g. "2014-07-16T15:03:59-07:00"
    std::int64_t added_seconds = 0;  // date_added as seconds since 1970 (UTC); 0 when unknown
    std::string resource_url = {};   // the release's address; on the wantlist the entry's own

    bool operator==(const CatalogueItem&) const = default;
};

// What tells two entries of one list apart: the instance id in a collection, the release id on a wantlist.
std::int64_t item_key(ListKind kind, const CatalogueItem& item);

// Readers of one element of a collection answer's "releases" and of a wantlist answer's "wants"; neither
// fails, whatever the shape.
CatalogueItem catalogue_item_from_instance(const Json& instance);
CatalogueItem catalogue_item_from_want(const Json& want);

// "YYYY-MM-DDTHH:MM:SS" with "Z" or an offset "+HH:MM" / "-HH:MM" (or none: UTC), as seconds since 1970;
// 0 when the text is not of that form.
std::int64_t seconds_since_epoch(std::string_view date_time);

// Fills each item's folder name from the folder list (items of folders not in it keep theirs).
void assign_folder_names(std::vector<CatalogueItem>& items, const std::vector<CollectionFolder>& folders);

// The records the collection and wantlist pages already show, so a stored copy fills the same list lines.
CollectionItem to_collection_item(const CatalogueItem& item);
WantlistItem to_wantlist_item(const CatalogueItem& item);

}  // namespace cw::catalogue
