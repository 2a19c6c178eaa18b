/*
 * Wires the Wantlist page into the shared own-list helpers. kList describes its controls, menu,
 * sort settings, status texts and callbacks, and refresh_entries, change_selected_entry,
 * export_list and own_list_page do the paging, selection and export. The page's own code reads
 * pages from the service and fills the editor, notes box and rating drop-down from the selected
 * entry. It also builds the service calls for saving, removing and adding entries. A save sends
 * notes and rating and edits the kept entry to match, while a remove sends only the removal.
 */
#include "app/wantlist_page.hpp"

#include "app/activity.hpp"
#include "app/list_export.hpp"
#include "app/list_view.hpp"
#include "app/own_list_actions.hpp"
#include "app/page.hpp"
#include "app/rating.hpp"
#include "app/reload.hpp"
#include "app/request_context.hpp"
#include "app/status.hpp"
#include "app/text_box.hpp"
#include "app/whole_list.hpp"
#include "core/catalogue/list_loading.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

// Builds the entry's line and rating, then the notes (after a label and line break) and the
// resource address, each only when not blank, all joined by kSectionBreak. An entry rated 3 with
// neither notes nor address gives two sections: its line and the rating label with ": 3".
std::string editor_text(const WantlistItem& entry, const Localizer& words) {
    const std::string notes_label = words.text("WantlistNotesLabel");
    std::vector<std::string> sections{wantlist_item_line(entry, words),
                                      words.text("RatingLabel") + ": " + std::to_string(entry.rating)};
    if (!text::is_blank(entry.notes)) {
        sections.push_back(notes_label + ":" + std::string(kLineBreak) + entry.notes);
    }
    if (!text::is_blank(entry.resource_url)) {
        sections.push_back(entry.resource_url);
    }
    return join_texts(sections, kSectionBreak);
}

// Declared ahead so kList can name these functions, whose definitions in turn use kList.
void reload_wantlist(App& app, const std::string& user, const std::optional<ListPlace>& place,
                     std::optional<ChangeKind> change);
void show_entry(App& app);
void reword_entry(App& app);

// The catalogue entry becomes a wantlist item, so the list line matches the first section of the
// editor text.
std::string entry_line(const catalogue::CatalogueItem& entry, const Localizer& words) {
    return wantlist_item_line(catalogue::to_wantlist_item(entry), words);
}

// Only key.user is passed on; the key's kind and folder_id do not affect the request.
Result<Paged<catalogue::CatalogueItem>> read_page(const DiscogsClient& client, const catalogue::ListKey& key,
                                                  std::int64_t page, catalogue::PageOrder order,
                                                  const AccessToken& token) {
    return catalogue::fetch_wantlist_page_items(client, key.user, page, order, token);
}

// An entry as export writes it: the entry itself.
catalogue::CatalogueItem exported_entry(const AppState&, const catalogue::CatalogueItem& entry) {
    return entry;
}

