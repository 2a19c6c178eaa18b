#include "app/collection_page.hpp"

#include <algorithm>

#include "app/details_page.hpp"
#include "app/page_support.hpp"
#include "app/routing.hpp"
#include "app/search_page.hpp"
#include "core/client/entities.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

constexpr std::string_view CRLF = "\r\n";
// The service files a release into this folder when no other is known.
constexpr std::int64_t UNCATEGORIZED_FOLDER = 1;
// Folder 0 is the service's "All" view: it lists every instance but cannot receive one.
constexpr std::int64_t ALL_FOLDER = 0;

std::string collection_user(App& app) {
    return text::trim(app.ui.text(C::collection_user_input));
}

// The item's own name for a field, or "Field <id>".
std::string item_field_name(const CollectionItem& item, std::int64_t id) {
    if (auto name = item.field_names.find(id); name != item.field_names.end()) {
        return name->second;
    }
    return "Field " + std::to_string(id);
}

// The fields offered for the item: the collection's definitions when it has any, otherwise the fields the
// item itself carries; each with the item's value.
std::vector<CollectionField> item_fields(const std::vector<CollectionField>& definitions,
                                         const CollectionItem& item) {
    std::vector<CollectionField> fields;
    if (!definitions.empty()) {
        fields = definitions;
    } else {
        for (const auto& [id, value] : item.field_values) {
            fields.push_back(CollectionField{id, item_field_name(item, id), value});
        }
    }
    for (CollectionField& field : fields) {
        auto value = item.field_values.find(field.id);
        field.value = value != item.field_values.end() ? value->second : std::string();
        if (text::is_blank(field.name)) {
            field.name = item_field_name(item, field.id);
        }
    }
    return fields;
}

std::string editor_text(const CollectionItem& item, const Localizer& words) {
    const std::string field_label = words.text("CollectionFieldLabel");
    std::vector<std::string> sections{collection_item_line(item, words),
                                      words.text("RatingLabel") + ": " + std::to_string(item.rating)};
    if (!text::is_blank(item.formats)) {
        sections.push_back(item.formats);
    }
    if (!text::is_blank(item.resource_url)) {
        sections.push_back(item.resource_url);
    }
    if (!item.field_values.empty()) {
        std::vector<std::string> lines;
        for (const auto& [id, value] : item.field_values) {
            lines.push_back(item_field_name(item, id) + ": " + value);
        }
        std::sort(lines.begin(), lines.end());
        sections.push_back(field_label + ":" + std::string(CRLF) + join_texts(lines, CRLF));
    }
    return join_texts(sections, SECTION_BREAK);
}

std::vector<std::string> folder_labels(const std::vector<CollectionFolder>& folders) {
    std::vector<std::string> labels;
    labels.reserve(folders.size());
    for (const CollectionFolder& folder : folders) {
        labels.push_back(folder_label(folder));
    }
    return labels;
}

