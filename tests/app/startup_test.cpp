/*
 * Checks how the program starts and how its main window is built. The ShellTest cases start the
 * app against a fake platform, the recording toolkit and the fake service. They check the window's
 * first state: the language picked, the inputs filled from stored settings, and the stored token
 * validated once the window is ready. The RunApp cases call run_app directly. They check that a
 * failure before the message loop returns the toolkit's message with no handlers left bound, and
 * that closing the window ends the loop. The MainWindow cases check the static tables the window
 * is built from: control order, names, labels, catalog keys, routes, layout and the shared table
 * of tab stops.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/page.hpp"
#include "app/routing.hpp"
#include "app/window_table.hpp"
#include "core/localization/catalog.hpp"
#include "core/localization/localizer.hpp"
#include "core/shortcuts/shortcuts.hpp"
#include "shell_fixture.hpp"
#include "support/test_data.hpp"
#include "support/words.hpp"

namespace cw::test {
namespace {

using C = ControlId;

TEST_F(ShellTest, FirstStartWithoutSettingsFile) {
    // Both preferred languages are supported, but the first is en-GB, so English is picked.
    platform.ui_languages = {"en-GB", "pl-PL"};
    open_window();

    // With no settings file, the window is ready with every input empty and focus in the search
    // query.
    EXPECT_EQ(status(), english("StatusReady"));
    EXPECT_EQ(ui.focus(), C::search_query_input);
    EXPECT_EQ(ui.selection_of(C::language_combo), 0u);
    for (C input : {C::search_query_input, C::link_input, C::collection_user_input, C::wantlist_user_input,
                    C::update_manifest_input, C::token_input}) {
        EXPECT_EQ(text(input), "") << control_name(input);
    }
    EXPECT_TRUE(ui.items_of(C::search_history_combo).empty());
    EXPECT_EQ(text(C::signed_in_label), english("NotSignedIn"));
    EXPECT_EQ(text(C::search_button), english("SearchButton"));
    // Nine search modes are listed once the window is ready, with the first selected.
    EXPECT_EQ(ui.items_of(C::search_mode_combo).size(), 9u);
    EXPECT_EQ(ui.selection_of(C::search_mode_combo), 0u);
    // Ratings are listed as the texts "0" to "5".
    EXPECT_EQ(ui.items_of(C::collection_rating_combo),
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    // Showing the (absent) collection item puts the rating on entry 0.
    EXPECT_EQ(ui.selection_of(C::collection_rating_combo), 0u);
    // Texts without a catalog key keep what they were created with.
    EXPECT_EQ(text(C::details_title_label), "No selection");
    // Without a stored token, nothing is sent to the service at start.
    EXPECT_EQ(service.request_count(), 0u) << "no token, no request";

    // Closing the window posts a quit and writes no settings file.
    ui.raise(EventKind::window_close, C::main_window);
    EXPECT_TRUE(ui.quit_posted());
    EXPECT_FALSE(std::filesystem::exists(platform.settings_file())) << "nothing is saved on close";
}

TEST_F(ShellTest, FirstStartTakesTheLanguageFromTheFirstPreferredUiLanguage) {
    struct Case {
        std::vector<std::string> languages;
        std::size_t combo;
        std::string_view code;
    };
    // Only the first preferred language is looked at. "pl-PL" gives Polish even with en-US after
    // it. "fil-PH" falls back to English instead of trying "de-DE". An empty list gives English.
    for (const Case& c :
         {Case{{"pl-PL", "en-US"}, 1, "pl"}, Case{{"fil-PH", "de-DE"}, 0, "en"}, Case{{}, 0, "en"}}) {
        FakePlatform fresh;
        fresh.ui_languages = c.languages;
        RecordingToolkit window;
        // Each case needs its own platform and window. The handlers are unbound before both go out
        // of scope.
        auto started = start_app(fresh, window, endpoints());
        ASSERT_TRUE(started);
        wait_for_saves(window, **started);
        window.run_message_loop();
        EXPECT_EQ(window.selection_of(C::language_combo), c.combo) << c.code;
        EXPECT_EQ(window.text_of(C::search_button), Localizer(c.code).text("SearchButton"));
        unbind_handlers(**started);
    }
}

// The code "PL" matches Polish regardless of case, and every text is Polish: tabs, menu items and
// the status.
TEST_F(ShellTest, StoredLanguageInCapitalsShowsPolish) {
    platform.write_settings(R"({"language_code": "PL"})");
    open_window();
    EXPECT_EQ(ui.selection_of(C::language_combo), 1u);
    EXPECT_EQ(text(C::search_tab), polish("SearchTab"));
    EXPECT_EQ(text(C::results_open_details_item), polish("OpenDetailsButton"));
    EXPECT_EQ(status(), polish("StatusReady"));
}

TEST_F(ShellTest, UserInputsComeFromTheBrowseUsersOrTheKnownUser) {
    // The blank collection browse user falls back to the known username. The non-blank wantlist
    // user and the manifest address are shown untrimmed.
    platform.write_settings(R"({"known_username": "owner", "collection_browse_user": "   ",
        "wantlist_browse_user": " other ", "update_manifest_url": " https://example.test/m.json "})");
    open_window();
    EXPECT_EQ(text(C::collection_user_input), "owner");
    EXPECT_EQ(text(C::wantlist_user_input), " other ") << "copied as stored";
    EXPECT_EQ(text(C::update_manifest_input), " https://example.test/m.json ");
}

TEST_F(ShellTest, StoredTokenIsValidatedWhenTheWindowIsReady) {
    // The token is written protected, as the program writes it, so startup has to unprotect it
    // before sending it.
    write_settings_with_token("secret-token");
    service.answer(
        "GET", "/oauth/identity",
        json_answer(R"({"id": 1, "username": "vinyl_fan", "resource_url": "x", "consumer_name": "c"})"));
    open_window();

    // Exactly one identity request goes out once the window is ready. The token appears in the
    // masked input, and focus stays in the search query.
    ASSERT_EQ(requests_to("/oauth/identity"), 1u);
    EXPECT_EQ(service.last_request().header("Authorization"), "Discogs token=secret-token");
    EXPECT_EQ(text(C::token_input), "secret-token");
    EXPECT_EQ(text(C::signed_in_label), "Signed in as vinyl_fan.");
    EXPECT_EQ(text(C::collection_user_input), "vinyl_fan");
    EXPECT_EQ(ui.focus(), C::search_query_input);
    // The validation's outcome has replaced the Ready status.
    EXPECT_NE(status(), english("StatusReady"));
}

TEST_F(ShellTest, RejectedStoredTokenIsReportedAndKept) {
    // A rejected token stays in the input so it can be corrected, while the window shows the user
    // as signed out.
    write_settings_with_token("stale");
    service.answer("GET", "/oauth/identity", json_answer(R"({"message": "You must authenticate."})", 401));
    open_window();

    EXPECT_EQ(status(), "Error: Discogs request failed: oauth/identity");
    EXPECT_EQ(text(C::token_input), "stale");
    EXPECT_EQ(text(C::signed_in_label), english("NotSignedIn"));
    EXPECT_EQ(ui.focus(), C::search_query_input);
}

TEST_F(ShellTest, UnreadableStoredTokenCountsAsNone) {
    // A stored value that does not unprotect is treated as no token: no request is sent, the
    // status stays Ready and the input is empty.
    platform.write_settings(R"({"encrypted_token": "bm90IG91cnM="})");
    open_window();
    EXPECT_EQ(service.request_count(), 0u);
    EXPECT_EQ(status(), english("StatusReady"));
    EXPECT_EQ(text(C::token_input), "");
}

TEST_F(ShellTest, ApplyingTextsKeepsTheSearchModeAndResetsTheRelatedLabel) {
    open_window();
    // The selection and the related label are changed directly, to see what apply_texts keeps and
    // what it resets.
    ui.set_selection(C::search_mode_combo, 4);
    ui.set_text(C::related_label, "Master versions");
    {
        // The language is switched in the state itself, not through the settings page. The braces
        // end the write hold before apply_texts runs.
        auto state = app->state.write();
        ASSERT_TRUE(state) << "the state is held elsewhere";
        state->localizer.set_language("pl");
    }
    apply_texts(*app);
    EXPECT_EQ(ui.selection_of(C::search_mode_combo), 4u);
    EXPECT_EQ(ui.items_of(C::search_mode_combo)[4], polish("SearchModeLabelType"));
    // The related label goes back to its catalog text, losing the value set above.
    EXPECT_EQ(text(C::related_label), polish("DetailsRelatedLabel"));
    EXPECT_EQ(ui.selection_of(C::language_combo), 1u);
}

// Each failing setup step (toolkit, font, control creation) ends run_app with that step's message.
// The session never runs, and no handler is left bound.
TEST(RunApp, FailuresBeforeTheLoopEndTheProgramWithTheToolkitText) {
    struct Case {
        std::string name;
        std::function<void(RecordingToolkit&)> arrange;
        std::string message;
    };
    const std::vector<Case> cases{
        {"toolkit", [](RecordingToolkit& t) { t.fail_initialise = "no display"; }, "no display"},
        {"font", [](RecordingToolkit& t) { t.fail_font = "no font"; }, "no font"},
        {"control", [](RecordingToolkit& t) { t.fail_create = C::results_list; },
         "cannot create results_list"},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        RecordingToolkit toolkit;
        bool session_ran = false;
        toolkit.session = [&](RecordingToolkit&) { session_ran = true; };
        c.arrange(toolkit);
        // These tests have no fixture service, so they use the default endpoints.
        auto result = run_app(platform, toolkit, default_endpoints());
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_FALSE(session_ran) << "the loop never ran";
        EXPECT_EQ(toolkit.bound_handlers(), 0u) << c.name;
    }
}

TEST(RunApp, ClosingTheWindowEndsTheLoopAndReleasesTheHandlers) {
    FakePlatform platform;
    RecordingToolkit toolkit;
    std::size_t bound_while_open = 0;
    // The session runs inside the loop. While it runs, the bound handlers are counted, and then
    // the window is closed.
    toolkit.session = [&](RecordingToolkit& window) {
        bound_while_open = window.bound_handlers();
        window.raise(EventKind::window_close, C::main_window);
    };
    ASSERT_TRUE(run_app(platform, toolkit, default_endpoints()));
    // Exactly two handlers are bound while the window is open, and none remain after the loop
    // ends.
    EXPECT_EQ(bound_while_open, 2u) << "the event handler and the keyboard handler";
    EXPECT_TRUE(toolkit.quit_posted());
    EXPECT_EQ(toolkit.bound_handlers(), 0u);
    ASSERT_TRUE(toolkit.default_font());
    // The default font is Segoe UI with a height of 0.
    EXPECT_EQ(toolkit.default_font()->face, "Segoe UI");
    EXPECT_EQ(toolkit.default_font()->height, 0);
}

// The window is built from the one list of controls: each control once, in the list's order, which is
// the order of the ids; Tab reaches exactly the controls a user can work.
TEST(MainWindow, CreationFollowsTheListOfControls) {
    FakePlatform platform;
    RecordingToolkit toolkit;
    // start_app without running the loop is enough to inspect how the controls were created.
    auto app = start_app(platform, toolkit, default_endpoints());
    ASSERT_TRUE(app);
    using K = ControlKind;
    const auto& order = toolkit.creation_order();
    // Exactly kControlIdCount controls are created in id order, so order[i] converts to i.
    ASSERT_EQ(order.size(), kControlIdCount);
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(order[i]), i) << control_name(order[i]);
        const ControlSpec& spec = toolkit.control(order[i]).spec;
        EXPECT_EQ(spec.id, order[i]);
        // The tab stops are exactly the kinds a user can work: inputs, text boxes, lists,
        // drop-downs and buttons. Every other kind must have tab_stop off.
        const bool focusable = spec.kind == K::input || spec.kind == K::text_box || spec.kind == K::list ||
                               spec.kind == K::drop_down || spec.kind == K::button;
        EXPECT_EQ(spec.tab_stop, focusable) << control_name(spec.id);
    }
    unbind_handlers(**app);
}

// A control's name says what it is: names are distinct snake_case words ending in the word of their kind.
TEST(MainWindow, ControlNamesAreDistinctAndEndInTheirKind) {
    using K = ControlKind;
    // The status bar's name ends in "_label" like a label's, and the tab container's suffix is the
    // whole word "tabs".
    const auto suffix = [](K kind) -> std::string_view {
        switch (kind) {
            case K::window:
                return "_window";
            case K::tab_container:
                return "tabs";
            case K::status_bar:
                return "_label";
            case K::page:
                return "_tab";
            case K::popup_menu:
                return "_menu";
            case K::menu_item:
                return "_item";
            case K::label:
                return "_label";
            case K::input:
                return "_input";
            case K::text_box:
                return "_box";
            case K::list:
                return "_list";
            case K::drop_down:
                return "_combo";
            case K::button:
                return "_button";
        }
        // Reached only for a kind outside the switch; "?" then fails the suffix check.
        return "?";
    };
    std::vector<std::string_view> names;
    for (const ControlSpec& spec : main_window_table()) {
        const std::string_view name = control_name(spec.id);
        EXPECT_TRUE(name.ends_with(suffix(spec.kind))) << name;
        // Names may contain only lowercase letters and underscores.
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || c == '_';
        })) << name;
        names.push_back(name);
    }
    // Sorting puts equal names next to each other, so adjacent_find reports any duplicate.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name occurs twice";
    // One past the last id gets the fallback name.
    EXPECT_EQ(control_name(static_cast<ControlId>(kControlIdCount)), "unknown_control");
}

// Every tab stop has a name a screen reader says: its label, a button's own caption, or (the details
// text) what it shows; every label that names a control gets a text of the catalog.
TEST(MainWindow, EveryTabStopIsNamed) {
    for (const ControlSpec& spec : main_window_table()) {
        if (!spec.tab_stop) {
            continue;
        }
        // Buttons are named by their own caption, and details_text_box by the text it shows. Every
        // other tab stop needs a label control.
        const bool own_caption = spec.kind == ControlKind::button || spec.id == C::details_text_box;
        EXPECT_TRUE(own_caption || spec.label.has_value()) << control_name(spec.id);
        if (spec.kind == ControlKind::button) {
            EXPECT_FALSE(spec.text_key.empty()) << control_name(spec.id);
        }
        // shortcut_action_label is skipped because its text is the selected action's name, not a
        // catalog text.
        if (spec.label && spec.label != C::shortcut_action_label) {
            EXPECT_FALSE(control_spec(*spec.label).text_key.empty()) << control_name(*spec.label);
        }
    }
}

// Every text key of the list is a key of every language's catalog.
TEST(MainWindow, EveryTextKeyIsInEveryCatalog) {
    // Counts the text keys, so the test fails if the table has none.
    std::size_t keys = 0;
    for (const ControlSpec& spec : main_window_table()) {
        if (spec.text_key.empty()) {
            continue;
        }
        ++keys;
        for (const SupportedLanguage& language : kSupportedLanguages) {
            const auto table = catalog_table(language.code);
            EXPECT_TRUE(std::any_of(table.begin(), table.end(),
                                    [&](const CatalogEntry& entry) { return entry.key == spec.text_key; }))
                << control_name(spec.id) << " " << spec.text_key << " " << language.code;
        }
        // Window-level texts are not captions: labels, buttons, menu items and submenus carry access keys.
        if (spec.access_key) {
            // Access keys are allowed only on labels, buttons, menu items and submenus. A submenu
            // here means a popup menu whose parent is not the main window.
            EXPECT_TRUE(spec.kind == ControlKind::label || spec.kind == ControlKind::button ||
                        spec.kind == ControlKind::menu_item ||
                        (spec.kind == ControlKind::popup_menu && spec.parent != C::main_window))
                << control_name(spec.id);
        }
    }
    EXPECT_GT(keys, 0u);
}

// Every route names a control of its page that raises its event, no event is routed twice, every button
// and menu item runs something, and every bindable action runs a handler.
TEST(MainWindow, EveryRouteNamesAControlThatRaisesItsEvent) {
    using K = ControlKind;
    using E = EventKind;
    // Maps each event to the control kinds that can raise it. Context menus come from lists and
    // drop-downs; key presses come from inputs and drop-downs.
    const auto raises = [](E event, K kind) {
        switch (event) {
            case E::window_ready:
            case E::window_close:
                return kind == K::window;
            case E::button_click:
                return kind == K::button;
            case E::list_selection:
            case E::list_double_click:
                return kind == K::list;
            case E::drop_down_change:
                return kind == K::drop_down;
            case E::input_text_change:
                return kind == K::input;
            case E::menu_item:
                return kind == K::menu_item;
            case E::context_menu:
                return kind == K::list || kind == K::drop_down;
            case E::key_down:
            case E::system_key_down:
                return kind == K::input || kind == K::drop_down;
        }
        return false;
    };
    std::vector<std::pair<EventKind, ControlId>> routed;
    // An ASSERT inside the lambda returns only from the lambda, so an out-of-range id skips that
    // one check instead of reaching control_spec.
    const auto check = [&](const Route& route) {
        ASSERT_LT(static_cast<std::size_t>(route.control), kControlIdCount);
        EXPECT_TRUE(raises(route.kind, control_spec(route.control).kind)) << control_name(route.control);
        EXPECT_NE(route.handler, nullptr) << control_name(route.control);
        routed.emplace_back(route.kind, route.control);
    };
    for (const Route& route : window_routes()) {
        check(route);
    }
    for (std::size_t index = 0; index < pages().size(); ++index) {
        const PageDescription& page = *pages()[index];
        EXPECT_EQ(page_index(page.tab), index);
        EXPECT_EQ(page_number(page), index);
        // A page routes only its own controls, and Enter only in its single-line inputs and drop-downs.
        for (const Route& route : page.routes) {
            check(route);
            EXPECT_EQ(control_spec(route.control).parent, page.tab) << control_name(route.control);
        }
        for (const Route& route : page.enter_routes) {
            check(route);
            EXPECT_EQ(route.kind, E::key_down) << control_name(route.control);
            EXPECT_EQ(control_spec(route.control).parent, page.tab) << control_name(route.control);
        }
        for (const PageMenu& menu : page.menus) {
            EXPECT_EQ(control_spec(menu.menu).kind, K::popup_menu) << control_name(menu.menu);
            // A context menu is checked as a route with an empty handler, so its owner must be a
            // list or drop-down.
            check(Route{E::context_menu, menu.owner, [](App&) {}});
            EXPECT_EQ(control_spec(menu.owner).parent, page.tab) << control_name(menu.owner);
            for (const MenuEntry& entry : menu.entries) {
                check(Route{E::menu_item, entry.item, entry.handler});
                // An item of the menu, or of one of its submenus.
                const ControlId parent = *control_spec(entry.item).parent;
                EXPECT_TRUE(parent == menu.menu || control_spec(parent).parent == menu.menu)
                    << control_name(entry.item);
            }
        }
    }
    // The first match wins, so no event of a control is routed twice.
    std::sort(routed.begin(), routed.end());
    EXPECT_EQ(std::adjacent_find(routed.begin(), routed.end()), routed.end()) << "an event is routed twice";
    // Every menu item and button does something.
    for (const ControlSpec& spec : main_window_table()) {
        if (spec.kind == K::menu_item || spec.kind == K::button) {
            const auto kind = spec.kind == K::button ? E::button_click : E::menu_item;
            EXPECT_TRUE(std::binary_search(routed.begin(), routed.end(), std::pair{kind, spec.id}))
                << control_name(spec.id);
        }
    }
    // action_routes runs parallel to kShortcutActions: same size, same ids in the same order, and
    // each has a handler.
    ASSERT_EQ(action_routes().size(), kShortcutActions.size());
    for (std::size_t i = 0; i < kShortcutActions.size(); ++i) {
        EXPECT_EQ(action_routes()[i].id, kShortcutActions[i].id);
        EXPECT_NE(action_routes()[i].handler, nullptr) << kShortcutActions[i].id;
    }
}

TEST(MainWindow, ControlDetailsFollowTheWindowTables) {
    FakePlatform platform;
    RecordingToolkit toolkit;
    // The message loop is never run, so the controls keep the texts and items they were created
    // with.
    auto app = start_app(platform, toolkit, default_endpoints());
    ASSERT_TRUE(app);
    struct Case {
        ControlId id;
        std::optional<ControlId> parent;
        std::string text;
    };
    const std::vector<Case> cases{
        {C::main_window, std::nullopt, "Cratewise Client"},
        {C::status_label, C::main_window, "Ready"},
        {C::search_button, C::search_tab, "Search"},
        {C::results_list, C::search_tab, ""},
        {C::details_title_label, C::details_tab, "No selection"},
        {C::save_rating_button, C::collection_tab, "Save rating or move"},
        {C::wantlist_notes_box, C::wantlist_tab, ""},
        {C::save_settings_button, C::settings_tab, "Save settings"},
        {C::clear_history_item, C::history_menu, "Clear history"},
    };
    for (const Case& c : cases) {
        const ControlSpec& spec = toolkit.control(c.id).spec;
        EXPECT_EQ(spec.parent, c.parent) << control_name(c.id);
        EXPECT_EQ(spec.text, c.text) << control_name(c.id);
    }
    EXPECT_TRUE(toolkit.control(C::token_input).spec.masked);
    EXPECT_TRUE(toolkit.control(C::search_query_input).spec.takes_focus);
    EXPECT_EQ(toolkit.focus(), C::search_query_input);
    const auto& editable = toolkit.control(C::field_value_box).spec;
    EXPECT_FALSE(editable.read_only);
    EXPECT_TRUE(editable.wrap);
    const auto& stats = toolkit.control(C::collection_stats_box).spec;
    EXPECT_TRUE(stats.read_only);
    EXPECT_TRUE(stats.wrap);
    EXPECT_FALSE(toolkit.control(C::details_text_box).spec.wrap);
    // Before the window is ready, each drop-down holds only its first item. The full lists appear
    // once it is ready, such as the nine search modes of the first test.
    EXPECT_EQ(toolkit.items_of(C::search_mode_combo), std::vector<std::string>{"All"});
    EXPECT_EQ(toolkit.items_of(C::language_combo), std::vector<std::string>{"English"});
    unbind_handlers(**app);
}

// Where a control sits is a property of the layout, not a number to copy: every control lies inside what
// holds it, and no two tab stops of a page cover each other.
TEST(MainWindow, ControlsLieInsideTheirPageAndTabStopsDoNotOverlap) {
    // A rectangle is inside when it has a positive size and lies entirely within 0..width and
    // 0..height.
    const auto inside = [](const Rect& rect, int width, int height) {
        return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
               rect.x + rect.width <= width && rect.y + rect.height <= height;
    };
    // A drop-down's rectangle includes its opened list; closed, it is one line high.
    const auto on_page = [](const ControlSpec& spec) {
        // A drop-down's height is capped at 30, so its opened list does not count as an overlap.
        Rect shown = spec.rect;
        if (spec.kind == ControlKind::drop_down) {
            shown.height = std::min(shown.height, 30);
        }
        return shown;
    };
    const auto overlap = [](const Rect& a, const Rect& b) {
        // The inequalities are strict, so rectangles that only touch at an edge do not overlap.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    const Rect window = control_spec(C::main_window).rect;
    const Rect tabs = control_spec(C::tabs).rect;
    // The status text lives in the window's status bar, below the pages, not in a rectangle of its own.
    EXPECT_EQ(control_spec(C::status_label).kind, ControlKind::status_bar);
    EXPECT_TRUE(inside(tabs, window.width, window.height));

    std::vector<std::vector<const ControlSpec*>> stops(pages().size());
    for (const ControlSpec& spec : main_window_table()) {
        // Only controls whose parent is a page are checked; page_index gives nullopt for any other
        // parent.
        const auto page = spec.parent ? page_index(*spec.parent) : std::nullopt;
        if (!page) {
            continue;
        }
        // Page controls are measured against the size of the tab container, not the window.
        EXPECT_TRUE(inside(spec.rect, tabs.width, tabs.height)) << control_name(spec.id);
        if (spec.tab_stop) {
            stops[*page].push_back(&spec);
        }
    }
    for (const auto& page : stops) {
        for (std::size_t i = 0; i < page.size(); ++i) {
            for (std::size_t j = i + 1; j < page.size(); ++j) {
                EXPECT_FALSE(overlap(on_page(*page[i]), on_page(*page[j])))
                    << control_name(page[i]->id) << " and " << control_name(page[j]->id);
            }
        }
    }
}

// The shared table of tab stops (tests/data/tab_stops.tsv), which the end-to-end tests and the Windows
// probe read too: each page's tab stops in Tab order, their kind, and the name and description a screen
// reader is given once the window is ready.
TEST_F(ShellTest, TabStopsFollowTheSharedTable) {
    open_window();
    // Page captions in tab order. A row's first column selects its page, and an unknown caption
    // fails the test.
    const std::vector<std::string_view> captions{"Search", "Details", "Collection", "Wantlist", "Settings"};
    std::vector<std::vector<std::string>> table(captions.size());
    std::istringstream lines(read_test_data("tab_stops.tsv"));
    for (std::string line; std::getline(lines, line);) {
        // Blank lines and lines starting with "#" are skipped.
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) {
            fields.push_back(cell);
        }
        // Short rows are padded to five fields, so a missing description compares as an empty
        // string.
        fields.resize(5);
        if (fields[4] == "{token help}") {
            // The help that names the protection the platform reports.
            fields[4] = english(token_help_key(platform.protector.protection()));
        }
        const auto page = std::find(captions.begin(), captions.end(), fields[0]);
        ASSERT_NE(page, captions.end()) << line;
        // Each row becomes "name kind accessible-name | description", the same shape as the window
        // side built below.
        table[static_cast<std::size_t>(page - captions.begin())].push_back(fields[1] + " " + fields[2] + " " +
                                                                           fields[3] + " | " + fields[4]);
    }

    const auto kind_of = [](const ControlSpec& spec) -> std::string {
        switch (spec.kind) {
            case ControlKind::input:
                // A masked input is listed as "password".
                return spec.masked ? "password" : "input";
            case ControlKind::text_box:
                return "text_box";
            case ControlKind::drop_down:
                return "drop_down";
            case ControlKind::button:
                return "button";
            case ControlKind::list:
                return "list";
            default:
                return "not a tab stop";
        }
    };
    std::vector<std::vector<std::string>> window(captions.size());
    // Walking creation order yields each page's tab stops in the order the table is expected to
    // list them.
    for (ControlId id : ui.creation_order()) {
        const ControlSpec& spec = ui.control(id).spec;
        const auto page = spec.parent ? page_index(*spec.parent) : std::nullopt;
        if (spec.tab_stop && page) {
            window[*page].push_back(std::string(control_name(id)) + " " + kind_of(spec) + " " +
                                    ui.accessible_name_of(id) + " | " + ui.accessible_description_of(id));
        }
    }
    for (std::size_t page = 0; page < captions.size(); ++page) {
        EXPECT_EQ(window[page], table[page]) << captions[page];
    }
}

}  // namespace
}  // namespace cw::test