// The page's full description for the shared own-list helpers. Being constexpr, it serves as a
// template argument, as in refresh_entries<kList> and own_list_routes<kList>. The slice selects
// AppState::wantlist, and the settings members hold the sort key, sort direction and browsed user.
constexpr OwnList kList{
    .kind = catalogue::ListKind::Wantlist,
    .list = C::wantlist_items_list,
    .filter = C::wantlist_filter_input,
    .user_input = C::wantlist_user_input,
    .refresh_button = C::refresh_wantlist_button,
    .open_button = C::wantlist_open_details_button,
    .menu = {.menu = C::wantlist_menu,
             .open = C::wantlist_open_details_item,
             .load_more = C::wantlist_load_more_item,
             .load_all = C::wantlist_load_all_item,
             .export_file = C::wantlist_export_item,
             .sort = {C::wantlist_sort_artist_item, C::wantlist_sort_title_item, C::wantlist_sort_year_item,
                      C::wantlist_sort_date_added_item, C::wantlist_sort_rating_item,
                      C::wantlist_sort_service_item, C::wantlist_sort_ascending_item,
                      C::wantlist_sort_descending_item}},
    .slice = own_list_slice<&AppState::wantlist>,
    .texts = {.loaded = "StatusWantlistLoadedTemplate",
              .more = "StatusWantlistMoreTemplate",
              .user_missing = "WantlistUserMissingMessage",
              .export_title = "ShortcutExportWantlistAction",
              .export_file = "wantlist.csv",
              .remove_question = "RemoveFromWantlistQuestionTemplate"},
    .settings = {.sort_key = &AppSettings::wantlist_sort_key,
                 .sort_direction = &AppSettings::wantlist_sort_direction,
                 .browse_user = &AppSettings::wantlist_browse_user,
                 .sort_key_member = SettingsMember::wantlist_sort_key,
                 .sort_direction_member = SettingsMember::wantlist_sort_direction,
                 .browse_user_member = SettingsMember::wantlist_browse_user},
    .read_page = read_page,
    .line_of = entry_line,
    .show_entry = show_entry,
    .reword_entry = reword_entry,
    .reload = reload_wantlist,
    .exported = exported_entry,
};

// Loads `user`'s wantlist, keeping the user's place when one is given.
void reload_wantlist(App& app, const std::string& user, const std::optional<ListPlace>& place,
                     std::optional<ChangeKind> change) {
    set_status(app, ui_text(app, "StatusLoading"));
    // The pagination shown now is passed with the place to pages_to_reload, which decides which
    // pages are read again.
    std::optional<Pagination> shown;
    if (auto state = app.state.read()) {
        shown = state->wantlist.list.pagination;
    }
    // Wantlist keys use folder 0, and the same 0 is passed to show_reloaded below.
    const catalogue::ListKey key{.user = user, .kind = kList.kind, .folder_id = 0};
    run_step(
        app,
        [context = request_context(app), key, pages = pages_to_reload(place, shown)] {
            return read_list(context, kList, key, pages);
        },
        [user, place, change](App& app, Result<ListRead> entries) {
            if (!entries) {
                say_reload_failed(app, change, entries.error());
                return;
            }
            show_reloaded(app, kList, user, 0, std::move(entries.value()), place, change);
        });
}

std::optional<WantlistItem> selected_item(App& app) {
    const auto entry = selected_record(app, kList);
    // Wraps the selected catalogue record as a wantlist item, or gives nullopt when nothing is
    // selected.
    return entry ? std::optional(catalogue::to_wantlist_item(*entry)) : std::nullopt;
}

void show_entry(App& app) {
    const auto entry = selected_item(app);
    // With nothing selected, the editor and notes are emptied and the drop-down goes to its first
    // entry, so no earlier entry's values remain.
    if (!entry) {
        app.ui.set_text(C::wantlist_editor_box, "");
        app.ui.set_text(C::wantlist_notes_box, "");
        app.ui.set_selection(C::wantlist_rating_combo, 0);
        return;
    }
    app.ui.set_text(C::wantlist_editor_box, editor_text(*entry, ui_words(app)));
    app.ui.set_text(C::wantlist_notes_box, entry->notes);
    // rating_entry maps the stored rating to its drop-down position. The save handler compares
    // against that same position.
    app.ui.set_selection(C::wantlist_rating_combo, rating_entry(entry->rating));
}

void reword_entry(App& app) {
    const auto entry = selected_item(app);
    // Unlike show_entry, this leaves the notes box and rating drop-down untouched, so any unsaved
    // edits there stay.
    app.ui.set_text(C::wantlist_editor_box, entry ? editor_text(*entry, ui_words(app)) : std::string());
}

AddJob add_to_wantlist_job(App&, const std::string& user, std::int64_t release) {
    // The job captures user and release by value. It adds the release with empty notes and rating
    // 0.
    return [user, release](const RequestContext& context) {
        return add_to_wantlist(context.client, user, release, std::string(), 0, context.token);
    };
}

}  // namespace

