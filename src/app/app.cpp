#include "app/app.hpp"

#include <array>
#include <utility>

#include "app/activity.hpp"
#include "app/details_page.hpp"
#include "app/list_view.hpp"
#include "app/owned_lines.hpp"
#include "app/page.hpp"
#include "app/page_support.hpp"
#include "app/routing.hpp"
#include "app/search_page.hpp"
#include "app/settings_page.hpp"
#include "app/window_table.hpp"
#include "core/client/product.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

// The lines of the lists in the active language; the user's place in each stays.
void reword_lists(App& app) {
    std::vector<std::string> results;
    std::vector<std::string> related;
    if (auto state = app.state.read()) {
        for (const SearchResult& result : state->search.results) {
            results.push_back(owned_line(result, *state));
        }
        for (const SearchResult& item : state->details.related) {
            related.push_back(owned_line(item, *state));
        }
    }
    const std::pair<ControlId, const std::vector<std::string>*> lists[] = {
        {C::results_list, &results},
        {C::related_list, &related},
    };
    for (const auto& [list, lines] : lists) {
        const auto selection = app.ui.selection(list);
        app.ui.set_items(list, *lines);
        app.ui.set_selection(list, selection);
    }
    for (const PageDescription* page : pages()) {
        if (page->own_list) {
            reword_list(app, *page->own_list);
        }
    }
}

}  // namespace

Endpoints default_endpoints() {
    return Endpoints{std::string(kDiscogsApiBaseUrl), std::string(kDiscogsWebOrigin),
                     product::default_manifest_url()};
}

Result<std::unique_ptr<App>> start_app(Platform& platform, Toolkit& toolkit, const Endpoints& endpoints) {
    if (auto initialised = toolkit.initialise(); !initialised) {
        return initialised.error();
    }
    if (auto font = toolkit.set_default_font(FontSpec{"Segoe UI", 0, 0}); !font) {
        return font.error();
    }
    SettingsStore settings_store = SettingsStore::load(platform.app_data_folder(), platform.token_protector(),
                                                       endpoints.default_manifest_url, platform.now());
    const std::string stored_language = settings_store.settings().language_code;
    const std::vector<std::string> ui_languages = platform.preferred_ui_languages();
    Localizer localizer(
        stored_language.empty() ? std::nullopt : std::optional<std::string_view>(stored_language),
        ui_languages);
    auto link_resolver = LinkResolver::create();
    if (!link_resolver) {
        return link_resolver.error();
    }
    // Requests run on the worker; a cancelled one stops at once.
    http::WhileWaiting keep_waiting = [] { return keep_request_waiting(); };
    AppState state{
        .settings_store = std::move(settings_store),
        .client = DiscogsClient(endpoints.api_base_url, {}, keep_waiting),
        .update_checker = UpdateClient(product::user_agent(), keep_waiting),
        .link_resolver = std::move(link_resolver.value()),
        .localizer = std::move(localizer),
        .catalogue = std::make_shared<catalogue::CatalogueStore>(
            catalogue::catalogue_file(platform.local_data_folder())),
    };
    auto app = std::make_unique<App>(toolkit, platform, endpoints, std::move(state));
    if (auto built = build_main_window(*app); !built) {
        unbind_handlers(*app);
        return built.error();
    }
    return app;
}

Result<void> run_app(Platform& platform, Toolkit& toolkit, const Endpoints& endpoints) {
    auto app = start_app(platform, toolkit, endpoints);
    if (!app) {
        return app.error();
    }
    toolkit.run_message_loop();
    unbind_handlers(**app);
    return success();
}

void unbind_handlers(App& app) {
    if (auto registration = std::exchange(app.keyboard_handler, std::nullopt)) {
        app.ui.unbind(*registration);
    }
    if (auto registration = std::exchange(app.event_handler, std::nullopt)) {
        app.ui.unbind(*registration);
    }
}

Result<void> build_main_window(App& app) {
    for (const ControlSpec& spec : main_window_table()) {
        if (auto created = app.ui.create_control(spec); !created) {
            return created.error();
        }
    }
    app.event_handler =
        app.ui.bind(EventFilter::all, [&app](const ToolkitEvent& event) { route_event(app, event); });
    return success();
}

