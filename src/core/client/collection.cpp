/*
 * Builds the service's collection endpoint paths, sends requests through DiscogsClient, and reads
 * the JSON answers into the collection structs and their one-line texts. Paths nest: the
 * collection path, then a folder's releases, then one instance, so every user endpoint starts from
 * the percent-encoded user name. Reads go through request_json and a reader for each answer shape.
 * Changes go through request_change and give back only success or the client's error.
 */
#include "core/client/collection.hpp"

#include "core/details/entity_details.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

// Every user path starts here, so the user name is percent-encoded in one place for all endpoints.
std::string collection_path(std::string_view user) {
    return "users/" + percent_encode(user) + "/collection";
}

std::string releases_path(std::string_view user, std::int64_t folder_id) {
    return collection_path(user) + "/folders/" + std::to_string(folder_id) + "/releases";
}

std::string instance_path(std::string_view user, std::int64_t folder_id, std::int64_t release_id,
                          std::int64_t instance_id) {
    // An instance path needs the folder the instance is in now, as well as its release id and
    // instance id.
    return releases_path(user, folder_id) + "/" + std::to_string(release_id) + "/instances/" +
           std::to_string(instance_id);
}

// Shared by the list endpoints. A failed request returns the client's error unchanged; otherwise
// the array under member `name` is read, with `read` applied to each element.
template <class T>
Result<std::vector<T>> fetch_list(const DiscogsClient& client, const std::string& path,
                                  const QueryParams& query, const AccessToken& token, std::string_view name,
                                  T (*read)(const Json&)) {
    auto answer = client.request_json("GET", path, query, token);
    if (!answer)
        return answer.error();
    return read_json_array(json_member(*answer, name), read);
}

void read_field_notes(JsonRef notes, CollectionItem& item) {
    // A missing notes member, or one that is not an array, leaves both field maps empty.
    if (notes == nullptr || !notes->is_array())
        return;
    for (const Json& note : *notes) {
        // The field id comes from field_id, else from id, and a note with neither nonzero is
        // dropped. A later note with the same id overwrites the earlier value and name.
        std::int64_t id = json_integer(json_member(note, "field_id"));
        if (id == 0)
            id = json_integer(json_member(note, "id"));
        if (id == 0)
            continue;
        item.field_values[id] = json_text(json_member(note, "value"));
        // The name member is used only when field_name is blank, and the name may still end up
        // empty.
        std::string name = json_text(json_member(note, "field_name"));
        if (text::is_blank(name))
            name = json_text(json_member(note, "name"));
        // Without a name the window says "Field <id>" in the user's language.
        item.field_names[id] = std::move(name);
    }
}

}  // namespace

std::string collection_item_line(const CollectionItem& item, const Localizer& words) {
    // Parts are joined as they are, so an empty title still keeps its separators, and rating and
    // instance print as plain numbers, 0 included.
    return item.artists + " - " + item.title + ". " + item.labels + ". " + item.catalog_numbers + ". " +
           words.text("RatingLabel") + " " + std::to_string(item.rating) + ". " +
           words.text("InstanceLabel") + " " + std::to_string(item.instance_id) + ".";
}

std::string folder_label(const CollectionFolder& folder) {
    return folder.name + " (" + std::to_string(folder.count) + ")";
}

Identity identity_from_answer(const Json& answer) {
    Identity identity;
    identity.username = json_text(json_member(answer, "username"));
    identity.name = json_text(json_member(answer, "name"));
    identity.display_name = text::trim(identity.username + " " + identity.name);
    return identity;
}

CollectionFolder collection_folder_from_json(const Json& folder) {
    return {json_integer(json_member(folder, "id")), json_text(json_member(folder, "name")),
            json_integer(json_member(folder, "count"))};
}

CollectionField collection_field_from_json(const Json& field) {
    return {json_integer(json_member(field, "id")), json_text(json_member(field, "name")), {}};
}

CollectionItem collection_item_from_json(const Json& instance) {
    CollectionItem item;
    // Release data sits under basic_information, while the instance's own id, folder and rating
    // are top-level members of the answer.
    JsonRef basic = json_member(instance, "basic_information");
    item.title = json_text(json_member(basic, "title"));
    item.artists = join_distinct_field(json_member(basic, "artists"), "name");
    item.labels = join_distinct_field(json_member(basic, "labels"), "name");
    // Labels and catalog numbers come from the same labels array, read once by name and once by
    // catno.
    item.catalog_numbers = join_distinct_field(json_member(basic, "labels"), "catno");
    item.formats = list_section(json_member(basic, "formats"), format_line);
    item.resource_url = json_text(json_member(basic, "resource_url"));
    // release_id is the release's id from basic_information. instance_id marks this one copy, so
    // two copies of a release share the release id but not the instance id.
    item.release_id = json_integer(json_member(basic, "id"));
    item.instance_id = json_integer(json_member(instance, "instance_id"));
    item.folder_id = json_integer(json_member(instance, "folder_id"));
    item.rating = json_integer(json_member(instance, "rating"));
    read_field_notes(json_member(instance, "notes"), item);
    return item;
}