void refresh_wantlist(App& app) {
    refresh_entries<kList>(app);
}

void save_wantlist_item(App& app) {
    change_selected_entry(
        app, kList, ChangeKind::Saved,
        [](App& app, const catalogue::CatalogueItem& entry,
           const std::string& user) -> std::optional<EntryChange> {
            // Taken from the controls at the time of the save, not from the stored entry.
            const std::string notes = app.ui.text(C::wantlist_notes_box);
            const std::int64_t rating = chosen_rating(app, C::wantlist_rating_combo);
            // Blank notes are never sent, and the service would keep the old ones anyway: with the rating
            // as it was, nothing would change.
            const bool clears_notes = text::is_blank(notes) && !text::is_blank(entry.notes);
            // Suppose an entry has notes and rating 4, and the user empties the notes but leaves
            // the drop-down at 4. Nothing is sent, and the status explains that the notes were
            // kept. If the rating is changed to 2, the save goes ahead and the edit below keeps
            // the old notes.
            if (clears_notes && rating == static_cast<std::int64_t>(rating_entry(entry.rating))) {
                set_status(app, ui_text(app, "EmptiedTextKeptMessage"));
                return std::nullopt;
            }
            return EntryChange{
                .send =
                    [user, release = entry.release_id, notes, rating](const RequestContext& context) {
                        return update_wantlist_item(context.client, user, release, notes, rating,
                                                    context.token);
                    },
                .edit =
                    [notes, rating](catalogue::CatalogueItem& kept) {
                        kept.rating = rating;
                        if (!text::is_blank(notes)) {
                            kept.notes = notes;
                        }
                    },
            };
        });
}

void remove_wantlist_item(App& app) {
    change_selected_entry(
        app, kList, ChangeKind::Removed,
        [](App&, const catalogue::CatalogueItem& entry,
           const std::string& user) -> std::optional<EntryChange> {
            // A remove gives only the request and no edit.
            return EntryChange{.send = [user, release = entry.release_id](const RequestContext& context) {
                return remove_from_wantlist(context.client, user, release, context.token);
            }};
        });
}

void export_wantlist(App& app) {
    export_list(app, kList);
}

void add_release_to_wantlist(App& app) {
    add_selected_release(app, kList, add_to_wantlist_job);
}

namespace {

using E = EventKind;

// These two buttons are added to the routes own_list_routes derives from kList; both start an
// activity.
constexpr std::array kRoutes = own_list_routes<kList>(std::array{
    Route{E::button_click, C::save_wantlist_button, save_wantlist_item, Starts::Activity},
    Route{E::button_click, C::remove_wantlist_button, remove_wantlist_item, Starts::Activity},
});

// No routes are added beyond those own_list_enter_routes derives from kList.
constexpr std::array kEnterRoutes = own_list_enter_routes<kList>(std::array<Route, 0>{});

// Save and Remove join the shared menu entries, each carrying own_entry_selected<kList> as its
// condition.
constexpr std::array kWantlistMenu = own_list_menu<kList>(std::array{
    MenuEntry{C::wantlist_save_item, save_wantlist_item, Starts::Activity, own_entry_selected<kList>},
    MenuEntry{C::wantlist_remove_item, remove_wantlist_item, Starts::Activity, own_entry_selected<kList>},
});

// One context menu, tied to the wantlist list control.
constexpr std::array kMenus{PageMenu{kList.menu.menu, kList.list, kWantlistMenu}};

// At start: the rating drop-down's entries.
void start_wantlist_page(App& app) {
    fill_rating_combo(app, C::wantlist_rating_combo);
}

}  // namespace

// Binds the wantlist tab to these routes and menus, with start_wantlist_page run at start.
constexpr PageDescription kWantlistPage =
    own_list_page<kList>(C::wantlist_tab, kRoutes, kEnterRoutes, kMenus, start_wantlist_page);

}  // namespace cw