void on_window_ready(App& app) {
    app.keyboard_handler =
        app.ui.bind(EventFilter::keys_only, [&app](const ToolkitEvent& event) { dispatch_key(app, event); });

    const std::vector<std::string> ratings{"0", "1", "2", "3", "4", "5"};
    app.ui.set_items(C::collection_rating_combo, ratings);
    app.ui.set_items(C::wantlist_rating_combo, ratings);

    std::string manifest_url;
    // Each own list's user input starts with the user whose list was last shown, else the one signed in last.
    std::vector<std::pair<ControlId, std::string>> list_users;
    if (auto state = app.state.write()) {
        const AppSettings& settings = state->settings_store.settings();
        for (const PageDescription* page : pages()) {
            if (const OwnList* list = page->own_list) {
                list->slice.write(*state).view.order = stored_order(settings, *list);
            }
        }
        manifest_url = settings.update_manifest_url;
        for (const PageDescription* page : pages()) {
            if (const OwnList* list = page->own_list) {
                const std::string& browsed = settings.*(list->settings.browse_user);
                list_users.emplace_back(list->user_input,
                                        text::is_blank(browsed) ? settings.known_username : browsed);
            }
        }
    }
    // Setting an input raises its change event at once, so no borrow is held here.
    app.ui.set_text(C::update_manifest_input, manifest_url);
    for (const auto& [input, user] : list_users) {
        app.ui.set_text(input, user);
    }

    refresh_signed_in_label(app);
    apply_texts(app);
    refresh_history_combo(app);
    refresh_shortcut_list(app);
    update_selection_summary(app);
    for (const PageDescription* page : pages()) {
        if (page->own_list) {
            page->own_list->show_entry(app);
        }
    }

    app.ui.set_focus(C::search_query_input);
    std::optional<std::filesystem::path> kept_settings;
    if (auto state = app.state.read()) {
        kept_settings = state->settings_store.unreadable_file_kept_as();
    }
    if (kept_settings) {
        // Defaults are in use, so there is no token to check.
        const auto name = kept_settings->u8string();
        set_status(app,
                   ui_format(app, "SettingsUnreadableTemplate", {std::string(name.begin(), name.end())}));
        return;
    }
    // The search input is usable at once; the outcome of the check is said when it arrives.
    check_stored_token(app);
}

void on_window_close(App& app) {
    if (auto registration = std::exchange(app.keyboard_handler, std::nullopt)) {
        app.ui.unbind(*registration);
    }
    // Whatever runs is dropped: the window closes now, and the worker lets go as its transfer is aborted.
    abandon_activity(app);
    app.ui.post_quit();
}

void apply_texts(App& app) {
    // Menu items are worded after the pages' own controls.
    for (const ControlSpec& row : main_window_table()) {
        if (!row.text_key.empty() && row.kind != ControlKind::menu_item) {
            app.ui.set_text(row.id,
                            row.access_key ? ui_caption(app, row.text_key) : ui_text(app, row.text_key));
        }
    }
    // The token help names the protection of the platform the program runs on.
    app.ui.set_text(C::token_help_label,
                    ui_text(app, token_help_key(app.platform.token_protector().protection())));

    const auto mode = app.ui.selection(C::search_mode_combo);
    std::vector<std::string> modes;
    for (SearchMode m : kSearchModes) {
        modes.push_back(ui_text(app, search_mode_display_key(m)));
    }
    app.ui.set_items(C::search_mode_combo, modes);
    app.ui.set_selection(C::search_mode_combo, std::min(mode.value_or(0), kSearchModes.size() - 1));

    std::vector<std::string> languages;
    for (const SupportedLanguage& language : kSupportedLanguages) {
        languages.emplace_back(language.display_name);
    }
    std::string active_language;
    if (auto state = app.state.read()) {
        active_language = state->localizer.language_code();
    }
    app.ui.set_items(C::language_combo, languages);
    app.ui.set_selection(C::language_combo, language_index(active_language));

    for (const ControlSpec& row : main_window_table()) {
        if (!row.text_key.empty() && row.kind == ControlKind::menu_item) {
            app.ui.set_text(row.id, ui_text(app, row.text_key));
        }
    }

    refresh_signed_in_label(app);
    reword_lists(app);
    std::string details_text;
    if (auto state = app.state.read()) {
        details_text = shown_details_text(*state);
    }
    app.ui.set_text(C::details_text_box, details_text);
    name_details_text(app);
    update_selection_summary(app);
    // Only the texts: what the user typed or chose and has not saved stays.
    for (const PageDescription* page : pages()) {
        if (page->own_list) {
            page->own_list->reword_entry(app);
        }
    }
    refresh_shortcut_list(app);
}

std::optional<std::string> stored_token(App& app) {
    auto state = app.state.read();
    if (!state) {
        return std::nullopt;
    }
    return state->session_token;
}

RequestContext request_context(App& app) {
    auto state = app.state.read();
    if (!state) {
        return RequestContext{.client = DiscogsClient(app.endpoints.api_base_url),
                              .token = std::nullopt,
                              .words = Localizer("en")};
    }
    return RequestContext{.client = state->client,
                          .token = state->session_token,
                          .words = state->localizer,
                          .catalogue = state->catalogue,
                          .user = state->signed_in_user};
}

std::string ui_text(App& app, std::string_view key) {
    auto state = app.state.read();
    if (!state) {
        return std::string(key);
    }
    return state->localizer.text(key);
}

std::string ui_caption(App& app, std::string_view key) {
    auto state = app.state.read();
    if (!state) {
        return std::string(key);
    }
    return state->localizer.caption(key);
}

Localizer ui_words(App& app) {
    auto state = app.state.read();
    return state ? state->localizer : Localizer("en");
}

std::string ui_format(App& app, std::string_view key, const std::vector<std::string>& args) {
    auto state = app.state.read();
    if (!state) {
        return std::string(key);
    }
    return state->localizer.format(key, args);
}

}  // namespace cw
