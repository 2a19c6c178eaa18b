#include "app/wantlist_page.hpp"

#include "app/details_page.hpp"
#include "app/page_support.hpp"
#include "app/routing.hpp"
#include "core/client/entities.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

std::string wantlist_user(App& app) {
    return text::trim(app.ui.text(C::wantlist_user_input));
}

std::string editor_text(const WantlistItem& entry, const std::string& rating_label,
                        const std::string& notes_label) {
    std::vector<std::string> sections{wantlist_item_line(entry),
                                      rating_label + ": " + std::to_string(entry.rating)};
    if (!text::is_blank(entry.notes)) {
        sections.push_back(notes_label + ":\r\n" + entry.notes);
    }
    if (!text::is_blank(entry.resource_url)) {
        sections.push_back(entry.resource_url);
    }
    return join_texts(sections, SECTION_BREAK);
}

// After a change succeeded: say so, then show the wantlist as the service now has it.
void report_change(App& app, const Result<void>& changed, std::string_view success_key) {
    if (!changed) {
        show_error(app, changed.error());
        return;
    }
    set_status(app, ui_text(app, success_key));
    refresh_wantlist(app);
}

}  // namespace

bool is_own_wantlist(App& app) {
    const std::string signed_in = signed_in_user(app);
    return !text::is_blank(signed_in) && text::ascii_iequals(signed_in, wantlist_user(app));
}

void refresh_wantlist(App& app) {
    const std::string user = wantlist_user(app);
    if (text::is_blank(user)) {
        set_status(app, ui_text(app, "WantlistUserMissingMessage"));
        return;
    }
    set_status(app, ui_text(app, "StatusLoading"));
    const auto token = stored_token(app);
    auto entries = call_service(app, [&](const DiscogsClient& c) { return fetch_wantlist(c, user, token); });
    if (!entries) {
        show_error(app, entries.error());
        return;
    }
    const std::size_t count = entries->size();
    std::vector<std::string> lines;
    lines.reserve(count);
    for (const WantlistItem& entry : *entries) {
        lines.push_back(wantlist_item_line(entry));
    }
    if (auto state = app.state.write()) {
        state->wantlist_items = std::move(entries.value());
        state->settings_store.settings().wantlist_browse_user = user;
        // The wantlist is shown even when the browse user cannot be remembered.
        (void)state->settings_store.save();
    }
    app.ui.set_items(C::wantlist_items_list, lines);
    app.ui.set_selection(C::wantlist_items_list, count > 0 ? std::optional<std::size_t>(0) : std::nullopt);
    show_wantlist_item(app);
    set_status(app, ui_format(app, "StatusWantlistLoadedTemplate", {std::to_string(count)}));
}

void show_wantlist_item(App& app) {
    const auto entry = selected_entry(app, C::wantlist_items_list, &AppState::wantlist_items);
    if (!entry) {
        app.ui.set_text(C::wantlist_editor_box, "");
        app.ui.set_text(C::wantlist_notes_box, "");
        app.ui.set_selection(C::wantlist_rating_combo, 0);
        return;
    }
    app.ui.set_text(C::wantlist_editor_box,
                    editor_text(*entry, ui_text(app, "RatingLabel"), ui_text(app, "WantlistNotesLabel")));
    app.ui.set_text(C::wantlist_notes_box, entry->notes);
    app.ui.set_selection(C::wantlist_rating_combo, rating_entry(entry->rating));
}

void save_wantlist_item(App& app) {
    if (!is_own_wantlist(app)) {
        set_status(app, ui_text(app, "NotSignedIn"));
        return;
    }
    const auto entry = selected_entry(app, C::wantlist_items_list, &AppState::wantlist_items);
    if (!entry) {
        return;
    }
    const std::string notes = app.ui.text(C::wantlist_notes_box);
    const std::int64_t rating = chosen_rating(app, C::wantlist_rating_combo);
    const std::string user = signed_in_user(app);
    const auto token = stored_token(app);
    const auto saved = call_service(app, [&](const DiscogsClient& c) {
        return update_wantlist_item(c, user, entry->release_id, notes, rating, token);
    });
    report_change(app, saved, "StatusSaved");
}

void remove_wantlist_item(App& app) {
    if (!is_own_wantlist(app)) {
        set_status(app, ui_text(app, "NotSignedIn"));
        return;
    }
    const auto entry = selected_entry(app, C::wantlist_items_list, &AppState::wantlist_items);
    if (!entry) {
        return;
    }
    const std::string user = signed_in_user(app);
    const auto token = stored_token(app);
    const auto removed = call_service(
        app, [&](const DiscogsClient& c) { return remove_from_wantlist(c, user, entry->release_id, token); });
    report_change(app, removed, "StatusRemoved");
}

void open_wantlist_item(App& app) {
    const auto entry = selected_entry(app, C::wantlist_items_list, &AppState::wantlist_items);
    if (!entry) {
        return;
    }
    SearchResult release;
    release.type_label = "Release";
    release.title = entry->title;
    release.id = entry->release_id;
    const auto token = stored_token(app);
    auto entity =
        call_service(app, [&](const DiscogsClient& c) { return open_search_result(c, release, token); });
    if (!entity) {
        show_error(app, entity.error());
        return;
    }
    show_details(app, std::move(entity.value()));
    present_details(app);
    set_status(app, ui_text(app, "StatusLoaded"));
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
    const auto token = stored_token(app);
    const auto added = call_service(app, [&](const DiscogsClient& c) {
        return add_to_wantlist(c, user, *release_id, std::string(), 0, token);
    });
    if (!added) {
        show_error(app, added.error());
        return;
    }
    app.ui.set_text(C::wantlist_user_input, user);
    set_status(app, ui_text(app, "StatusSaved"));
    refresh_wantlist(app);
}

}  // namespace cw
