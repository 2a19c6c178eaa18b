/*
 * Drives the settings page through the recording window and the fake service, then checks what
 * signing in, signing out, saving the form and editing keyboard shortcuts leave behind in three
 * places: the window, the requests sent and the saved settings file. Each test starts from
 * SignedInTest, writes a settings file or leaves it out, opens the window, then types and clicks
 * as a user would. The SettingsTest helpers bundle the repeated steps: answering the identity
 * request, entering a token and pressing sign-in, binding a gesture to an action after selecting
 * its row, and reading back the stored protected token. Tests that need a clean start for each
 * case build their own platform and toolkit, and must unbind the app's handlers before those go
 * out of scope.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/settings_page.hpp"
#include "pages_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;

// Row indices in the shortcut list, which has a fixed order. Row 0 is the search action and row 6
// is copy-link, as the list test below reads back from their captions.
constexpr std::size_t kSearchAction = 0;
constexpr std::size_t kOpenLinkAction = 1;
constexpr std::size_t kCopyLinkAction = 6;
constexpr std::size_t kRefreshCollectionAction = 8;
constexpr std::size_t kRefreshWantlistAction = 12;

class SettingsTest : public SignedInTest {
  protected:
    // Registers the reply to the GET of the identity path. Every sign-in with a non-empty token
    // sends this request before anything about the user is stored.
    void answer_identity(const std::string& json) {
        service.answer("GET", "/oauth/identity", json_answer(json));
    }

    // Types the token exactly as given, surrounding spaces included, then presses the button.
    // Trimming is therefore the page's job: the first test types "  my-token " and expects
    // "my-token" in the Authorization header.
    void sign_in_with(const std::string& token) {
        ui.user_type(C::token_input, token);
        ui.click(C::sign_in_button);
    }

    // Types a gesture for one action of the shortcut list.
    void bind(std::size_t action, const std::string& gesture) {
        // The row must be selected first, because the shortcut input edits whichever action is
        // selected. Typing alone rebinds the action at once, before any save.
        ui.user_select(C::shortcuts_list, action);
        ui.user_type(C::shortcut_input, gesture);
    }

    // Returns an empty string when no settings were saved or the member is absent. This lets a
    // test compare the protected token before and after a sign-in that fails.
    std::string stored_encrypted_token() const {
        const auto settings = saved_settings();
        return settings.is_null() ? std::string() : settings.value("encrypted_token", std::string());
    }
};

// --- Signing in and out ---

TEST_F(SettingsTest, SigningInFillsTheEmptyUserInputsAndRemembersTheUser) {
    // The identity carries both a username and a name. The status shows both ("abc B"), while the
    // signed-in label shows only the username.
    answer_identity(
        R"({"id": 1, "username": "abc", "name": "B", "resource_url": "https://api.discogs.com/users/abc"})");
    open_window();
    // A name typed into the wantlist input before sign-in must survive. Only the empty collection
    // input is filled with the signed-in user.
    ui.user_type(C::wantlist_user_input, "xyz");
    sign_in_with("  my-token ");

    EXPECT_EQ(service.last_request().path, "/oauth/identity");
    EXPECT_EQ(service.last_request().header("Authorization"), "Discogs token=my-token");
    EXPECT_EQ(status(), "Signed in as abc B.");
    EXPECT_EQ(text(C::signed_in_label), "Signed in as abc.");
    EXPECT_EQ(text(C::collection_user_input), "abc");
    EXPECT_EQ(text(C::wantlist_user_input), "xyz") << "a user input that holds a name keeps it";
    EXPECT_EQ(text(C::token_input), "  my-token ");
    // The stored browse users follow what was stored, not what the inputs show. Both were blank in
    // the file, so both become "abc", even though the wantlist input still reads "xyz".
    const auto settings = saved_settings();
    EXPECT_EQ(settings["known_username"], "abc");
    EXPECT_EQ(settings["collection_browse_user"], "abc");
    EXPECT_EQ(settings["wantlist_browse_user"], "abc") << "the stored browse user was blank";
    // The token is stored protected: the member is non-empty and does not contain the plain text.
    // stored_token then reads it back through the app and gets the trimmed value.
    EXPECT_FALSE(settings["encrypted_token"].get<std::string>().empty());
    EXPECT_EQ(settings["encrypted_token"].get<std::string>().find("my-token"), std::string::npos);
    EXPECT_EQ(stored_token(*app), "my-token");
}

TEST_F(SettingsTest, SigningInKeepsStoredBrowseUsers) {
    answer_identity(R"({"username": "abc"})");
    // Browse users already in the file are kept. With only a username in the identity, the status
    // has no trailing name.
    platform.write_settings(R"({"collection_browse_user": "crate", "wantlist_browse_user": "wants"})");
    open_window();
    sign_in_with("t");
    EXPECT_EQ(status(), "Signed in as abc.");
    EXPECT_EQ(saved_settings()["collection_browse_user"], "crate");
    EXPECT_EQ(saved_settings()["wantlist_browse_user"], "wants");
    EXPECT_EQ(text(C::collection_user_input), "crate");
}

TEST_F(SettingsTest, FailedSignInRestoresTheWorkingToken) {
    // open_signed_in leaves the token "tok" and the user "me" behind. The protected blob is
    // recorded so the test can prove that a rejected token never overwrites it.
    open_signed_in();
    const std::string working = stored_encrypted_token();
    ASSERT_FALSE(working.empty());
    service.answer("GET", "/oauth/identity", json_answer(R"({"message": "You must authenticate."})", 401));

    sign_in_with("wrong");
    EXPECT_EQ(service.last_request().header("Authorization"), "Discogs token=wrong");
    // The error names the request path without its leading slash.
    EXPECT_EQ(status(), "Error: Discogs request failed: oauth/identity");
    EXPECT_EQ(stored_encrypted_token(), working);
    EXPECT_EQ(stored_token(*app), "tok");
    EXPECT_EQ(text(C::signed_in_label), "Signed in as me.") << "the previous sign-in stays";
    // The input keeps the rejected text so the user can correct it.
    EXPECT_EQ(text(C::token_input), "wrong");

    // An empty input sends no token at all; the working one survives that too.
    sign_in_with("");
    // The previous request carried "Discogs token=wrong", so an absent header shows that a new
    // request went out with no Authorization at all.
    EXPECT_FALSE(service.last_request().header("Authorization").has_value());
    EXPECT_EQ(stored_encrypted_token(), working);
}

// If protecting the token fails, the sign-in stops before any request and before any save. As a
// result, no settings file exists afterwards.
TEST_F(SettingsTest, TokenThatCannotBeProtectedIsReportedAndNothingIsSent) {
    open_window();
    platform.protector.fail_protect = true;
    sign_in_with("secret");
    EXPECT_EQ(status(), "Error: failed to protect token");
    EXPECT_EQ(service.request_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(platform.settings_file()));
}

TEST_F(SettingsTest, SaveFailureAfterSignInIsShown) {
    answer_identity(R"({"username": "abc"})");
    // A file where the settings folder should be: it cannot be created.
    std::ofstream(platform.settings_folder()) << "not a folder";
    open_window();
    sign_in_with("t");

    // The save error carries the settings folder path. The window then shows nothing of the
    // sign-in, while the state in memory still holds the user.
    EXPECT_EQ(status(), "Error: Your settings could not be saved: failed to create " +
                            platform.settings_folder().string());
    EXPECT_EQ(text(C::signed_in_label), english("NotSignedIn"));
    EXPECT_EQ(text(C::collection_user_input), "");
    {
        // read() is empty when the state is already held. The braces end this hold before the test
        // goes on, since a handler that finds the state held is refused, and the fixture's
        // destructor expects zero refusals.
        auto state = app->state.read();
        ASSERT_TRUE(state) << "the state is held elsewhere";
        EXPECT_EQ(state->signed_in_user, "abc") << "the sign-in stays in memory";
    }
}

TEST_F(SettingsTest, ClearingTheTokenSignsOutAndRefusesChanges) {
    open_signed_in();
    // Page 4 is the settings page, where the clear button sits.
    ui.set_current_page(4);
    ui.click(C::clear_token_button);

    EXPECT_EQ(status(), english("StatusTokenCleared"));
    EXPECT_EQ(text(C::token_input), "");
    EXPECT_EQ(text(C::signed_in_label), english("NotSignedIn"));
    EXPECT_EQ(text(C::collection_user_input), "me") << "the browse inputs stay";
    const auto settings = saved_settings();
    // Clearing saves at once. The token and the known username are stored as empty strings, not
    // removed.
    EXPECT_EQ(settings["encrypted_token"], "");
    EXPECT_EQ(settings["known_username"], "");
    EXPECT_FALSE(stored_token(*app).has_value());

    // Changes are refused now, even on the user's own lists.
    service.clear_requests();
    // Each button is clicked from a blank status, which proves the refusal message comes from that
    // click.
    for (ControlId button : {C::remove_wantlist_button, C::save_rating_button}) {
        ui.set_text(C::status_label, "");
        ui.click(button);
        EXPECT_EQ(status(), english("NotSignedIn")) << control_name(button);
    }
    // None of the refused changes reaches the service.
    EXPECT_EQ(service.request_count(), 0u);
}

// --- Language, manifest address, browse users ---

TEST_F(SettingsTest, SavingAnotherLanguageReappliesTheTextsAndKeepsTheSearchMode) {
    open_signed_in();
    // Mode 3 is chosen before the language changes. This shows that re-applying texts keeps the
    // selection while renaming the items.
    ui.user_select(C::search_mode_combo, 3);
    ui.user_select(C::language_combo, 1);
    // The manifest address is stored exactly as typed, spaces kept, while the browse users are
    // stored trimmed.
    ui.user_type(C::update_manifest_input, "  https://example.test/latest.json ");
    ui.user_type(C::collection_user_input, "  crate digger ");
    ui.user_type(C::wantlist_user_input, " me");
    // The background check of the copy was off in the file; it is turned on.
    EXPECT_EQ(ui.selection_of(C::keep_copy_fresh_combo), 1u);
    ui.user_select(C::keep_copy_fresh_combo, 0);
    // Entry 0 means on and entry 1 means off, as the item list checked below shows. Both options
    // start off and are switched on here.
    EXPECT_EQ(ui.selection_of(C::ask_before_removing_combo), 1u);
    ui.user_select(C::ask_before_removing_combo, 0);
    ui.click(C::save_settings_button);

    // After the save the page speaks Polish: the status, the combo items, the button and tab
    // captions, and the signed-in label built from the Polish template.
    EXPECT_EQ(status(), polish("StatusSettingsSaved"));
    EXPECT_EQ(ui.items_of(C::keep_copy_fresh_combo),
              (std::vector<std::string>{polish("SettingOn"), polish("SettingOff")}));
    EXPECT_EQ(ui.selection_of(C::keep_copy_fresh_combo), 0u);
    EXPECT_EQ(text(C::search_button), polish("SearchButton"));
    EXPECT_EQ(text(C::settings_tab), polish("SettingsTab"));
    EXPECT_EQ(text(C::signed_in_label),
              Localizer(std::string_view("pl")).format("SignedInAsTemplate", {"me"}));
    EXPECT_EQ(ui.selection_of(C::search_mode_combo), 3u);
    EXPECT_EQ(ui.items_of(C::search_mode_combo)[3], polish("SearchModeArtist"));
    EXPECT_EQ(ui.selection_of(C::language_combo), 1u);
    // Shortcut rows are rebuilt in the new language, with "-" marking an unbound action.
    EXPECT_EQ(ui.items_of(C::shortcuts_list)[0], polish("ShortcutSearchAction") + " | -");
    const auto settings = saved_settings();
    EXPECT_EQ(settings["language_code"], "pl");
    EXPECT_EQ(settings["update_manifest_url"], "  https://example.test/latest.json ");
    EXPECT_EQ(settings["collection_browse_user"], "crate digger");
    EXPECT_EQ(settings["wantlist_browse_user"], "me");
    EXPECT_EQ(settings["keep_copy_fresh"], true);
    EXPECT_EQ(settings["ask_before_removing"], true);
    EXPECT_EQ(text(C::collection_user_input), "  crate digger ") << "the inputs keep what was typed";
    // The refresh uses the saved, trimmed collection user, percent-encoded in the path ("crate
    // digger" becomes "crate%20digger"). The failure text comes from the Polish catalog.
    ui.click(C::refresh_collection_button);
    EXPECT_EQ(status(), polish("ErrorPrefix") + ": " +
                            Localizer(std::string_view("pl"))
                                .format("RequestFailedTemplate", {"users/crate%20digger/collection/folders"}))
        << "a request failure is worded in the active language, with the path kept";

    // The next start speaks Polish.
    unbind_handlers(*app);
    // The first app is unbound and destroyed before a second one starts on the same platform, so
    // the new window reads the file that was just saved.
    app.reset();
    RecordingToolkit next;
    auto restarted = start_app(platform, next, endpoints());
    ASSERT_TRUE(restarted);
    // Mirrors open_window: wait for the saves, then let the window become ready before reading its
    // captions.
    wait_for_saves(next, **restarted);
    next.run_message_loop();
    EXPECT_EQ(next.text_of(C::search_button), polish("SearchButton"));
    // The handlers are unbound before the local toolkit goes out of scope.
    unbind_handlers(**restarted);
}

TEST_F(SettingsTest, SavingWithoutALanguageChoiceStoresEnglish) {
    platform.write_settings(R"({"language_code": "de"})");
    open_window();
    // With no entry selected in the language combo, saving stores "en" over the stored "de" and
    // selects entry 0.
    ui.user_select(C::language_combo, std::nullopt);
    ui.click(C::save_settings_button);
    EXPECT_EQ(saved_settings()["language_code"], "en");
    EXPECT_EQ(status(), english("StatusSettingsSaved"));
    EXPECT_EQ(ui.selection_of(C::language_combo), 0u);
}

TEST_F(SettingsTest, SaveFailureKeepsTheFormInMemoryAndTheLanguage) {
    // A plain file in the folder's place makes creating the settings folder fail.
    std::ofstream(platform.settings_folder()) << "not a folder";
    open_window();
    ui.user_select(C::language_combo, 2);
    ui.user_type(C::update_manifest_input, "https://example.test/m.json");
    ui.click(C::save_settings_button);

    EXPECT_EQ(status(), "Error: Your settings could not be saved: failed to create " +
                            platform.settings_folder().string());
    EXPECT_EQ(text(C::search_button), english("SearchButton")) << "the language is not switched";
    {
        auto state = app->state.read();
        ASSERT_TRUE(state) << "the state is held elsewhere";
        // The failed save still leaves the form's values in the settings held in memory: entry 2
        // became "de", and the address is kept. The localizer stays on English, so no text is
        // switched.
        EXPECT_EQ(state->settings_store.settings().language_code, "de");
        EXPECT_EQ(state->settings_store.settings().update_manifest_url, "https://example.test/m.json");
        EXPECT_EQ(state->localizer.language_code(), "en");
    }
}

// --- Keyboard shortcuts ---

TEST_F(SettingsTest, ShortcutListShowsEveryActionAndTheSelectedOne) {
    // copy-link is bound, and search is bound to blanks only, which counts as unbound.
    platform.write_settings(R"({"keyboard_shortcuts": {"copy-link": "Control+L", "search": "  "}})");
    open_window();
    const auto& lines = ui.items_of(C::shortcuts_list);
    // There is one row per action. The rows checked here are the last six.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[kSearchAction], english("ShortcutSearchAction") + " | -") << "a blank text binds nothing";
    EXPECT_EQ(lines[kCopyLinkAction], english("ShortcutCopyLinkAction") + " | Control+L");
    EXPECT_EQ(lines[17], english("ShortcutSaveSettingsAction") + " | -");
    EXPECT_EQ(lines[18], english("ShortcutLoadMoreAction") + " | -");
    EXPECT_EQ(lines[19], english("ShortcutLoadAllAction") + " | -");
    EXPECT_EQ(lines[20], english("ShortcutExportCollectionAction") + " | -");
    EXPECT_EQ(lines[21], english("ShortcutExportWantlistAction") + " | -");
    EXPECT_EQ(lines[22], english("ShortcutRepeatStatusAction") + " | -");
    // At start the first row is selected and the action label names it.
    EXPECT_EQ(ui.selection_of(C::shortcuts_list), 0u);
    EXPECT_EQ(text(C::shortcut_action_label), english("ShortcutSearchAction"));

    ui.user_select(C::shortcuts_list, kCopyLinkAction);
    EXPECT_EQ(text(C::shortcut_action_label), english("ShortcutCopyLinkAction"));
    EXPECT_EQ(text(C::shortcut_input), "Control+L");
    {
        auto state = app->state.read();
        ASSERT_TRUE(state) << "the state is held elsewhere";
        // Selecting a row fills the input, but the stored binding is not rewritten.
        EXPECT_EQ(state->settings_store.settings().keyboard_shortcuts.at("copy-link"), "Control+L")
            << "showing a shortcut is not an edit";
    }
}

// A binding works as soon as it is typed, but is stored in canonical form only on save. "f5" shows
// as typed until the save rewrites it as "F5".
TEST_F(SettingsTest, EditedShortcutWorksAtOnceAndIsStoredCanonicalOnSave) {
    // The refresh fetches the folder list. An empty list yields the zero-items status checked
    // below.
    service.answer("GET", "/users/me/collection/folders", json_answer(R"({"folders": []})"));
    open_signed_in();
    bind(kRefreshCollectionAction, "f5");

    EXPECT_EQ(ui.items_of(C::shortcuts_list)[kRefreshCollectionAction],
              english("ShortcutRefreshCollectionAction") + " | f5");
    EXPECT_EQ(ui.selection_of(C::shortcuts_list), kRefreshCollectionAction);
    EXPECT_EQ(text(C::shortcut_input), "f5");
    // F5 pressed in the collection list runs the refresh before any save.
    ui.press_key(C::collection_items_list, vk::F5);
    EXPECT_EQ(status(), "Loaded 0 collection items.") << "the edit binds before it is saved";

    ui.click(C::save_settings_button);
    EXPECT_EQ(status(), english("StatusSettingsSaved"));
    // Only bound actions are stored, keyed by their action id.
    EXPECT_EQ(saved_settings()["keyboard_shortcuts"], (nlohmann::json{{"refresh-collection", "F5"}}));
    EXPECT_EQ(ui.items_of(C::shortcuts_list)[kRefreshCollectionAction],
              english("ShortcutRefreshCollectionAction") + " | F5");
    EXPECT_EQ(ui.selection_of(C::shortcuts_list), kRefreshCollectionAction);

    // Emptying the input removes the entry.
    bind(kRefreshCollectionAction, " ");
    EXPECT_EQ(ui.items_of(C::shortcuts_list)[kRefreshCollectionAction],
              english("ShortcutRefreshCollectionAction") + " | -");
    {
        auto state = app->state.read();
        ASSERT_TRUE(state) << "the state is held elsewhere";
        // An emptied input removes the key from the map rather than storing a blank.
        EXPECT_EQ(state->settings_store.settings().keyboard_shortcuts.count("refresh-collection"), 0u);
    }
}

TEST_F(SettingsTest, InvalidOrDuplicateShortcutsAreRefusedAndNothingIsTakenOver) {
    // Each case lists its row/gesture pairs and the exact status the refused save must show.
    struct Case {
        std::vector<std::pair<std::size_t, std::string>> bindings;
        std::string message;
    };
    // Gestures are compared in canonical form, so "ctrl+shift+l" and "Control+Shift+L" collide, as
    // do "F5" and "f5". Blanks are trimmed (" Ctrl " becomes "Ctrl"). A lone modifier or a bare
    // letter is invalid, and Ctrl+1 to Ctrl+5 are reserved for the pages.
    const std::vector<Case> cases{
        {{{kSearchAction, "ctrl+shift+l"}, {kOpenLinkAction, "Control+Shift+L"}},
         "Shortcut \"Control+Shift+L\" is assigned to more than one action."},
        {{{kRefreshCollectionAction, "F5"}, {kRefreshWantlistAction, "f5"}},
         "Shortcut \"F5\" is assigned to more than one action."},
        {{{kCopyLinkAction, " Ctrl "}},
         "Shortcut \"Ctrl\" is invalid for action \"" + english("ShortcutCopyLinkAction") + "\"."},
        {{{kSearchAction, "L"}},
         "Shortcut \"L\" is invalid for action \"" + english("ShortcutSearchAction") + "\"."},
        {{{kCopyLinkAction, "ctrl+2"}},
         "Shortcut \"Control+2\" is reserved: Ctrl+1 to Ctrl+5 go to the pages."},
    };
    for (const Case& c : cases) {
        // Each case starts a fresh app, so the bindings of one case cannot leak into the next.
        FakePlatform fresh;
        RecordingToolkit window;
        auto started = start_app(fresh, window, endpoints());
        ASSERT_TRUE(started);
        wait_for_saves(window, **started);
        window.run_message_loop();
        for (const auto& [action, gesture] : c.bindings) {
            window.user_select(C::shortcuts_list, action);
            window.user_type(C::shortcut_input, gesture);
        }
        // Other form changes are made as well, to prove that a refused save takes over none of
        // them.
        window.user_select(C::language_combo, 1);
        window.user_type(C::update_manifest_input, "https://example.test/m.json");
        window.click(C::save_settings_button);

        EXPECT_EQ(window.text_of(C::status_label), c.message);
        // Nothing is written, and the in-memory settings keep their empty defaults.
        EXPECT_FALSE(std::filesystem::exists(fresh.settings_file())) << "nothing saved";
        {
            auto state = (*started)->state.read();
            ASSERT_TRUE(state) << "the state is held elsewhere";
            EXPECT_EQ(state->settings_store.settings().language_code, "") << c.message;
            EXPECT_EQ(state->settings_store.settings().update_manifest_url, "") << c.message;
            EXPECT_EQ(state->localizer.language_code(), "en");
        }
        EXPECT_EQ(window.text_of(C::search_button), english("SearchButton"));
        // The handlers are unbound before this iteration's platform and window are destroyed.
        unbind_handlers(**started);
    }
}

}  // namespace
}  // namespace cw::test
