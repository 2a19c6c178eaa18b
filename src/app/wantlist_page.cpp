#include "app/wantlist_page.hpp"

#include "app/details_page.hpp"
#include "app/list_export.hpp"
#include "app/list_view.hpp"
#include "app/page.hpp"
#include "app/page_support.hpp"
#include "app/routing.hpp"
#include "app/search_page.hpp"
#include "app/whole_list.hpp"
#include "core/catalogue/list_loading.hpp"
#include "core/client/entities.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

std::string wantlist_user(App& app) {
    return text::trim(app.ui.text(C::wantlist_user_input));
}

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

std::int64_t release_of(const WantlistItem& entry) {
    return entry.release_id;
}

// Loads `user`'s wantlist, keeping the user's place when one is given; after a change (`change_key`), a
// failure says that the change itself was made.
void reload_wantlist(App& app, const std::string& user, const std::optional<ListPlace>& place,
                     std::optional<std::string_view> change_key) {
    set_status(app, ui_text(app, "StatusLoading"));
    std::optional<Pagination> shown;
    if (auto state = app.state.read()) {
        shown = state->wantlist.pagination;
    }
    run_step(
        app,
        [context = request_context(app), user, pages = pages_to_reload(place.has_value(), shown)] {
            // A wantlist kept whole in the local copy is brought up to date instead of read again page by
            // page.
            if (auto copy = refreshed_copy(
                    context.catalogue, context.client, context.token,
                    catalogue::ListKey{
                        .user = user, .kind = catalogue::ListKind::Wantlist, .folder_id = 0})) {
                const Pagination whole = whole_list_pagination(copy->size());
                return Result<Paged<catalogue::CatalogueItem>>(
                    Paged<catalogue::CatalogueItem>{.items = std::move(*copy), .pagination = whole});
            }
            return fetch_first_pages<catalogue::CatalogueItem>(pages, [&](std::int64_t page) {
                return catalogue::fetch_wantlist_page_items(context.client, user, page,
                                                            catalogue::PageOrder::Service, context.token);
            });
        },
        [user, place, change_key](App& app, Result<Paged<catalogue::CatalogueItem>> entries) {
            if (!entries) {
                if (change_key) {
                    set_status(app, change_kept_text(app, *change_key, entries.error()));
                } else {
                    show_error(app, entries.error());
                }
                return;
            }
            const std::size_t count = entries->items.size();
            const std::optional<Pagination> pagination = entries->pagination;
            Result<void> saved = success();
            if (auto state = app.state.write()) {
                state->wantlist.pagination = pagination;
                state->wantlist.query.user = user;
                state->settings_store.settings().wantlist_browse_user = user;
                saved = state->settings_store.save({SettingsMember::wantlist_browse_user});
            }
            show_records(app, catalogue::ListKind::Wantlist, std::move(entries->items), false, place);
            set_status(app,
                       with_filter_count(app, catalogue::ListKind::Wantlist,
                                         loaded_status(app, count, pagination, "StatusWantlistLoadedTemplate",
                                                       "StatusWantlistMoreTemplate")));
            // The wantlist is shown even when the browse user cannot be remembered; the failure is said after
            // it.
            if (!saved) {
                show_save_error(app, saved.error());
            }
        });
}

void reload_after_change(App& app, const std::string& owner, const ListPlace& place,
                         std::string_view change_key) {
    reload_wantlist(app, owner, place, change_key);
}

std::string shown_owner(App& app) {
    auto state = app.state.read();
    return state ? state->wantlist.query.user : std::string();
}

const EditableList<WantlistPageState, WantlistItem> kWantlist{
    .list = C::wantlist_items_list,
    .page = &AppState::wantlist,
    .entries = &WantlistPageState::items,
    .shown_owner = shown_owner,
    .id_of = release_of,
    .reload_after_change = reload_after_change,
};

}  // namespace

bool is_own_wantlist(App& app) {
    return is_signed_in_user(app, shown_owner(app));
}

void refresh_wantlist(App& app) {
    const std::string user = wantlist_user(app);
    if (text::is_blank(user)) {
        set_status(app, ui_text(app, "WantlistUserMissingMessage"));
        return;
    }
    if (begin_activity(app, ui_text(app, "StatusLoading"), false)) {
        reload_wantlist(app, user, std::nullopt, std::nullopt);
    }
}

void show_wantlist_item(App& app) {
    const auto entry =
        selected_entry(app, C::wantlist_items_list, &AppState::wantlist, &WantlistPageState::items);
    if (!entry) {
        app.ui.set_text(C::wantlist_editor_box, "");
        app.ui.set_text(C::wantlist_notes_box, "");
        app.ui.set_selection(C::wantlist_rating_combo, 0);
        return;
    }
    app.ui.set_text(C::wantlist_editor_box, editor_text(*entry, ui_words(app)));
    app.ui.set_text(C::wantlist_notes_box, entry->notes);
    app.ui.set_selection(C::wantlist_rating_combo, rating_entry(entry->rating));
}

void show_wantlist_texts(App& app) {
    const auto entry =
        selected_entry(app, C::wantlist_items_list, &AppState::wantlist, &WantlistPageState::items);
    app.ui.set_text(C::wantlist_editor_box, entry ? editor_text(*entry, ui_words(app)) : std::string());
}

