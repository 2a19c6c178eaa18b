/*
 * Opens an entity (a search hit, a pasted link, a related line or a release by id) and shows it on
 * the Details page. Each opening runs the same way: begin_activity, then a run_step whose worker
 * lambda reads the entity and the first page of its related list, then a finish on the window's
 * thread. That finish calls show_details, present_details and announce_details_loaded, in that
 * order. show_details writes the entity, related lines, pagination and ownership into the shared
 * AppState under a write lock before the controls are filled, because later readers such as
 * details_text, reword and paging read them back from the state. The page's routes, context menu
 * and link and release lookups are gathered into kDetailsPage.
 */
#include "app/details_page.hpp"

#include <array>

#include "app/activity.hpp"
#include "app/collection_page.hpp"
#include "app/owned_lines.hpp"
#include "app/page.hpp"
#include "app/paged_list.hpp"
#include "app/selection.hpp"
#include "app/shared_actions.hpp"
#include "app/status.hpp"
#include "app/wantlist_page.hpp"
#include "core/client/entities.hpp"
#include "core/client/related.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

// Falls back to empty text when the state cannot be read, so callers can pass the result straight
// to the text box.
std::string details_text(App& app) {
    auto state = app.state.read();
    if (!state) {
        return {};
    }
    return shown_details_text(*state);
}

// Opens the entity of a search hit or related line.
void open_item(App& app, const SearchResult& item, Progress said) {
    // The hit is captured by value, because the lambda runs on the worker after the selection may
    // have changed.
    open_entity(
        app,
        [item](const RequestContext& context) {
            return open_search_result(context.client, item, context.token, context.words);
        },
        said);
}

}  // namespace

// Builds a bare hit with only a type label, title and id, so that a release from the user's lists
// opens through the same open_search_result path as a search hit.
void open_release(App& app, std::int64_t release_id, const std::string& title) {
    SearchResult release;
    release.type_label = "Release";
    release.title = title;
    release.id = release_id;
    open_item(app, release, Progress::Silent);
}

// Runs on the worker thread. Any fetch of the related list uses page 1 only; later pages come from
// load_more_related.
OpenedEntity with_related(const RequestContext& context, EntityDetails entity) {
    OpenedEntity opened;
    if (!text::is_blank(entity.related_path)) {
        // A related list that cannot be read leaves the list empty; the entity itself is shown.
        if (auto fetched = fetch_related_page(context.client, entity.related_path, 1, context.token)) {
            opened.related = std::move(fetched.value());
        }
    }
    opened.entity = std::move(entity);
    opened.ownership = read_ownership(context);
    return opened;
}

// When begin_activity declines, nothing is fetched and no status is changed here. The worker
// captures a RequestContext copy rather than the App, so it reads nothing from the window's state.
void open_entity(App& app, std::function<Result<EntityDetails>(const RequestContext&)> fetch, Progress said) {
    if (!begin_activity(app, ui_text(app, "StatusLoading"), said)) {
        return;
    }
    run_step(
        app,
        [context = request_context(app), fetch = std::move(fetch)]() -> Result<OpenedEntity> {
            auto entity = fetch(context);
            // A failed entity read ends here, before any related list is requested, and the finish
            // shows the error instead of the page.
            if (!entity) {
                return entity.error();
            }
            return with_related(context, std::move(entity.value()));
        },
        [](App& app, Result<OpenedEntity> opened) {
            if (!opened) {
                show_error(app, opened.error());
                return;
            }
            // Showing fills the controls before the page is selected and focused, so the focused
            // text already holds the new entity when the user hears it.
            show_details(app, std::move(opened.value()));
            present_details(app);
            announce_details_loaded(app);
        });
}

void open_search_result_details(App& app) {
    // No selection returns quietly, with no status message.
    const auto result = selected_entry(app, C::results_list, &AppState::search, &SearchPageState::results);
    if (!result) {
        return;
    }
    open_item(app, *result, Progress::Said);
}

// The link is resolved on the window's thread under a read lock, and only the resolved target
// travels to the worker. A busy state or an unresolvable link is shown as an error and starts no
// activity.
void open_pasted_link(App& app) {
    const std::string link = app.ui.text(C::link_input);
    auto target = [&]() -> Result<LinkTarget> {
        auto state = app.state.read();
        if (!state) {
            return Error("the application state is busy");
        }
        return state->link_resolver.resolve(link);
    }();
    if (!target) {
        show_error(app, target.error());
        return;
    }
    open_entity(
        app,
        [target = target.value()](const RequestContext& context) {
            return open_link_target(context.client, target, context.token, context.words);
        },
        Progress::Said);
}

