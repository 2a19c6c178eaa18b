/*
 * Runs the collection page: it reads a user's folders, field definitions, value and one folder's
 * items on the worker, shows them, and sends edits of the selected entry. kList describes the
 * collection to the shared own-list code, which calls back here through read_page, show_entry,
 * reword_entry, reload_collection, exported_entry and name_folders. A reload reads everything
 * first and changes page state only once the whole read succeeded. Folder drop-down changes are
 * debounced by a counter kept in App, and the tables at the end wire buttons, keys and menu items
 * to the handlers.
 */
#include "app/collection_page.hpp"

#include <algorithm>

#include "app/activity.hpp"
#include "app/list_export.hpp"
#include "app/list_view.hpp"
#include "app/own_list_actions.hpp"
#include "app/page.hpp"
#include "app/rating.hpp"
#include "app/reload.hpp"
#include "app/request_context.hpp"
#include "app/selection.hpp"
#include "app/status.hpp"
#include "app/text_box.hpp"
#include "app/whole_list.hpp"
#include "core/catalogue/list_loading.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

// How long a folder choice must stand before its items load.
constexpr std::chrono::milliseconds kFolderChoicePause{500};

// The service files a release into this folder when no other is known.
constexpr std::int64_t kUncategorizedFolder = 1;
// Folder 0 is the service's "All" view: it lists every instance but cannot receive one.
constexpr std::int64_t kAllFolder = 0;

// The item's own name for a field, or "Field <id>" in the user's language.
std::string item_field_name(const CollectionItem& item, std::int64_t id, const Localizer& words) {
    // The item's own name is used only when it exists and is not blank. For example, id 3 with no
    // name becomes "Field 3" through FieldFallbackTemplate.
    if (auto name = item.field_names.find(id);
        name != item.field_names.end() && !text::is_blank(name->second)) {
        return name->second;
    }
    return words.format("FieldFallbackTemplate", {std::to_string(id)});
}

// The fields offered for the item: the collection's definitions when it has any, otherwise the fields the
// item itself carries; each with the item's value.
std::vector<CollectionField> item_fields(const std::vector<CollectionField>& definitions,
                                         const CollectionItem& item, const Localizer& words) {
    std::vector<CollectionField> fields;
    // Definitions win whenever there are any, so a field defined for the collection but unset on
    // this item still shows, with an empty value.
    if (!definitions.empty()) {
        fields = definitions;
    } else {
        // Without definitions, the item's values give the fields, in the map's order of ids.
        for (const auto& [id, value] : item.field_values) {
            fields.push_back(CollectionField{id, item_field_name(item, id, words), value});
        }
    }
    for (CollectionField& field : fields) {
        auto value = item.field_values.find(field.id);
        // Every field takes the item's value or empty text, replacing whatever value the copied
        // definition carried.
        field.value = value != item.field_values.end() ? value->second : std::string();
        // A definition with a blank name falls back to the item's name for the field, then to
        // "Field <id>".
        if (text::is_blank(field.name)) {
            field.name = item_field_name(item, field.id, words);
        }
    }
    return fields;
}

// Sections in order: the item's line, its rating, then formats and resource URL only when they are
// not blank, then the field lines. They are joined with kSectionBreak.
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
            lines.push_back(item_field_name(item, id, words) + ": " + value);
        }
        // Sorted as whole "name: value" lines, so the order is by field name and then by value.
        std::sort(lines.begin(), lines.end());
        sections.push_back(field_label + ":" + std::string(kLineBreak) + join_texts(lines, kLineBreak));
    }
    return join_texts(sections, kSectionBreak);
}

std::vector<std::string> folder_labels(const std::vector<CollectionFolder>& folders) {
    std::vector<std::string> labels;
    labels.reserve(folders.size());
    for (const CollectionFolder& folder : folders) {
        labels.push_back(folder_label(folder));
    }
    return labels;
}