void save_wantlist_item(App& app) {
    change_selected_entry(
        app, kWantlist, "StatusSaved",
        [](App& app, const WantlistItem& entry, const std::string& user,
           const RequestContext& context) -> std::optional<ChangeJob> {
            const std::string notes = app.ui.text(C::wantlist_notes_box);
            const std::int64_t rating = chosen_rating(app, C::wantlist_rating_combo);
            // Blank notes are never sent, and the service would keep the old ones anyway: with the rating
            // as it was, nothing would change.
            const bool clears_notes = text::is_blank(notes) && !text::is_blank(entry.notes);
            if (clears_notes && rating == static_cast<std::int64_t>(rating_entry(entry.rating))) {
                set_status(app, ui_text(app, "EmptiedTextKeptMessage"));
                return std::nullopt;
            }
            return ChangeJob([context, user, release = entry.release_id, notes, rating] {
                auto saved =
                    update_wantlist_item(context.client, user, release, notes, rating, context.token);
                if (saved) {
                    update_copy(context.catalogue, user, catalogue::ListKind::Wantlist, release,
                                [&](catalogue::CatalogueItem& kept) {
                                    kept.rating = rating;
                                    if (!text::is_blank(notes)) {
                                        kept.notes = notes;
                                    }
                                });
                }
                return saved;
            });
        });
}

void remove_wantlist_item(App& app) {
    change_selected_entry(
        app, kWantlist, "StatusRemoved",
        [](App&, const WantlistItem& entry, const std::string& user,
           const RequestContext& context) -> std::optional<ChangeJob> {
            return ChangeJob([context, user, release = entry.release_id] {
                auto removed = remove_from_wantlist(context.client, user, release, context.token);
                if (removed) {
                    update_copy(context.catalogue, user, catalogue::ListKind::Wantlist, release, nullptr);
                }
                return removed;
            });
        });
}

void load_all_wantlist(App& app) {
    load_whole_list(app, catalogue::ListKind::Wantlist);
}

void load_more_wantlist(App& app) {
    load_more_records(app, catalogue::ListKind::Wantlist);
}

void open_wantlist_item(App& app) {
    open_selected_release(app, C::wantlist_items_list, &AppState::wantlist, &WantlistPageState::items);
}

void add_release_to_wantlist(App& app) {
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
    if (!begin_activity(app, ui_text(app, "StatusSendingChange"), false)) {
        return;
    }
    run_step(
        app,
        [context = request_context(app), user, release = *release_id] {
            note_change_sent();
            return add_to_wantlist(context.client, user, release, std::string(), 0, context.token);
        },
        [user](App& app, Result<void> added) {
            if (!added) {
                show_error(app, added.error());
                return;
            }
            app.ui.set_text(C::wantlist_user_input, user);
            set_status(app, ui_text(app, "StatusSaved"));
            reload_wantlist(app, user, std::nullopt, std::string_view("StatusSaved"));
        });
}

namespace {

using E = EventKind;

std::optional<WantlistItem> selected_item(App& app) {
    return selected_entry(app, C::wantlist_items_list, &AppState::wantlist, &WantlistPageState::items);
}

bool item_selected(App& app) {
    return selected_item(app).has_value();
}

bool own_item_selected(App& app) {
    return item_selected(app) && is_own_wantlist(app);
}

bool more_items(App& app) {
    return can_load_more(app, &AppState::wantlist, &WantlistPageState::pagination);
}

std::optional<std::string> item_page(App& app) {
    const auto item = selected_item(app);
    return item ? release_page(app, item->release_id) : std::nullopt;
}

std::optional<std::int64_t> item_release(App& app) {
    const auto item = selected_item(app);
    return item ? std::optional<std::int64_t>(item->release_id) : std::nullopt;
}

constexpr std::array kRoutes{
    Route{E::button_click, C::refresh_wantlist_button, refresh_wantlist},
    Route{E::button_click, C::wantlist_open_details_button, open_wantlist_item},
    Route{E::button_click, C::save_wantlist_button, save_wantlist_item},
    Route{E::button_click, C::remove_wantlist_button, remove_wantlist_item},
    Route{E::input_text_change, C::wantlist_filter_input, on_wantlist_filter_changed},
    Route{E::list_selection, C::wantlist_items_list, on_wantlist_line_chosen},
    Route{E::list_double_click, C::wantlist_items_list, open_wantlist_item},
};

constexpr std::array kEnterRoutes{
    Route{E::key_down, C::wantlist_user_input, refresh_wantlist},
};

constexpr catalogue::ListKind kKind = catalogue::ListKind::Wantlist;

constexpr std::array kWantlistMenu = with_sort_entries(
    std::array{
        MenuEntry{C::wantlist_open_details_item, open_wantlist_item, item_selected},
        MenuEntry{C::wantlist_save_item, save_wantlist_item, own_item_selected},
        MenuEntry{C::wantlist_remove_item, remove_wantlist_item, own_item_selected},
        MenuEntry{C::wantlist_load_more_item, load_more_wantlist, more_items},
        MenuEntry{C::wantlist_load_all_item, load_all_wantlist},
        MenuEntry{C::wantlist_export_item, export_wantlist},
    },
    sort_menu_entries<kKind>({C::wantlist_sort_artist_item, C::wantlist_sort_title_item,
                              C::wantlist_sort_year_item, C::wantlist_sort_date_added_item,
                              C::wantlist_sort_rating_item, C::wantlist_sort_service_item,
                              C::wantlist_sort_ascending_item, C::wantlist_sort_descending_item}));

constexpr std::array kMenus{
    PageMenu{C::wantlist_menu, C::wantlist_items_list, kWantlistMenu},
};

}  // namespace

constexpr PageDescription kWantlistPage{
    .tab = C::wantlist_tab,
    .routes = kRoutes,
    .enter_routes = kEnterRoutes,
    .menus = kMenus,
    .current_link = item_page,
    .selected_release = item_release,
    .open_selection = open_wantlist_item,
    .load_more = load_more_wantlist,
    .load_all = load_all_wantlist,
};

}  // namespace cw