CollectionValue collection_value_from_json(const Json& answer) {
    // The money values stay as the service's texts; no number is parsed.
    return {.minimum = json_text(json_member(answer, "minimum")),
            .median = json_text(json_member(answer, "median")),
            .maximum = json_text(json_member(answer, "maximum"))};
}

std::string collection_value_text(const CollectionValue& value, const Localizer& words) {
    return words.format("CollectionValueTemplate", {value.minimum, value.median, value.maximum});
}

Result<Identity> fetch_identity(const DiscogsClient& client, const AccessToken& token) {
    // Identity needs only the token, so no user goes into the path.
    auto answer = client.request_json("GET", "oauth/identity", {}, token);
    if (!answer)
        return answer.error();
    return identity_from_answer(*answer);
}

Result<std::vector<CollectionFolder>> fetch_collection_folders(const DiscogsClient& client,
                                                               std::string_view user,
                                                               const AccessToken& token) {
    return fetch_list(client, collection_path(user) + "/folders", {}, token, "folders",
                      collection_folder_from_json);
}

Result<std::vector<CollectionField>> fetch_collection_fields(const DiscogsClient& client,
                                                             std::string_view user,
                                                             const AccessToken& token) {
    return fetch_list(client, collection_path(user) + "/fields", {}, token, "fields",
                      collection_field_from_json);
}

Result<std::vector<CollectionItem>> fetch_folder_items(const DiscogsClient& client, std::string_view user,
                                                       std::int64_t folder_id, const AccessToken& token) {
    // Only page 1 is read, and its pagination is dropped; the items are moved out of the page
    // result.
    auto first = fetch_folder_page(client, user, folder_id, 1, token);
    if (!first)
        return first.error();
    return std::move(first->items);
}

Result<Paged<CollectionItem>> fetch_folder_page(const DiscogsClient& client, std::string_view user,
                                                std::int64_t folder_id, std::int64_t page,
                                                const AccessToken& token) {
    // The page size is fixed at 100 entries per request, and add_page_param adds the page number.
    QueryParams params{{"per_page", "100"}};
    add_page_param(params, page);
    auto answer = client.request_json("GET", releases_path(user, folder_id), params, token);
    if (!answer)
        return answer.error();
    // Items and pagination both come from the one answer, the items from its releases array.
    return Paged<CollectionItem>{read_json_array(json_member(*answer, "releases"), collection_item_from_json),
                                 pagination_from_answer(*answer)};
}

Result<CollectionValue> fetch_collection_value(const DiscogsClient& client, std::string_view user,
                                               const AccessToken& token) {
    auto answer = client.request_json("GET", collection_path(user) + "/value", {}, token);
    if (!answer)
        return answer.error();
    return collection_value_from_json(*answer);
}

Result<void> add_to_collection(const DiscogsClient& client, std::string_view user, std::int64_t folder_id,
                               std::int64_t release_id, const AccessToken& token) {
    // The folder and release travel in the path, and the request carries no query.
    return client.request_change("POST", releases_path(user, folder_id) + "/" + std::to_string(release_id),
                                 {}, token);
}

Result<void> update_collection_instance(const DiscogsClient& client, std::string_view user,
                                        std::int64_t folder_id, std::int64_t release_id,
                                        std::int64_t instance_id, std::int64_t rating,
                                        std::optional<std::int64_t> new_folder_id, const AccessToken& token) {
    // The rating is always sent, so a caller that only moves an instance must pass its current
    // rating to keep it. For example, rating 4 with new folder 3 sends rating=4 and folder_id=3 to
    // the path of the old folder.
    QueryParams query{{"rating", std::to_string(rating)}};
    if (new_folder_id)
        query["folder_id"] = std::to_string(*new_folder_id);
    return client.request_change("POST", instance_path(user, folder_id, release_id, instance_id), query,
                                 token);
}

Result<void> set_collection_field_value(const DiscogsClient& client, std::string_view user,
                                        std::int64_t folder_id, std::int64_t release_id,
                                        std::int64_t instance_id, std::int64_t field_id,
                                        std::string_view value, const AccessToken& token) {
    // The value is sent as the value query parameter on the instance's field path.
    return client.request_change(
        "POST",
        instance_path(user, folder_id, release_id, instance_id) + "/fields/" + std::to_string(field_id),
        {{"value", std::string(value)}}, token);
}

Result<void> remove_collection_instance(const DiscogsClient& client, std::string_view user,
                                        std::int64_t folder_id, std::int64_t release_id,
                                        std::int64_t instance_id, const AccessToken& token) {
    // The DELETE goes to one instance's path, so it names a single copy, and the folder given must
    // be the one the instance is in.
    return client.request_change("DELETE", instance_path(user, folder_id, release_id, instance_id), {},
                                 token);
}

}  // namespace cw