void show_details(App& app, OpenedEntity opened) {
    EntityDetails& entity = opened.entity;
    Paged<SearchResult>& related = opened.related;
    // These fields are copied out first because the entity is moved into the state below and must
    // not be read afterwards.
    const std::string title = entity.title;
    const std::string kind_label = entity.kind_label;
    const std::string raw = entity.raw_json;
    const std::string web_url = entity.web_url;
    const std::string related_title = entity.related_title;
    std::vector<std::string> lines;
    lines.reserve(related.items.size());
    // The lines are built inside the lock because owned_line reads the ownership just stored. If
    // the lock cannot be taken, the state keeps the previous entity and the related list is shown
    // empty, while the title and kind controls still change.
    if (auto state = app.state.write()) {
        state->ownership = std::move(opened.ownership);
        state->details.related_pagination = related.pagination;
        state->details.related_query.path = entity.related_path;
        state->details.shown = std::move(entity);
        state->details.related = std::move(related.items);
        for (const SearchResult& item : state->details.related) {
            lines.push_back(owned_line(item, *state));
        }
    }

    app.ui.set_text(C::details_title_label, title);
    app.ui.set_text(C::details_kind_label, kind_label);
    // Must come after the write block: details_text reads the entity back from the state rather
    // than from `opened`.
    app.ui.set_text(C::details_text_box, details_text(app));
    name_details_text(app);
    app.ui.set_text(C::raw_json_box, raw);
    // A blank web address leaves the link box as it was, for example still holding the link the
    // user pasted.
    if (!text::is_blank(web_url)) {
        app.ui.set_text(C::link_input, web_url);
    }
    app.ui.set_text(C::related_label,
                    text::is_blank(related_title) ? ui_caption(app, "DetailsRelatedLabel") : related_title);
    app.ui.set_items(C::related_list, lines);
    // With at least one related line, the first is selected; an empty list has no selection.
    app.ui.set_selection(C::related_list, lines.empty() ? std::nullopt : std::optional<std::size_t>(0));
}

void present_details(App& app) {
    // The page first: selecting a page moves the focus into it.
    app.ui.set_current_page(page_number(kDetailsPage));
    app.ui.set_focus(C::details_text_box);
}

// For example, kind "Artist" with a blank title names the text "Artist"; both blank gives the
// page's own tab text.
void name_details_text(App& app) {
    std::string kind;
    std::string title;
    if (auto state = app.state.read()) {
        kind = state->details.shown.kind_label;
        title = state->details.shown.title;
    }
    std::string name;
    if (text::is_blank(kind) && text::is_blank(title)) {
        name = ui_text(app, "DetailsTab");
    } else if (text::is_blank(title)) {
        name = kind;
    } else if (text::is_blank(kind)) {
        name = title;
    } else {
        name = kind + ": " + title;
    }
    app.ui.set_accessible_name(C::details_text_box, name);
}

void open_related_item(App& app) {
    const auto item = selected_entry(app, C::related_list, &AppState::details, &DetailsPageState::related);
    if (!item) {
        return;
    }
    open_item(app, *item, Progress::Silent);
}

void load_more_related(App& app) {
    // The fetch reads the related path that show_details stored in related_query, so paging
    // continues the list of the entity shown.
    load_next_page(
        app,
        PagedList<DetailsPageState, SearchResult, RelatedQuery>{
            .list = C::related_list,
            .page = &AppState::details,
            .entries = &DetailsPageState::related,
            .pagination = &DetailsPageState::related_pagination,
            .query = &DetailsPageState::related_query,
            .fetch = [](const DiscogsClient& c, const RelatedQuery& query, std::int64_t page,
                        const AccessToken& token) { return fetch_related_page(c, query.path, page, token); },
            .line_of = owned_line,
            .loaded_key = "StatusRelatedLoadedTemplate",
            .more_key = "StatusRelatedMoreTemplate",
        });
}

// The plain "loaded" status is set first and is replaced only when the related list has more
// pages. For example, 50 related lines with a further page give the related "more" template rather
// than "loaded".
void announce_details_loaded(App& app) {
    set_status(app, ui_text(app, "StatusLoaded"));
    std::size_t count = 0;
    std::optional<Pagination> related;
    if (auto state = app.state.read()) {
        count = state->details.related.size();
        related = state->details.related_pagination;
    }
    if (has_more_pages(related)) {
        set_status(app, loaded_status(app, count, related, "StatusRelatedLoadedTemplate",
                                      "StatusRelatedMoreTemplate"));
    }
}