// Linear search; on duplicate ids the first match wins, and an id that is not listed gives none.
std::optional<std::size_t> folder_index(const std::vector<CollectionFolder>& folders, std::int64_t id) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (folders[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

// Index 0 for a non-empty list, none for an empty one, so a control without entries gets no
// selection.
std::optional<std::size_t> first_entry(std::size_t count) {
    return count > 0 ? std::optional<std::size_t>(0) : std::nullopt;
}

// Declared ahead because kList below names these callbacks before their definitions.
void reload_collection(App& app, const std::string& user, const std::optional<ListPlace>& place,
                       std::optional<ChangeKind> change);
void show_entry(App& app);
void reword_entry(App& app);

std::string entry_line(const catalogue::CatalogueItem& entry, const Localizer& words) {
    return collection_item_line(catalogue::to_collection_item(entry), words);
}

// The list kind in `key` is not read; the page comes from the key's user and folder id.
Result<Paged<catalogue::CatalogueItem>> read_page(const DiscogsClient& client, const catalogue::ListKey& key,
                                                  std::int64_t page, catalogue::PageOrder order,
                                                  const AccessToken& token) {
    return catalogue::fetch_collection_page(client, key.user, key.folder_id, page, order, token);
}

// An entry as export writes it: the entry itself, with the name of its folder when it came without one (a
// page of a folder names none).
catalogue::CatalogueItem exported_entry(const AppState& state, const catalogue::CatalogueItem& entry) {
    catalogue::CatalogueItem exported = entry;
    // Every folder is scanned, so with repeated ids the last one's name is kept. With no matching
    // folder the name stays empty.
    if (exported.folder_name.empty()) {
        for (const CollectionFolder& folder : state.collection.folders) {
            if (folder.id == exported.folder_id) {
                exported.folder_name = folder.name;
            }
        }
    }
    return exported;
}

// A whole collection read before any folder was shown reads the folders' names too, so the copy never holds a
// blank folder name.
WholeListFinish name_folders(App& app) {
    // Known folders are taken only once a collection owner is set; otherwise the list stays empty
    // and the returned job reads the folders itself.
    std::vector<CollectionFolder> known;
    if (auto state = app.state.read(); state && !text::is_blank(state->collection.list.owner)) {
        known = state->collection.folders;
    }
    return [known](const DiscogsClient& client, const AccessToken& token, const std::string& owner,
                   std::vector<catalogue::CatalogueItem>& entries) -> Result<void> {
        std::vector<CollectionFolder> folders = known;
        // With no known folders the owner's folders are read. A failed read returns its error and
        // assigns no names.
        if (folders.empty()) {
            auto read = fetch_collection_folders(client, owner, token);
            if (!read) {
                return read.error();
            }
            folders = std::move(read.value());
        }
        catalogue::assign_folder_names(entries, folders);
        return success();
    };
}

// The collection's description for the shared own-list code: its controls and menu items, the
// catalogue keys of its texts, where its sort and browse user are saved, and the callbacks above.
constexpr OwnList kList{
    .kind = catalogue::ListKind::Collection,
    .list = C::collection_items_list,
    .filter = C::collection_filter_input,
    .user_input = C::collection_user_input,
    .refresh_button = C::refresh_collection_button,
    .open_button = C::collection_open_details_button,
    .menu = {.menu = C::collection_menu,
             .open = C::collection_open_details_item,
             .load_more = C::collection_load_more_item,
             .load_all = C::collection_load_all_item,
             .export_file = C::collection_export_item,
             .sort = {C::collection_sort_artist_item, C::collection_sort_title_item,
                      C::collection_sort_year_item, C::collection_sort_date_added_item,
                      C::collection_sort_rating_item, C::collection_sort_service_item,
                      C::collection_sort_ascending_item, C::collection_sort_descending_item}},
    .slice = own_list_slice<&AppState::collection>,
    .texts = {.loaded = "StatusCollectionLoadedTemplate",
              .more = "StatusCollectionMoreTemplate",
              .user_missing = "CollectionUserMissingMessage",
              .export_title = "ShortcutExportCollectionAction",
              .export_file = "collection.csv",
              .remove_question = "RemoveFromCollectionQuestionTemplate"},
    .settings = {.sort_key = &AppSettings::collection_sort_key,
                 .sort_direction = &AppSettings::collection_sort_direction,
                 .browse_user = &AppSettings::collection_browse_user,
                 .sort_key_member = SettingsMember::collection_sort_key,
                 .sort_direction_member = SettingsMember::collection_sort_direction,
                 .browse_user_member = SettingsMember::collection_browse_user},
    .read_page = read_page,
    .line_of = entry_line,
    .show_entry = show_entry,
    .reword_entry = reword_entry,
    .reload = reload_collection,
    .exported = exported_entry,
    .finish_whole = name_folders,
};

// What a collection reload reads: the folders, the field definitions, the value and the items of one folder.
struct CollectionAnswer {
    std::vector<CollectionFolder> folders;
    // Fields and value default to successful empty results, so an answer whose reads were refused
    // still shows, with no fields and no value text.
    Result<std::vector<CollectionField>> fields = std::vector<CollectionField>{};
    Result<CollectionValue> value = CollectionValue{};
    // None when the user has no folders; then folder_id stays 0 and no items are read.
    std::optional<std::size_t> folder_selection;
    std::int64_t folder_id = 0;
    ListRead items;
};

// Whether a failed request is the service's own refusal of this one request (the field definitions of a
// collection one may not see), after which the reload goes on; anything else ends it at once.
bool refused_by_service(const Error& error) {
    // A rate-limit error ends the reload even when it also carries an HTTP status or a service
    // message.
    if (is_rate_limited(error)) {
        return false;
    }
    // Any HTTP status or service message counts as a refusal; a failure carrying neither, such as
    // a lost connection, ends the reload.
    return error.find(ErrorKind::HttpStatus) != nullptr || error.find(ErrorKind::ServiceMessage) != nullptr;
}

// Reads a collection on the worker, stopping at the first request that fails for any reason but the
// service's refusal of the fields or the value (those are shown as none, as before).
Result<CollectionAnswer> read_collection(const RequestContext& context, const std::string& user,
                                         std::optional<std::int64_t> remembered_folder, std::int64_t pages) {
    // Without the folders nothing else is read and no partial answer comes back.
    auto folders = fetch_collection_folders(context.client, user, context.token);
    if (!folders) {
        return folders.error();
    }
    CollectionAnswer answer;
    answer.fields = fetch_collection_fields(context.client, user, context.token);
    // A refusal stays stored as an error in the answer, and show_collection then shows no fields.
    if (!answer.fields && !refused_by_service(answer.fields.error())) {
        return answer.fields.error();
    }
    answer.value = fetch_collection_value(context.client, user, context.token);
    if (!answer.value && !refused_by_service(answer.value.error())) {
        return answer.value.error();
    }
    answer.folders = std::move(folders.value());
    // The first folder is the default and the remembered one wins while it still exists. For
    // example, folders with ids [0, 1, 5] and a remembered 5 select index 2.
    answer.folder_selection = first_entry(answer.folders.size());
    if (remembered_folder) {
        if (auto index = folder_index(answer.folders, *remembered_folder)) {
            answer.folder_selection = index;
        }
    }
    if (answer.folder_selection) {
        answer.folder_id = answer.folders[*answer.folder_selection].id;
        // Reads `pages` pages of the chosen folder; any failure ends the whole reload.
        auto items = read_list(
            context, kList,
            catalogue::ListKey{.user = user, .kind = kList.kind, .folder_id = answer.folder_id}, pages);
        if (!items) {
            return items.error();
        }
        answer.items = std::move(items.value());
    }
    return answer;
}

// Takes over a collection that was read whole. Nothing is taken over before that: a failure leaves the
// folders, the move targets and the items as they were, so the move targets always name the folders a change
// is sent for.
void show_collection(App& app, const std::string& user, CollectionAnswer answer,
                     const std::optional<ListPlace>& place, std::optional<ChangeKind> change) {
    // Both texts are worded before the state write below, since ui_words reads the same state.
    const std::vector<std::string> labels = folder_labels(answer.folders);
    const std::string value =
        answer.value ? collection_value_text(answer.value.value(), ui_words(app)) : std::string();
    if (auto state = app.state.write()) {
        state->collection.folders = std::move(answer.folders);
        state->collection.fields =
            answer.fields ? std::move(answer.fields.value()) : std::vector<CollectionField>{};
    }
    // Set so the change events raised by filling the drop-down do not start a folder load through
    // on_folder_combo_changed.
    app.filling_folders = true;
    app.ui.set_items(C::folder_combo, labels);
    app.ui.set_selection(C::folder_combo, answer.folder_selection);
    app.filling_folders = false;
    app.ui.set_text(C::collection_stats_box, value);
    // The shared code takes over the items and restores the user's place.
    show_reloaded(app, kList, user, answer.folder_id, std::move(answer.items), place, change);
}

// Loads `user`'s folders and the items of the chosen one, keeping the user's place when one is given.
void reload_collection(App& app, const std::string& user, const std::optional<ListPlace>& place,
                       std::optional<ChangeKind> change) {
    // The folder now selected is remembered so the reload stays on it when it still exists.
    std::optional<std::int64_t> remembered_folder;
    if (auto folder =
            selected_entry(app, C::folder_combo, &AppState::collection, &CollectionPageState::folders)) {
        remembered_folder = folder->id;
    }
    std::optional<Pagination> shown;
    if (auto state = app.state.read()) {
        shown = state->collection.list.pagination;
    }
    set_status(app, ui_text(app, "StatusLoading"));
    run_step(
        app,
        [context = request_context(app), user, remembered_folder, pages = pages_to_reload(place, shown)] {
            return read_collection(context, user, remembered_folder, pages);
        },
        [user, place, change](App& app, Result<CollectionAnswer> answer) {
            // On failure show_collection is never reached, so folders, move targets and items stay
            // as they were.
            if (!answer) {
                say_reload_failed(app, change, answer.error());
                return;
            }
            show_collection(app, user, std::move(answer.value()), place, change);
        });
}

// The selected catalogue entry as a collection item; none when nothing is selected.
std::optional<CollectionItem> selected_item(App& app) {
    const auto entry = selected_record(app, kList);
    return entry ? std::optional(catalogue::to_collection_item(*entry)) : std::nullopt;
}

void show_entry(App& app) {
    std::vector<CollectionFolder> folders;
    std::vector<CollectionField> definitions;
    if (auto state = app.state.read()) {
        folders = state->collection.folders;
        definitions = state->collection.fields;
    }
    // The move targets are refilled from the folders every time, so they match the folder list
    // index for index.
    app.ui.set_items(C::move_to_folder_combo, folder_labels(folders));

    const auto item = selected_item(app);
    // With nothing selected, every editor control is emptied, the rating goes to entry 0 and the
    // move target to the first folder.
    if (!item) {
        if (auto state = app.state.write()) {
            state->collection.item_fields.clear();
        }
        app.ui.set_text(C::collection_editor_box, "");
        app.ui.set_items(C::collection_field_combo, {});
        app.ui.set_text(C::field_value_box, "");
        app.ui.set_selection(C::collection_rating_combo, 0);
        app.ui.set_selection(C::move_to_folder_combo, first_entry(folders.size()));
        return;
    }

    // One copy of the texts for both: this runs at every move through the list.
    const Localizer words = ui_words(app);
    std::vector<CollectionField> fields = item_fields(definitions, *item, words);
    app.ui.set_text(C::collection_editor_box, editor_text(*item, words));
    app.ui.set_selection(C::collection_rating_combo, rating_entry(item->rating));
    const auto own_folder = folder_index(folders, item->folder_id);
    // The item's own folder is preselected; when it is not in the list, the first folder is.
    app.ui.set_selection(C::move_to_folder_combo, own_folder ? own_folder : first_entry(folders.size()));

    std::vector<std::string> names;
    names.reserve(fields.size());
    for (const CollectionField& field : fields) {
        names.push_back(field.name);
    }
    const bool has_fields = !fields.empty();
    // Stored so that an index in the field drop-down finds its field; show_collection_field_value
    // and the save read it there.
    if (auto state = app.state.write()) {
        state->collection.item_fields = std::move(fields);
    }
    app.ui.set_items(C::collection_field_combo, names);
    // The first field is selected and its value shown; without fields the selection and value are
    // cleared.
    if (has_fields) {
        app.ui.set_selection(C::collection_field_combo, 0);
        show_collection_field_value(app);
    } else {
        app.ui.set_selection(C::collection_field_combo, std::nullopt);
        app.ui.set_text(C::field_value_box, "");
    }
}

// Rewords only the editor box; selections and the field list are left as they are.
void reword_entry(App& app) {
    const auto item = selected_item(app);
    app.ui.set_text(C::collection_editor_box, item ? editor_text(*item, ui_words(app)) : std::string());
}

// In the user's own collection: the chosen folder, unless it is the "All" view, which cannot receive a
// release; otherwise the first real folder. The folders of another user's collection mean nothing in the
// signed-in user's: then, as without folders, the uncategorized one.
AddJob add_to_chosen_folder(App& app, const std::string& user, std::int64_t release) {
    // Uncategorized is used when no folders are known or when the shown list belongs to another
    // user, compared with ASCII case ignored.
    std::int64_t folder_id = kUncategorizedFolder;
    std::vector<CollectionFolder> folders;
    if (auto state = app.state.read(); state && text::ascii_iequals(state->collection.list.owner, user)) {
        folders = state->collection.folders;
    }
    // For example, with folders [All 0, Uncategorized 1, Jazz 7] and All chosen, the first real
    // folder, 1, receives the release.
    if (auto chosen = valid_selection(app, C::folder_combo, folders.size());
        chosen && folders[*chosen].id != kAllFolder) {
        folder_id = folders[*chosen].id;
    } else {
        auto real = std::find_if(folders.begin(), folders.end(),
                                 [](const CollectionFolder& folder) { return folder.id != kAllFolder; });
        if (real != folders.end()) {
            folder_id = real->id;
        }
    }
    // The job carries only the user, the folder and the release ids, and it sends with the
    // worker's request context.
    return [user, folder_id, release](const RequestContext& context) {
        return add_to_collection(context.client, user, folder_id, release, context.token);
    };
}

}  // namespace

void refresh_collection(App& app) {
    refresh_entries<kList>(app);
}

void on_folder_combo_changed(App& app) {
    if (app.filling_folders) {
        return;
    }
    // Arrow keys on a closed drop-down choose folder after folder; only the choice the user settles on loads.
    const std::uint64_t choice = ++app.folder_choices;
    std::weak_ptr<const bool> alive = app.alive;
    // `alive` is checked before the app is touched, so a task that fires after the app is gone
    // does nothing.
    app.ui.post_after(kFolderChoicePause, [&app, alive, choice] {
        if (!alive.expired() && app.folder_choices == choice) {
            load_chosen_folder(app);
        }
    });
}

void load_chosen_folder(App& app) {
    // A pending pause ends without loading again.
    ++app.folder_choices;
    const std::string user = text::trim(app.ui.text(C::collection_user_input));
    // Without a user name nothing loads.
    if (text::is_blank(user)) {
        return;
    }
    if (auto folder =
            selected_entry(app, C::folder_combo, &AppState::collection, &CollectionPageState::folders)) {
        load_first_page(app, kList, user, folder->id);
    }
}

void show_collection_field_value(App& app) {
    const auto field = selected_entry(app, C::collection_field_combo, &AppState::collection,
                                      &CollectionPageState::item_fields);
    app.ui.set_text(C::field_value_box, field ? field->value : std::string());
}

void save_collection_field(App& app) {
    change_selected_entry(
        app, kList, ChangeKind::Saved,
        [](App& app, const catalogue::CatalogueItem& item,
           const std::string& user) -> std::optional<EntryChange> {
            const auto field = selected_entry(app, C::collection_field_combo, &AppState::collection,
                                              &CollectionPageState::item_fields);
            // With no field selected nothing is sent.
            if (!field) {
                return std::nullopt;
            }
            const std::string value = app.ui.text(C::field_value_box);
            // A blank value is never sent, and the service would keep the old one anyway: "Saved." would be
            // wrong.
            if (text::is_blank(value)) {
                set_status(app, ui_text(app, "EmptiedTextKeptMessage"));
                return std::nullopt;
            }
            return EntryChange{
                .send =
                    [user, item, field_id = field->id, value](const RequestContext& context) {
                        return set_collection_field_value(context.client, user, item.folder_id,
                                                          item.release_id, item.instance_id, field_id, value,
                                                          context.token);
                    },
                .edit =
                    [field_id = field->id, field_name = field->name, value](catalogue::CatalogueItem& kept) {
                        // The local copy's field takes the new value; a field it lacks is added
                        // with the selected field's name.
                        for (catalogue::FieldValue& field : kept.fields) {
                            if (field.id == field_id) {
                                field.value = value;
                                return;
                            }
                        }
                        kept.fields.push_back({.id = field_id, .name = field_name, .value = value});
                    },
            };
        });
}

void save_collection_rating(App& app) {
    change_selected_entry(
        app, kList, ChangeKind::Saved,
        [](App& app, const catalogue::CatalogueItem& item,
           const std::string& user) -> std::optional<EntryChange> {
            // The folder comes from the move drop-down and is sent along with the rating.
            const std::int64_t rating = chosen_rating(app, C::collection_rating_combo);
            // The move targets mirror the folder list, so this is the folder the user heard.
            std::optional<std::int64_t> new_folder;
            if (auto folder = selected_entry(app, C::move_to_folder_combo, &AppState::collection,
                                             &CollectionPageState::folders)) {
                new_folder = folder->id;
            }
            return EntryChange{
                .send =
                    [user, item, rating, new_folder](const RequestContext& context) {
                        return update_collection_instance(context.client, user, item.folder_id,
                                                          item.release_id, item.instance_id, rating,
                                                          new_folder, context.token);
                    },
                .edit =
                    [rating, new_folder](catalogue::CatalogueItem& kept) {
                        kept.rating = rating;
                        // A moved entry's folder name is cleared since the old one no longer
                        // applies; exported_entry fills it again from the folders.
                        if (new_folder && *new_folder != kept.folder_id) {
                            kept.folder_id = *new_folder;
                            kept.folder_name.clear();
                        }
                    },
            };
        });
}

void remove_collection_item(App& app) {
    change_selected_entry(app, kList, ChangeKind::Removed,
                          [](App&, const catalogue::CatalogueItem& item,
                             const std::string& user) -> std::optional<EntryChange> {
                              // A removal sends only and has no edit of the local copy.
                              return EntryChange{.send = [user, item](const RequestContext& context) {
                                  return remove_collection_instance(context.client, user, item.folder_id,
                                                                    item.release_id, item.instance_id,
                                                                    context.token);
                              }};
                          });
}

void export_collection(App& app) {
    export_list(app, kList);
}

void add_release_to_collection(App& app) {
    add_selected_release(app, kList, add_to_chosen_folder);
}

namespace {

using E = EventKind;

// The folder and field drop-downs do not start an activity: a folder loads only after its pause,
// and a field change only shows a value.
constexpr std::array kRoutes = own_list_routes<kList>(std::array{
    Route{E::button_click, C::remove_from_collection_button, remove_collection_item, Starts::Activity},
    Route{E::button_click, C::save_field_button, save_collection_field, Starts::Activity},
    Route{E::button_click, C::save_rating_button, save_collection_rating, Starts::Activity},
    Route{E::drop_down_change, C::folder_combo, on_folder_combo_changed},
    Route{E::drop_down_change, C::collection_field_combo, show_collection_field_value},
});

// Enter on the folder drop-down loads at once instead of waiting for the pause.
constexpr std::array kEnterRoutes = own_list_enter_routes<kList>(std::array{
    Route{E::key_down, C::folder_combo, load_chosen_folder, Starts::Activity},
});

// The removal menu entry is offered according to own_entry_selected for this list.
constexpr std::array kCollectionMenu = own_list_menu<kList>(std::array{
    MenuEntry{C::collection_remove_item, remove_collection_item, Starts::Activity, own_entry_selected<kList>},
});

constexpr std::array kMenus{PageMenu{kList.menu.menu, kList.list, kCollectionMenu}};

// At start: the rating drop-down's entries.
void start_collection_page(App& app) {
    // Fills the rating drop-down's entries once, before the page is used.
    fill_rating_combo(app, C::collection_rating_combo);
}

}  // namespace

// The collection page assembled from kList, its tab, the route tables, its menu and the start
// step.
constexpr PageDescription kCollectionPage =
    own_list_page<kList>(C::collection_tab, kRoutes, kEnterRoutes, kMenus, start_collection_page);

}  // namespace cw
