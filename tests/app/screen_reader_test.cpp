/*
 * Tests, through a recording toolkit and a fake service that returns canned JSON, how the main
 * window serves keyboard and screen reader users: where the focus lands after opening details,
 * what Enter does in each control, that the window stays usable while a request waits, accessible
 * names and descriptions in each language, where context menus open, and whether access keys are
 * unique. The fixture registers the service answers in SetUp, and open_everything loads search
 * results, collection and wantlist before a test acts on them. Each check reads the state the
 * toolkit recorded: its journal of events, the focus, the current page and accessible names. The
 * last test compares two tables in the README with the shortcut actions and the window table's
 * menus.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/window_table.hpp"
#include "core/shortcuts/shortcuts.hpp"
#include "core/text/text.hpp"
#include "pages_fixture.hpp"
#include "support/test_data.hpp"

namespace cw::test {
namespace {

using C = ControlId;

// The key code the tests pass to press_key as Enter, both with and without a modifier.
constexpr std::uint32_t VK_RETURN = 0x0D;

// The details name built from this body is "Release: Quiet Harbour", which four of the open cases
// expect.
constexpr std::string_view kRelease1001 = R"json({"id": 1001, "title": "Quiet Harbour",
    "uri": "https://www.discogs.com/release/1001-Quiet-Harbour"})json";
// Master 5 is the second search hit; opening it also fetches its versions, and those fill the
// related list.
constexpr std::string_view kMaster5 = R"json({"id": 5, "title": "Blue Train",
    "uri": "https://www.discogs.com/master/5-Blue-Train"})json";
// The single version, release 11, is the row the related-list cases open, so they expect a request
// to /releases/11.
constexpr std::string_view kVersions5 = R"json({"versions": [{"id": 11, "title": "Blue Train (Mono)"}]})json";
constexpr std::string_view kRelease11 = R"json({"id": 11, "title": "Blue Train (Mono)"})json";
constexpr std::string_view kRelease2002 = R"json({"id": 2002, "title": "Information Chase"})json";
constexpr std::string_view kRelease3003 = R"json({"id": 3003, "title": "Year Zero"})json";

// A single folder with id 0, so the collection is read from folders/0/releases.
constexpr std::string_view kFolders = R"({"folders": [{"id": 0, "count": 1, "name": "All"}]})";
// One collection row, release 2002, which the collection-page cases open from row 0.
constexpr std::string_view kCollection = R"({"pagination": {"pages": 1, "page": 1, "items": 1}, "releases": [
    {"id": 2002, "instance_id": 7, "folder_id": 1, "rating": 0,
     "basic_information": {"id": 2002, "title": "Information Chase", "artists": [{"name": "Bit Shifter"}]}}]})";
// One wanted release, 3003, which the wantlist-page cases open.
constexpr std::string_view kWants = R"({"pagination": {"pages": 1, "page": 1, "items": 1}, "wants": [
    {"id": 3003, "rating": 0, "basic_information": {"id": 3003, "title": "Year Zero",
     "artists": [{"name": "Nine Inch Nails"}]}}]})";

// The signed-in user "me" with one search result of each of two kinds, one collection item and one
// wanted release loaded, on the Search page.
class ScreenReaderTest : public SignedInTest {
  protected:
    // The search returns two hits: the release at row 0 and the master at row 1. The other answers
    // cover every path the open cases and refreshes below reach.
    void SetUp() override {
        service.answer("GET", "/database/search",
                       json_answer(search_answer(hit(1001, "release", "Gyp Heldbyg - Quiet Harbour") + ", " +
                                                 hit(5, "master", "Blue Train"))));
        service.answer("GET", "/releases/1001", json_answer(std::string(kRelease1001)));
        service.answer("GET", "/masters/5", json_answer(std::string(kMaster5)));
        service.answer("GET", "/masters/5/versions", json_answer(std::string(kVersions5)));
        service.answer("GET", "/releases/11", json_answer(std::string(kRelease11)));
        service.answer("GET", "/releases/2002", json_answer(std::string(kRelease2002)));
        service.answer("GET", "/releases/3003", json_answer(std::string(kRelease3003)));
        service.answer("GET", "/users/me/collection/folders", json_answer(std::string(kFolders)));
        service.answer("GET", "/users/me/collection/fields", json_answer(R"({"fields": []})"));
        service.answer("GET", "/users/me/collection/value", json_answer("{}"));
        service.answer("GET", "/users/me/collection/folders/0/releases",
                       json_answer(std::string(kCollection)));
        service.answer("GET", "/users/me/wants", json_answer(std::string(kWants)));
    }

    // Only the search and wantlist statuses are checked, because the wantlist refresh runs last
    // and its status replaces the collection's. It ends back on page 0 with the focus on the
    // results.
    void open_everything() {
        open_signed_in();
        ui.user_type(C::search_query_input, "harbour");
        ui.click(C::search_button);
        ASSERT_EQ(status(), "Loaded 2 results.");
        ui.click(C::refresh_collection_button);
        ui.click(C::refresh_wantlist_button);
        ASSERT_EQ(status(), "Loaded 1 wantlist item.");
        ui.set_current_page(0);
        ui.set_focus(C::results_list);
    }

    // The name a screen reader reads for the details text, which the tests compare before and
    // after an open.
    std::string details_name() const { return ui.accessible_name_of(C::details_text_box); }
};

// One way of opening details: the page it starts from, the user's steps, the one path it must
// request, and the details name it must leave behind.
struct OpenCase {
    std::string_view how;
    std::size_t page;  // the page the user is on
    std::function<void(RecordingToolkit&)> act;
    std::string_view path;  // the entity requested
    std::string_view name;  // what the details text is named afterwards
};

TEST_F(ScreenReaderTest, EveryOpenPutsTheFocusOnTheNamedDetailsText) {
    // Selects row 1, the master, and opens it, so the related list holds the master's versions for
    // the related cases.
    const auto open_master = [](RecordingToolkit& ui) {
        ui.user_select(C::results_list, 1);
        ui.double_click(C::results_list);
    };
    // Page 0 is Search, 2 is Collection and 3 is Wantlist; every case must end on page 1 with the
    // details shown.
    const std::vector<OpenCase> cases{
        {"results list", 0, [](RecordingToolkit& ui) { ui.double_click(C::results_list); }, "/releases/1001",
         "Release: Quiet Harbour"},
        {"results menu", 0,
         [](RecordingToolkit& ui) {
             ui.context_menu(C::results_list);
             ui.choose(C::results_open_details_item);
         },
         "/releases/1001", "Release: Quiet Harbour"},
        {"search page button", 0, [](RecordingToolkit& ui) { ui.click(C::search_open_details_button); },
         "/releases/1001", "Release: Quiet Harbour"},
        {"pasted link", 0,
         [](RecordingToolkit& ui) {
             ui.user_type(C::link_input, "https://www.discogs.com/release/1001");
             ui.click(C::open_link_button);
         },
         "/releases/1001", "Release: Quiet Harbour"},
        {"related list", 0,
         [&](RecordingToolkit& ui) {
             open_master(ui);
             ui.set_focus(C::related_list);
             ui.double_click(C::related_list);
         },
         "/releases/11", "Release: Blue Train (Mono)"},
        {"related menu", 0,
         [&](RecordingToolkit& ui) {
             open_master(ui);
             ui.context_menu(C::related_list);
             ui.choose(C::related_open_details_item);
         },
         "/releases/11", "Release: Blue Train (Mono)"},
        {"collection list", 2, [](RecordingToolkit& ui) { ui.double_click(C::collection_items_list); },
         "/releases/2002", "Release: Information Chase"},
        {"collection menu", 2,
         [](RecordingToolkit& ui) {
             ui.context_menu(C::collection_items_list);
             ui.choose(C::collection_open_details_item);
         },
         "/releases/2002", "Release: Information Chase"},
        {"collection button", 2, [](RecordingToolkit& ui) { ui.click(C::collection_open_details_button); },
         "/releases/2002", "Release: Information Chase"},
        {"wantlist list", 3, [](RecordingToolkit& ui) { ui.double_click(C::wantlist_items_list); },
         "/releases/3003", "Release: Year Zero"},
        {"wantlist menu", 3,
         [](RecordingToolkit& ui) {
             ui.context_menu(C::wantlist_items_list);
             ui.choose(C::wantlist_open_details_item);
         },
         "/releases/3003", "Release: Year Zero"},
        {"wantlist button", 3, [](RecordingToolkit& ui) { ui.click(C::wantlist_open_details_button); },
         "/releases/3003", "Release: Year Zero"},
    };
    open_everything();
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.how);
        ui.set_current_page(c.page);
        // Each case starts with the focus on the search query, so a passing case shows the open
        // moved the focus itself.
        ui.set_focus(C::search_query_input);
        // Counts are compared per case because several cases request the same path. The fourth
        // /releases/1001 case, for example, expects one more request than the third left.
        const std::size_t before = requests_to(std::string(c.path));
        c.act(ui);
        EXPECT_EQ(requests_to(std::string(c.path)), before + 1);
        EXPECT_EQ(ui.current_page(), 1u);
        EXPECT_EQ(ui.focus(), C::details_text_box);
        EXPECT_EQ(details_name(), c.name);
        // The page is shown before the focus goes into it, and the outcome is said last.
        const auto& journal = ui.journal();
        // Searching from the back finds this case's own events, since the journal keeps entries
        // from earlier cases.
        const auto page = std::find(journal.rbegin(), journal.rend(), "page 1");
        const auto focus = std::find(journal.rbegin(), journal.rend(), "focus details_text_box");
        ASSERT_NE(focus, journal.rend());
        // Reverse iterators nearer the end compare smaller. In a journal ending "page 1", "focus
        // details_text_box", "status", focus sits at rbegin+1 and page at rbegin+2, and 1 < 2
        // passes.
        EXPECT_LT(focus, page) << "the focus moved before the page was shown";
        // The loaded status must be the very last journal entry, after both the page switch and
        // the focus move.
        EXPECT_EQ(journal.back(), "status: " + english("StatusLoaded"));
    }
}

TEST_F(ScreenReaderTest, AFailedOpenLeavesTheFocusWhereItWas) {
    open_everything();
    // A 404 replaces the release's answer, so the open fails after the request is made.
    service.answer("GET", "/releases/1001", json_answer(R"({"message": "Release not found."})", 404));
    ui.set_focus(C::results_list);
    const std::string name = details_name();
    ui.double_click(C::results_list);
    EXPECT_EQ(ui.focus(), C::results_list);
    EXPECT_EQ(ui.current_page(), 0u);
    // The details name stays the same, so a failed open does not rename the details text.
    EXPECT_EQ(details_name(), name);

    // Text that is not a link fails before any request, and the focus stays in the link input.
    ui.user_type(C::link_input, "not a link");
    ui.click(C::open_link_button);
    EXPECT_EQ(ui.focus(), C::link_input);
    EXPECT_EQ(ui.current_page(), 0u);
}

TEST_F(ScreenReaderTest, TheDetailsTextIsNamedByThePageUntilAnEntityIsShownInEveryLanguage) {
    open_signed_in();
    EXPECT_EQ(details_name(), english("DetailsTab"));

    // Index 1 selects the language that the polish helper reads, as the next checks show.
    ui.user_select(C::language_combo, 1);
    ui.click(C::save_settings_button);
    EXPECT_EQ(details_name(), polish("DetailsTab"));
    // Guards the test: if both languages had the same word, the check above would prove nothing.
    EXPECT_NE(polish("DetailsTab"), english("DetailsTab"));

    ui.user_type(C::search_query_input, "harbour");
    ui.click(C::search_button);
    ui.double_click(C::results_list);
    // The kind is said in the language the entity was read in; the title is the service's own.
    const std::string name = polish("KindRelease") + ": Quiet Harbour";
    EXPECT_EQ(details_name(), name);
    // A language switch renews the name; the entity keeps the words it was read with.
    const std::size_t namings =
        std::count(ui.journal().begin(), ui.journal().end(), "name details_text_box: " + name);
    ui.user_select(C::language_combo, 0);
    ui.click(C::save_settings_button);
    EXPECT_EQ(std::count(ui.journal().begin(), ui.journal().end(), "name details_text_box: " + name),
              static_cast<std::ptrdiff_t>(namings + 1));
}

// One input and what Enter does in it: the request its button's handler makes.
struct EnterCase {
    ControlId input;
    std::string text;
    std::string_view path;  // the one request the Enter key makes
};

TEST_F(ScreenReaderTest, EnterInAnInputRunsTheHandlerOfItsButtonOnce) {
    // The manifest's version is the build's own version macro, so the update check finds nothing
    // newer.
    service.answer("GET", "/cratewise/latest.json",
                   json_answer(R"({"version": ")" CRATEWISE_VERSION
                               R"(", "download_url": "https://cratewise.example/"})"));
    const std::vector<EnterCase> cases{
        {C::search_query_input, "harbour", "/database/search"},
        {C::link_input, "https://www.discogs.com/release/1001", "/releases/1001"},
        {C::collection_user_input, "me", "/users/me/collection/folders"},
        {C::wantlist_user_input, "me", "/users/me/wants"},
        {C::token_input, "tok", "/oauth/identity"},
        {C::update_manifest_input, service.base_url() + "cratewise/latest.json", "/cratewise/latest.json"},
    };
    open_signed_in();
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(control_name(c.input));
        ui.user_type(c.input, c.text);
        const std::size_t before = requests_to(std::string(c.path));
        ui.press_key(c.input, VK_RETURN);
        // Exactly one request more, so a handler run both by the key and by the button would show
        // up as two.
        EXPECT_EQ(requests_to(std::string(c.path)), before + 1);
    }
}

TEST_F(ScreenReaderTest, EnterElsewhereKeepsItsOwnMeaning) {
    // Binds the open-selection shortcut to Enter, so the list check below shows that a shortcut
    // does not also fire on the list's own Enter.
    open_signed_in(R"("keyboard_shortcuts": {"open-selection": "Enter"})");
    ui.user_type(C::search_query_input, "harbour");
    ui.click(C::search_button);
    const std::size_t searches = requests_to("/database/search");
    const auto statuses = status_mark();

    // Modified Enter is no button's key; multi-line boxes take Enter as a line break, and the shortcut
    // input records the keys typed into it.
    ui.press_key(C::search_query_input, VK_RETURN, KeyModifiers{false, false, true});
    ui.press_key(C::wantlist_notes_box, VK_RETURN);
    ui.press_key(C::field_value_box, VK_RETURN);
    ui.press_key(C::shortcut_input, VK_RETURN);
    EXPECT_EQ(requests_to("/database/search"), searches);
    // No status at all means none of these keys started an action.
    EXPECT_EQ(statuses_since(statuses), std::vector<std::string>{});

    // Enter on a list is the list's own activation, which the toolkit reports; a shortcut bound to
    // Enter does not open the item a second time.
    ui.press_key(C::results_list, VK_RETURN);
    // No request for the first hit and no move to the details page: the shortcut bound to Enter
    // did not act as well.
    EXPECT_EQ(requests_to("/releases/1001"), 0u);
    EXPECT_EQ(ui.current_page(), 0u);
}

// A request never holds the window: the handler returns at once with the text that announced it, the window
// says it is busy, and the outcome follows once the answer is in.
TEST_F(ScreenReaderTest, TheWindowIsFreeWhileARequestWaits) {
    open_signed_in();
    std::atomic<bool> release{false};
    // The answer waits in 10 ms steps, at most 1000 of them (about ten seconds), until release is
    // set, so the request stays pending meanwhile.
    service.answer("GET", "/database/search", [&](const RecordedRequest&) {
        for (int wait = 0; !release && wait < 1000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return json_answer(search_answer(hit(1001, "release", "Gyp Heldbyg - Quiet Harbour")));
    });
    ui.user_type(C::search_query_input, "harbour");
    // With auto_settle off, the click returns as soon as the handler does, without waiting for the
    // worker's result, so the busy state can be observed.
    ui.auto_settle = false;
    ui.click(C::search_button);
    EXPECT_EQ(status(), english("StatusSearching"));
    EXPECT_TRUE(ui.busy());
    // Reading and moving about go on meanwhile.
    ui.raise(EventKind::list_selection, C::shortcuts_list);
    ui.set_current_page(4);
    EXPECT_EQ(status(), english("StatusSearching"));
    release = true;
    // Delivers the finished result to the window, which clears busy and shows the count of one
    // result.
    ui.settle();
    EXPECT_FALSE(ui.busy());
    EXPECT_EQ(status(), "Loaded 1 result.");
    EXPECT_EQ(ui.items_of(C::results_list).size(), 1u);
}

TEST_F(ScreenReaderTest, EachTabStopIsNamedByItsOwnLabelAndHelpTextsDescribe) {
    open_signed_in();
    EXPECT_EQ(ui.accessible_name_of(C::shortcuts_list), english("ShortcutSettingsLabel"));
    EXPECT_EQ(ui.accessible_description_of(C::shortcuts_list), english("ShortcutSettingsHelpText"));
    EXPECT_EQ(ui.accessible_name_of(C::token_input), english("SettingsTokenLabel"));
    EXPECT_EQ(ui.accessible_description_of(C::token_input), english("TokenHelpText"));
    // The history box has a short name; its two-sentence hint is its description, not read as its name.
    EXPECT_EQ(ui.accessible_name_of(C::search_history_combo), english("SearchHistoryLabel"));
    EXPECT_EQ(ui.accessible_description_of(C::search_history_combo), english("SearchHistoryHintText"));
    // The shortcut input is named by the action it edits.
    ui.user_select(C::shortcuts_list, 1);
    EXPECT_EQ(ui.accessible_name_of(C::shortcut_input), text(C::shortcut_action_label));
    EXPECT_EQ(text(C::shortcut_action_label), english("ShortcutOpenLinkAction"));

    // Every control the window table marks as a tab stop must have a non-empty accessible name.
    for (const ControlSpec& spec : main_window_table()) {
        if (spec.tab_stop) {
            EXPECT_FALSE(ui.accessible_name_of(spec.id).empty()) << control_name(spec.id) << " has no name";
        }
    }

    // After switching language, the names and descriptions must follow the new language's texts.
    ui.user_select(C::language_combo, 1);
    ui.click(C::save_settings_button);
    EXPECT_EQ(ui.accessible_name_of(C::shortcuts_list), polish("ShortcutSettingsLabel"));
    EXPECT_EQ(ui.accessible_description_of(C::shortcuts_list), polish("ShortcutSettingsHelpText"));
    EXPECT_EQ(ui.accessible_name_of(C::search_history_combo), polish("SearchHistoryLabel"));
    EXPECT_EQ(ui.accessible_description_of(C::search_history_combo), polish("SearchHistoryHintText"));
}

// The token help names the protection of the platform the program runs on.
TEST_F(ScreenReaderTest, TokenHelpNamesTheProtectionOfThePlatform) {
    // Makes the fake platform report keyring-or-key-file protection, and the help text must name
    // that kind.
    platform.protector.kind = TokenProtection::keyring_or_key_file;
    open_signed_in();
    EXPECT_EQ(text(C::token_help_label), english("TokenHelpKeyringText"));
    EXPECT_EQ(ui.accessible_description_of(C::token_input), english("TokenHelpKeyringText"));
    EXPECT_EQ(text(C::token_help_label).find("Windows"), std::string::npos);
    // Index 2 is checked against the texts of the language coded "de".
    ui.user_select(C::language_combo, 2);
    ui.click(C::save_settings_button);
    EXPECT_EQ(text(C::token_help_label), Localizer("de").text("TokenHelpKeyringText"));
}

// A context menu asked for from the keyboard opens where the toolkit says the control's menu belongs (beside
// the selected item), not at the mouse pointer.
TEST_F(ScreenReaderTest, EachContextMenuOpensWhereItsControlsMenuBelongs) {
    open_everything();
    const std::vector<std::pair<ControlId, ControlId>> menus{
        {C::results_list, C::results_menu},
        {C::related_list, C::related_menu},
        {C::collection_items_list, C::collection_menu},
        {C::wantlist_items_list, C::wantlist_menu},
        {C::search_history_combo, C::history_menu},
    };
    // Gives each control its own spot, 10 apart: the first gets (110, 210) and the fifth (150,
    // 250). A menu shown at another control's spot would fail the position check.
    int offset = 0;
    for (const auto& [control, menu] : menus) {
        offset += 10;
        ui.menu_positions[control] = Point{100 + offset, 200 + offset};
    }
    for (const auto& [control, menu] : menus) {
        ui.context_menu(control);
        // ASSERT stops before back() is read when no menu was shown.
        ASSERT_FALSE(ui.shown_menus().empty());
        EXPECT_EQ(ui.shown_menus().back().menu, menu) << control_name(control);
        EXPECT_EQ(ui.shown_menus().back().position, ui.menu_positions[control]) << control_name(control);
    }
}

// Alt with a letter reaches every label's control and every button, and a letter chooses each menu item: one
// access key per caption, unique on its page or in its menu, in each of the six languages (as the window
// shows them after the texts are applied).
TEST(AccessKeys, EveryCaptionHasOneUniqueOnItsPageInEveryLanguage) {
    // Each language gets a fresh platform, whose settings name that language, and a fresh window,
    // so the captions checked are the ones this language produced.
    for (const SupportedLanguage& language : kSupportedLanguages) {
        FakePlatform platform;
        platform.write_settings(R"({"language_code": ")" + std::string(language.code) + R"("})");
        RecordingToolkit window;
        auto app = start_app(platform, window, default_endpoints());
        ASSERT_TRUE(app);
        wait_for_saves(window, **app);
        window.run_message_loop();
        // Keyed by parent and lowercase letter. A duplicate key fails, and other points to the
        // control already holding it: "&Save" and "&Search" under one parent both take s.
        std::map<std::pair<ControlId, char>, ControlId> taken;
        std::map<ControlId, char> button_letters;
        std::size_t captions = 0;
        for (const ControlSpec& spec : main_window_table()) {
            if (!spec.access_key) {
                continue;
            }
            ++captions;
            const std::string& caption = window.control(spec.id).caption;
            const std::string name = std::string(language.code) + " " + std::string(control_name(spec.id));
            // A caption needs exactly one '&' followed by a letter or digit, which becomes that
            // control's access key.
            const auto marker = caption.find('&');
            ASSERT_NE(marker, std::string::npos) << name << ": \"" << caption << "\" has no access key";
            ASSERT_LT(marker + 1, caption.size()) << name;
            EXPECT_EQ(caption.find('&', marker + 1), std::string::npos) << name << ": \"" << caption << "\"";
            const char letter = caption[marker + 1];
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(letter)))
                << name << ": \"" << caption << "\"";
            const auto [other, fresh] = taken.emplace(
                std::pair{*spec.parent, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))},
                spec.id);
            EXPECT_TRUE(fresh) << name << ": Alt+" << letter << " is also " << control_name(other->second);
            if (spec.kind == ControlKind::button) {
                button_letters[spec.id] = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
            }
        }
        // Every button, every label that names a control except the one that shows the selected action, and
        // every menu item and submenu.
        EXPECT_EQ(captions, 103u) << language.code;
        // A letter that removes on one page never does anything else on another: one slip must not remove.
        for (const ControlId remove : {C::remove_from_collection_button, C::remove_wantlist_button}) {
            // Compares every other button's letter with each remove button's letter across all
            // pages, not only on the same parent.
            for (const auto& [button, letter] : button_letters) {
                if (button != C::remove_from_collection_button && button != C::remove_wantlist_button) {
                    EXPECT_NE(letter, button_letters[remove])
                        << language.code << ": Alt+" << letter << " is " << control_name(remove) << " and "
                        << control_name(button);
                }
            }
        }
        unbind_handlers(**app);
    }
}

// The README's guide names what the window has: every bindable action with its settings name, and every
// context menu's items in their order, in English.
std::vector<std::vector<std::string>> readme_table(const std::string& readme, std::string_view heading_row) {
    std::vector<std::vector<std::string>> rows;
    const std::size_t start = readme.find(heading_row);
    if (start == std::string::npos) {
        ADD_FAILURE() << "the README has no table headed " << heading_row;
        return rows;
    }
    std::size_t at = readme.find('\n', start) + 1;
    at = readme.find('\n', at) + 1;  // the |---| line
    while (at < readme.size() && readme[at] == '|') {
        const std::size_t end = readme.find('\n', at);
        const std::string line = readme.substr(at, end - at);
        std::vector<std::string> cells;
        // Starting at 1 skips the leading bar; text after the last bar becomes no cell.
        for (std::size_t from = 1, bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1) {
            cells.push_back(std::string(text::trim_view(std::string_view(line).substr(from, bar - from))));
        }
        rows.push_back(cells);
        at = end + 1;
    }
    return rows;
}

TEST_F(ScreenReaderTest, TheReadmeNamesEveryActionAndMenuItem) {
    open_window();
    const std::string readme = read_test_data("../../README.md");

    std::vector<std::vector<std::string>> actions;
    for (const ShortcutAction& action : kShortcutActions) {
        // Each expected row is the English label and the settings id in backticks, in the order of
        // kShortcutActions.
        actions.push_back({english(action.label_key), "`" + std::string(action.id) + "`"});
    }
    EXPECT_EQ(readme_table(readme, "| Action | In the settings file |"), actions);

    const std::pair<std::string_view, ControlId> menus[] = {{"Search history", C::history_menu},
                                                            {"Search results", C::results_menu},
                                                            {"Related items", C::related_menu},
                                                            {"Collection items", C::collection_menu},
                                                            {"Wantlist items", C::wantlist_menu}};
    // Items joined by "; ", a separator as "— ", a submenu as "Caption: item, item".
    const auto menu_text = [this](ControlId menu, std::string_view joint, const auto& self) -> std::string {
        std::string texts;
        for (const ControlSpec& spec : main_window_table()) {
            // Only menu items and submenus whose parent is this menu count, taken in the window
            // table's order.
            if (spec.parent != menu ||
                (spec.kind != ControlKind::menu_item && spec.kind != ControlKind::popup_menu)) {
                continue;
            }
            texts += texts.empty() ? "" : std::string(joint);
            texts += spec.separator_before ? "— " : "";
            texts += text(spec.id);
            if (spec.kind == ControlKind::popup_menu) {
                texts += ": " + self(spec.id, ", ", self);
            }
        }
        return texts;
    };
    std::vector<std::vector<std::string>> items;
    for (const auto& [name, menu] : menus) {
        items.push_back({std::string(name), menu_text(menu, "; ", menu_text)});
    }
    EXPECT_EQ(readme_table(readme, "| Menu of | Items |"), items);
}

}  // namespace
}  // namespace cw::test