std::optional<std::size_t> folder_index(const std::vector<CollectionFolder>& folders, std::int64_t id) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (folders[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> first_entry(std::size_t count) {
    return count > 0 ? std::optional<std::size_t>(0) : std::nullopt;
}

std::int64_t instance_of(const CollectionItem& item) {
    return item.instance_id;
}

// Fills the item list from the state, selects the line for `place` and says how many were loaded.
void show_loaded_items(App& app, const std::optional<ListPlace>& place) {
    std::vector<std::string> lines;
    std::optional<std::size_t> selection;
    std::optional<Pagination> pagination;
    if (auto state = app.state.read()) {
        pagination = state->paging.collection;
        lines.reserve(state->collection_items.size());
        for (const CollectionItem& item : state->collection_items) {
            lines.push_back(collection_item_line(item, state->localizer));
        }
        selection = line_to_select(state->collection_items, place, instance_of);
    }
    const std::size_t count = lines.size();
    app.ui.set_items(C::collection_items_list, lines);
    app.ui.set_selection(C::collection_items_list, selection);
    show_collection_item(app);
    set_status(app, loaded_status(app, count, pagination, "StatusCollectionLoadedTemplate",
                                  "StatusCollectionMoreTemplate"));
}

// Loads the folders and the items of the chosen one, keeping the user's place when one is given. Nothing
// is taken over until the items have arrived: a failure leaves the folders, the move targets and the items
// as they were, so the move targets always name the folders a change is sent for.
void reload_collection(App& app, const std::optional<ListPlace>& place) {
    const std::string user = collection_user(app);
    if (text::is_blank(user)) {
        set_status(app, ui_text(app, "CollectionUserMissingMessage"));
        return;
    }
    set_status(app, ui_text(app, "StatusLoading"));
    std::optional<std::int64_t> remembered_folder;
    if (auto folder = selected_entry(app, C::folder_combo, &AppState::collection_folders)) {
        remembered_folder = folder->id;
    }

    const auto token = stored_token(app);
    auto folders =
        call_service(app, [&](const DiscogsClient& c) { return fetch_collection_folders(c, user, token); });
    auto fields =
        call_service(app, [&](const DiscogsClient& c) { return fetch_collection_fields(c, user, token); });
    auto value =
        call_service(app, [&](const DiscogsClient& c) { return fetch_collection_value(c, user, token); });
    if (!folders) {
        show_error(app, folders.error());
        return;
    }

    const std::vector<std::string> labels = folder_labels(*folders);
    std::optional<std::size_t> folder_selection = first_entry(folders->size());
    if (remembered_folder) {
        if (auto index = folder_index(*folders, *remembered_folder)) {
            folder_selection = index;
        }
    }
    std::optional<Pagination> shown;
    if (auto state = app.state.read()) {
        shown = state->paging.collection;
    }
    Paged<CollectionItem> items;
    std::int64_t folder_id = 0;
    if (folder_selection) {
        folder_id = (*folders)[*folder_selection].id;
        auto fetched = call_service(app, [&](const DiscogsClient& c) {
            return fetch_first_pages<CollectionItem>(
                pages_to_reload(place.has_value(), shown),
                [&](std::int64_t page) { return fetch_folder_page(c, user, folder_id, page, token); });
        });
        if (!fetched) {
            show_error(app, fetched.error());
            return;
        }
        items = std::move(fetched.value());
    }

    if (auto state = app.state.write()) {
        state->collection_folders = std::move(folders.value());
        state->collection_fields = fields ? std::move(fields.value()) : std::vector<CollectionField>{};
        state->collection_items = std::move(items.items);
        state->paging.collection = items.pagination;
        state->paging.collection_user = user;
        state->paging.collection_folder = folder_id;
        state->collection_owner = user;
        state->settings_store.settings().collection_browse_user = user;
        // The collection is shown even when the browse user cannot be remembered.
        (void)state->settings_store.save();
    }

    app.filling_folders = true;
    app.ui.set_items(C::folder_combo, labels);
    app.ui.set_selection(C::folder_combo, folder_selection);
    app.filling_folders = false;
    app.ui.set_text(C::collection_stats_box, value ? value.value() : std::string());
    show_loaded_items(app, place);
}

const EditableList<CollectionItem> COLLECTION{
    .list = C::collection_items_list,
    .entries = &AppState::collection_items,
    .is_own = is_own_collection,
    .id_of = instance_of,
    .reload = reload_collection,
};

}  // namespace

bool is_own_collection(App& app) {
    const std::string signed_in = signed_in_user(app);
    return !text::is_blank(signed_in) && text::ascii_iequals(signed_in, collection_user(app));
}

void refresh_collection(App& app) {
    reload_collection(app, std::nullopt);
}

void load_collection_folder(App& app, const std::string& user_name, std::int64_t folder_id) {
    const auto token = stored_token(app);
    auto items = call_service(
        app, [&](const DiscogsClient& c) { return fetch_folder_page(c, user_name, folder_id, 1, token); });
    if (!items) {
        show_error(app, items.error());
        return;
    }
    if (auto state = app.state.write()) {
        state->collection_items = std::move(items->items);
        state->paging.collection = items->pagination;
        state->paging.collection_user = user_name;
        state->paging.collection_folder = folder_id;
    }
    show_loaded_items(app, std::nullopt);
}

void load_more_collection(App& app) {
    load_next_page(app, PagedList<CollectionItem>{
                            .list = C::collection_items_list,
                            .entries = &AppState::collection_items,
                            .pagination = &ListPaging::collection,
                            .fetch =
                                [](const DiscogsClient& c, const ListPaging& paging, std::int64_t page,
                                   const AccessToken& token) {
                                    return fetch_folder_page(c, paging.collection_user,
                                                             paging.collection_folder, page, token);
                                },
                            .line_of = collection_item_line,
                            .loaded_key = "StatusCollectionLoadedTemplate",
                            .more_key = "StatusCollectionMoreTemplate",
                        });
}

void on_folder_combo_changed(App& app) {
    if (app.filling_folders) {
        return;
    }
    const std::string user = collection_user(app);
    if (text::is_blank(user)) {
        return;
    }
    if (auto folder = selected_entry(app, C::folder_combo, &AppState::collection_folders)) {
        load_collection_folder(app, user, folder->id);
    }
}

void show_collection_item(App& app) {
    std::vector<CollectionFolder> folders;
    std::vector<CollectionField> definitions;
    if (auto state = app.state.read()) {
        folders = state->collection_folders;
        definitions = state->collection_fields;
    }
    app.ui.set_items(C::move_to_folder_combo, folder_labels(folders));

    const auto item = selected_entry(app, C::collection_items_list, &AppState::collection_items);
    if (!item) {
        if (auto state = app.state.write()) {
            state->selected_item_fields.clear();
        }
        app.ui.set_text(C::collection_editor_box, "");
        app.ui.set_items(C::collection_field_combo, {});
        app.ui.set_text(C::field_value_box, "");
        app.ui.set_selection(C::collection_rating_combo, 0);
        app.ui.set_selection(C::move_to_folder_combo, first_entry(folders.size()));
        return;
    }

    std::vector<CollectionField> fields = item_fields(definitions, *item);
    app.ui.set_text(C::collection_editor_box, editor_text(*item, ui_words(app)));
    app.ui.set_selection(C::collection_rating_combo, rating_entry(item->rating));
    const auto own_folder = folder_index(folders, item->folder_id);
    app.ui.set_selection(C::move_to_folder_combo, own_folder ? own_folder : first_entry(folders.size()));

    std::vector<std::string> names;
    names.reserve(fields.size());
    for (const CollectionField& field : fields) {
        names.push_back(field.name);
    }
    const bool has_fields = !fields.empty();
    if (auto state = app.state.write()) {
        state->selected_item_fields = std::move(fields);
    }
    app.ui.set_items(C::collection_field_combo, names);
    if (has_fields) {
        app.ui.set_selection(C::collection_field_combo, 0);
        show_collection_field_value(app);
    } else {
        app.ui.set_selection(C::collection_field_combo, std::nullopt);
        app.ui.set_text(C::field_value_box, "");
    }
}

void show_collection_texts(App& app) {
    const auto item = selected_entry(app, C::collection_items_list, &AppState::collection_items);
    app.ui.set_text(C::collection_editor_box, item ? editor_text(*item, ui_words(app)) : std::string());
}

void show_collection_field_value(App& app) {
    const auto field = selected_entry(app, C::collection_field_combo, &AppState::selected_item_fields);
    app.ui.set_text(C::field_value_box, field ? field->value : std::string());
}

void save_collection_field(App& app) {
    change_selected_entry(
        app, COLLECTION, "StatusSaved",
        [](App& app, const CollectionItem& item, const std::string& user,
           const AccessToken& token) -> std::optional<Result<void>> {
            const auto field =
                selected_entry(app, C::collection_field_combo, &AppState::selected_item_fields);
            if (!field) {
                return std::nullopt;
            }
            const std::string value = app.ui.text(C::field_value_box);
            return call_service(app, [&](const DiscogsClient& c) {
                return set_collection_field_value(c, user, item.folder_id, item.release_id, item.instance_id,
                                                  field->id, value, token);
            });
        });
}

void save_collection_rating(App& app) {
    change_selected_entry(
        app, COLLECTION, "StatusSaved",
        [](App& app, const CollectionItem& item, const std::string& user,
           const AccessToken& token) -> std::optional<Result<void>> {
            const std::int64_t rating = chosen_rating(app, C::collection_rating_combo);
            // The move targets mirror the folder list, so this is the folder the user heard.
            std::optional<std::int64_t> new_folder;
            if (auto folder = selected_entry(app, C::move_to_folder_combo, &AppState::collection_folders)) {
                new_folder = folder->id;
            }
            return call_service(app, [&](const DiscogsClient& c) {
                return update_collection_instance(c, user, item.folder_id, item.release_id, item.instance_id,
                                                  rating, new_folder, token);
            });
        });
}

void remove_collection_item(App& app) {
    change_selected_entry(app, COLLECTION, "StatusRemoved",
                          [](App& app, const CollectionItem& item, const std::string& user,
                             const AccessToken& token) -> std::optional<Result<void>> {
                              return call_service(app, [&](const DiscogsClient& c) {
                                  return remove_collection_instance(c, user, item.folder_id, item.release_id,
                                                                    item.instance_id, token);
                              });
                          });
}

void open_collection_item(App& app) {
    const auto item = selected_entry(app, C::collection_items_list, &AppState::collection_items);
    if (!item) {
        return;
    }
    SearchResult release;
    release.type_label = "Release";
    release.title = item->title;
    release.id = item->release_id;
    const auto token = stored_token(app);
    const Localizer words = ui_words(app);
    auto entity = call_service(
        app, [&](const DiscogsClient& c) { return open_search_result(c, release, token, words); });
    if (!entity) {
        show_error(app, entity.error());
        return;
    }
    show_details(app, std::move(entity.value()));
    present_details(app);
    announce_details_loaded(app);
}

void add_release_to_collection(App& app) {
    const auto release_id = selected_release_id(app);
    if (!release_id) {
        set_status(app, ui_text(app, "NoReleaseSelectedMessage"));
        return;
    }
    const std::string user = signed_in_user(app);
    if (text::is_blank(user)) {
        set_status(app, ui_text(app, "NotSignedIn"));
        return;
    }
    // In the user's own collection: the chosen folder, unless it is the "All" view, which cannot receive a
    // release; otherwise the first real folder. The folders of another user's collection mean nothing in
    // the signed-in user's: then, as without folders, the uncategorized one.
    std::int64_t folder_id = UNCATEGORIZED_FOLDER;
    std::vector<CollectionFolder> folders;
    if (auto state = app.state.read(); state && text::ascii_iequals(state->collection_owner, user)) {
        folders = state->collection_folders;
    }
    if (auto chosen = valid_selection(app, C::folder_combo, folders.size());
        chosen && folders[*chosen].id != ALL_FOLDER) {
        folder_id = folders[*chosen].id;
    } else {
        auto real = std::find_if(folders.begin(), folders.end(),
                                 [](const CollectionFolder& folder) { return folder.id != ALL_FOLDER; });
        if (real != folders.end()) {
            folder_id = real->id;
        }
    }
    const auto token = stored_token(app);
    const auto added = call_service(app, [&](const DiscogsClient& c) {
        return add_to_collection(c, user, folder_id, *release_id, token);
    });
    if (!added) {
        show_error(app, added.error());
        return;
    }
    app.ui.set_text(C::collection_user_input, user);
    set_status(app, ui_text(app, "StatusSaved"));
    refresh_collection(app);
}

}  // namespace cw