// Only a release has stats: any other entity, or none, gets a message and starts no activity.
void refresh_release_stats(App& app) {
    std::optional<std::int64_t> release_id;
    if (auto state = app.state.read()) {
        release_id = state->details.shown.release_id;
    }
    if (!release_id) {
        set_status(app, ui_text(app, "NoReleaseSelectedMessage"));
        return;
    }
    if (!begin_activity(app, ui_text(app, "StatusLoading"), Progress::Silent)) {
        return;
    }
    run_step(
        app,
        [context = request_context(app), release = *release_id] {
            return fetch_release_stats(context.client, release, context.token, context.words);
        },
        [release = *release_id](App& app, Result<std::string> stats) {
            // A failed read shows the error and leaves the stats already shown in place.
            if (!stats) {
                show_error(app, stats.error());
                return;
            }
            if (auto state = app.state.write()) {
                // Only onto the release they were read for: another may have been opened meanwhile.
                if (state->details.shown.release_id != release) {
                    return;
                }
                state->details.shown.stats = std::move(stats.value());
            }
            // Runs after the write lock is released, because details_text takes a read lock of its
            // own.
            app.ui.set_text(C::details_text_box, details_text(app));
            set_status(app, ui_text(app, "StatusLoaded"));
        });
}

namespace {

using E = EventKind;

// The following predicates decide, from the related line selected, which menu entries apply.
std::optional<SearchResult> selected_related(App& app) {
    return selected_entry(app, C::related_list, &AppState::details, &DetailsPageState::related);
}

bool related_selected(App& app) {
    return selected_related(app).has_value();
}

bool release_selected(App& app) {
    const auto item = selected_related(app);
    return item && is_release(*item);
}

bool more_related(App& app) {
    return can_load_more(app, &AppState::details, &DetailsPageState::related_pagination);
}

// The related line selected, else the entity shown.
std::optional<std::string> details_link(App& app) {
    if (const auto item = selected_related(app)) {
        if (auto link = item_link(app, item->uri)) {
            return link;
        }
    }
    auto state = app.state.read();
    if (!state || text::is_blank(state->details.shown.web_url)) {
        return std::nullopt;
    }
    return state->details.shown.web_url;
}

// A related release selected, else the release shown.
std::optional<std::int64_t> details_release(App& app) {
    // A selected related line that is not a release does not hide the release shown; the shown
    // release is used instead.
    if (const auto item = selected_related(app); item && is_release(*item)) {
        return item->id;
    }
    return shown_release(app);
}

void open_selected_related(App& app) {
    // Tests the control's selection rather than the state, so an empty related list gives the
    // message instead of opening.
    if (app.ui.selection(C::related_list)) {
        open_related_item(app);
    } else {
        set_status(app, ui_text(app, "NoOpenableSelectionMessage"));
    }
}

const std::vector<SearchResult>& related_of(const AppState& state) {
    return state.details.related;
}

// After a sign-in or sign-out: the related lines and the details say what the user owns.
void reword_owned_details(App& app) {
    // Passes related_of as the accessor so reword_hits rebuilds the related lines from the state
    // with the current ownership.
    reword_hits(app, C::related_list, related_of);
    app.ui.set_text(C::details_text_box, details_text(app));
}

void reword_details_page(App& app) {
    reword_owned_details(app);
    name_details_text(app);
}

// Each route binds an event on a control to its handler; the copy link button gives no Starts
// value.
constexpr std::array kRoutes{
    Route{E::button_click, C::refresh_stats_button, refresh_release_stats, Starts::Activity},
    Route{E::button_click, C::details_add_to_collection_button, add_release_to_collection, Starts::Activity},
    Route{E::button_click, C::details_add_to_wantlist_button, add_release_to_wantlist, Starts::Activity},
    Route{E::button_click, C::details_copy_link_button, copy_link},
    Route{E::list_double_click, C::related_list, open_related_item, Starts::Activity},
};

// The last member of each entry is the test for it: the collection and wantlist entries use
// release_selected, so they apply only to a release line.
constexpr std::array kRelatedMenu{
    MenuEntry{C::related_open_details_item, open_related_item, Starts::Activity, related_selected},
    MenuEntry{C::related_add_to_collection_item, add_release_to_collection, Starts::Activity,
              release_selected},
    MenuEntry{C::related_add_to_wantlist_item, add_release_to_wantlist, Starts::Activity, release_selected},
    MenuEntry{C::related_copy_link_item, copy_link, Starts::Nothing, has_current_link},
    MenuEntry{C::related_open_in_browser_item, open_in_browser, Starts::Nothing, has_current_link},
    MenuEntry{C::related_load_more_item, load_more_related, Starts::Activity, more_related},
};

constexpr std::array kMenus{
    PageMenu{C::related_menu, C::related_list, kRelatedMenu},
};

}  // namespace

// None both when the state cannot be read and when the entity shown carries no release id.
std::optional<std::int64_t> shown_release(App& app) {
    auto state = app.state.read();
    return state ? state->details.shown.release_id : std::nullopt;
}

// Wires this file's handlers into the page table; the page has no enter routes.
constexpr PageDescription kDetailsPage{
    .tab = C::details_tab,
    .routes = kRoutes,
    .enter_routes = {},
    .menus = kMenus,
    .current_link = details_link,
    .selected_release = details_release,
    .open_selection = open_selected_related,
    .load_more = load_more_related,
    .reword = reword_details_page,
    .reword_owned = reword_owned_details,
};

}  // namespace cw
