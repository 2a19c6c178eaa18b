#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/client/discogs_client.hpp"
#include "core/client/paging.hpp"
#include "core/json/json_helpers.hpp"
#include "core/localization/localizer.hpp"

namespace cw {

// The owner of a personal access token.
struct Identity {
    std::string username;
    std::string name;
    std::string display_name;  // "username name", trimmed: just the user name when there is no name

    bool operator==(const Identity&) const = default;
};

struct CollectionFolder {
    std::int64_t id = 0;
    std::string name;
    std::int64_t count = 0;

    bool operator==(const CollectionFolder&) const = default;
};

// A custom field definition of a collection.
struct CollectionField {
    std::int64_t id = 0;
    std::string name;
    std::string
        value;  // always empty from the service; the collection page fills in the selected item's value

    bool operator==(const CollectionField&) const = default;
};

// One instance of a release in a collection folder.
struct CollectionItem {
    std::string title;
    std::string artists;
    std::string labels;
    std::string catalog_numbers;
    std::string formats;  // one line per format, joined by CR LF
    std::string resource_url;
    std::int64_t release_id = 0;
    std::int64_t instance_id = 0;
    std::int64_t folder_id = 0;
    std::int64_t rating = 0;
    std::map<std::int64_t, std::string> field_values;  // custom field id to value
    std::map<std::int64_t, std::string> field_names;   // custom field id to field name

    bool operator==(const CollectionItem&) const = default;
};

// "Artists - Title. Labels. Catalog numbers. Rating N. Instance N." with empty parts left in place; the
// words Rating and Instance are those of `words`.
std::string collection_item_line(const CollectionItem& item, const Localizer& words);
// "Name (count)".
std::string folder_label(const CollectionFolder& folder);

// Readers of the service's answers; none fails, whatever the shape.
Identity identity_from_answer(const Json& answer);
CollectionFolder collection_folder_from_json(const Json& folder);
CollectionField collection_field_from_json(const Json& field);
CollectionItem collection_item_from_json(const Json& instance);
// The collection's value as the service sends it (money texts in the user's currency).
struct CollectionValue {
    std::string minimum;
    std::string median;
    std::string maximum;
    bool operator==(const CollectionValue&) const = default;
};
CollectionValue collection_value_from_json(const Json& answer);
// "Minimum: ..\r\nMedian: ..\r\nMaximum: .." in the language of `words`.
std::string collection_value_text(const CollectionValue& value, const Localizer& words);

// The endpoints. `user` goes into the path percent-encoded; failures are request_json's, unchanged.
Result<Identity> fetch_identity(const DiscogsClient& client, const AccessToken& token);
Result<std::vector<CollectionFolder>> fetch_collection_folders(const DiscogsClient& client,
                                                               std::string_view user,
                                                               const AccessToken& token);
Result<std::vector<CollectionField>> fetch_collection_fields(const DiscogsClient& client,
                                                             std::string_view user, const AccessToken& token);
// The first page of 100 instances of a folder, in the service's order.
Result<std::vector<CollectionItem>> fetch_folder_items(const DiscogsClient& client, std::string_view user,
                                                       std::int64_t folder_id, const AccessToken& token);
// One page of 100 instances of a folder with its pagination; page 1 is the request above.
Result<Paged<CollectionItem>> fetch_folder_page(const DiscogsClient& client, std::string_view user,
                                                std::int64_t folder_id, std::int64_t page,
                                                const AccessToken& token);
Result<CollectionValue> fetch_collection_value(const DiscogsClient& client, std::string_view user,
                                               const AccessToken& token);

// The changes succeed on any successful answer, an empty one included.
Result<void> add_to_collection(const DiscogsClient& client, std::string_view user, std::int64_t folder_id,
                               std::int64_t release_id, const AccessToken& token);
// Sets the rating and, when `new_folder_id` is given, moves the instance; `folder_id` is where it is now.
Result<void> update_collection_instance(const DiscogsClient& client, std::string_view user,
                                        std::int64_t folder_id, std::int64_t release_id,
                                        std::int64_t instance_id, std::int64_t rating,
                                        std::optional<std::int64_t> new_folder_id, const AccessToken& token);
// A blank value is not sent at all.
Result<void> set_collection_field_value(const DiscogsClient& client, std::string_view user,
                                        std::int64_t folder_id, std::int64_t release_id,
                                        std::int64_t instance_id, std::int64_t field_id,
                                        std::string_view value, const AccessToken& token);
Result<void> remove_collection_instance(const DiscogsClient& client, std::string_view user,
                                        std::int64_t folder_id, std::int64_t release_id,
                                        std::int64_t instance_id, const AccessToken& token);

}  // namespace cw
