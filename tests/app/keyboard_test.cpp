/*
 * Tests how shortcuts stored under keyboard_shortcuts in the settings reach their actions. Each
 * test writes the settings, opens a window, presses keys on chosen controls through the recording
 * toolkit, and then reads the status label, the opened addresses or the clipboard to see which
 * action ran. The cases cover plain keys in text fields staying as typing, function and modified
 * keys firing from the controls tried, Control with a digit switching pages ahead of any stored
 * binding, and a bound key doing nothing after the window closes.
 */
#include <gtest/gtest.h>

#include "core/localization/localizer.hpp"
#include "shell_fixture.hpp"
#include "support/words.hpp"

namespace cw::test {
namespace {

using C = ControlId;

// Shortcuts are observed through copy-link (the status says no link is available) and open-in-browser
// (the address in the link box is opened).
class KeyboardTest : public ShellTest {
  protected:
    // The argument goes between the braces of the keyboard_shortcuts object, so callers pass bare
    // members such as "copy-link": "F5". The settings must be written before open_window reads
    // them.
    void open_with_shortcuts(const std::string& shortcuts) {
        platform.write_settings("{\"keyboard_shortcuts\": {" + shortcuts + "}}");
        open_window();
    }
    // open-in-browser sets the same text when there is no link, as EveryActionRunsItsHandler
    // shows, so this check only proves copy-link ran in tests that bind copy-link alone.
    bool copy_link_ran() const { return status() == english("NoLinkAvailableMessage"); }
};

TEST_F(KeyboardTest, PlainKeysInTextFieldsAreTypingNotShortcuts) {
    open_with_shortcuts(R"("copy-link": "A", "open-in-browser": "Delete")");
    ui.press_key(C::search_query_input, vk::A);
    ui.press_key(C::field_value_box, vk::kDeleteKey);
    ui.press_key(C::token_input, vk::kDeleteKey);
    // The search input, the field value box and the token input all take A and Delete as typing,
    // so the status keeps its starting text.
    EXPECT_EQ(status(), english("StatusReady"));

    ui.press_key(C::collection_items_list, vk::kDeleteKey);
    EXPECT_EQ(status(), english("NoLinkAvailableMessage")) << "Delete on a list runs open-in-browser";
}

TEST_F(KeyboardTest, FunctionAndModifiedKeysFireEverywhere) {
    struct Case {
        std::string stored;
        ControlId control;
        std::uint32_t key;
        KeyModifiers modifiers;
    };
    const std::vector<Case> cases{
        {"F5", C::search_query_input, vk::F5, {}},
        {"ctrl+f", C::search_query_input, vk::F, kCtrl},
        {"Control+tab", C::results_list, vk::kTab, kCtrl},        // folded ASCII case
        {"Control+6", C::details_text_box, vk::kNumpad6, kCtrl},  // keypad digits are digits
        {"Ctrl+Alt+Shift+A", C::link_input, vk::A, {true, true, true}},
        {"Shift+F3", C::update_status_box, vk::F3, {false, false, true}},
    };
    for (const Case& c : cases) {
        // Each case builds its own platform and window, so its one stored copy-link binding is the
        // only one in force.
        FakePlatform fresh;
        fresh.write_settings("{\"keyboard_shortcuts\": {\"copy-link\": \"" + c.stored + "\"}}");
        RecordingToolkit window;
        auto started = start_app(fresh, window, endpoints());
        ASSERT_TRUE(started);
        // Startup saves are waited for and the message loop is run before the press, so the key
        // reaches a started window.
        wait_for_saves(window, **started);
        window.run_message_loop();
        window.press_key(c.control, c.key, c.modifiers);
        EXPECT_EQ(window.text_of(C::status_label), english("NoLinkAvailableMessage")) << c.stored;
        // Handlers are unbound before the next case so this app cannot react to the next case's
        // window.
        unbind_handlers(**started);
    }
}

TEST_F(KeyboardTest, KeysThatMatchNothingDoNothing) {
    // "Ctrl+" names a modifier with no key, so no press can match it. Control+Q is bound, but Q is
    // never pressed.
    open_with_shortcuts(R"("copy-link": "Ctrl+", "open-in-browser": "Control+Q")");
    ui.press_key(C::results_list, vk::kControl, kCtrl);  // a modifier alone has no name
    ui.press_key(C::results_list, vk::A, kCtrl);
    ui.press_key(C::results_list, vk::F3);
    EXPECT_EQ(status(), english("StatusReady"));
}

TEST_F(KeyboardTest, TheFirstActionInTableOrderWins) {
    // Both actions claim F3, written in different case. open-in-browser wins, and the clipboard
    // shows copy-link did not also run.
    open_with_shortcuts(R"("copy-link": "F3", "open-in-browser": "f3")");
    ui.user_type(C::link_input, "https://www.discogs.com/label/9");
    ui.press_key(C::results_list, vk::F3);
    EXPECT_EQ(platform.opened_urls, std::vector<std::string>{"https://www.discogs.com/label/9"});
    EXPECT_TRUE(ui.clipboard().empty());
}

TEST_F(KeyboardTest, AltKeysArriveAsSystemKeys) {
    open_with_shortcuts(R"("copy-link": "Alt+5")");
    // The modifier flags are Ctrl, Alt and Shift in that order, so this press is Alt+5. It is sent
    // to the main window itself.
    ui.press_key(C::main_window, vk::kKey5, {false, true, false});
    EXPECT_TRUE(copy_link_ran());
}

// A status the user missed is said again: the same text is set (and so announced) once more, and nothing else
// changes.
TEST_F(KeyboardTest, RepeatLastStatusAnnouncesTheStatusAgain) {
    open_with_shortcuts(R"("repeat-last-status": "F3")");
    set_status(*app, "Loaded 2 results.");
    // The history is counted first, so the test sees one new set of the same text rather than a
    // text left in place.
    const std::size_t before = ui.text_history_of(C::status_label).size();
    ui.press_key(C::results_list, vk::F3);
    const auto& history = ui.text_history_of(C::status_label);
    ASSERT_EQ(history.size(), before + 1);
    EXPECT_EQ(history.back(), "Loaded 2 results.");
    EXPECT_EQ(ui.focus(), C::search_query_input);
}

// Control+1 to Control+5 show a page with the focus on its first control, from any control, the keypad's
// digits too; a stored shortcut of the same keys (from an older file) does not run.
TEST_F(KeyboardTest, ControlWithADigitGoesToAPage) {
    // Control+2 is also stored for copy-link. The page keys must take Control+2 before the stored
    // table does.
    open_with_shortcuts(R"("copy-link": "Control+2")");
    struct Case {
        ControlId from;
        std::uint32_t key;
        std::size_t page;
        ControlId focus;
    };
    // Pages count from zero. Control+5 (kKey1 + 4) shows page 4, Control+1 shows page 0, and the
    // third case presses the keypad's 2.
    const std::vector<Case> cases{
        {C::search_query_input, vk::kKey1 + 4, 4, C::token_input},
        {C::token_input, vk::kKey1 + 2, 2, C::collection_user_input},
        {C::collection_items_list, vk::kNumpad1 + 1, 1, C::refresh_stats_button},
        {C::refresh_stats_button, vk::kKey1 + 3, 3, C::wantlist_user_input},
        {C::wantlist_notes_box, vk::kKey1, 0, C::search_query_input},
    };
    for (const Case& c : cases) {
        ui.press_key(c.from, c.key, kCtrl);
        EXPECT_EQ(ui.current_page(), c.page) << control_name(c.from);
        EXPECT_EQ(ui.focus(), c.focus) << control_name(c.from);
    }
    EXPECT_EQ(status(), english("StatusReady")) << "copy-link ran";
    // Other modifiers and digits keep their meaning.
    ui.press_key(C::results_list, vk::kKey1 + 5, kCtrl);
    // Control+6 names no page, and Ctrl+Shift+1 and Alt+1 carry other modifiers. None of them
    // moves away from page 0, where the last case left the window.
    ui.press_key(C::results_list, vk::kKey1, {true, false, true});
    ui.press_key(C::results_list, vk::kKey1, {false, true, false});
    EXPECT_EQ(ui.current_page(), 0u);
}

TEST_F(KeyboardTest, ShortcutsStopAfterTheWindowCloses) {
    open_with_shortcuts(R"("copy-link": "F5")");
    ui.raise(EventKind::window_close, C::main_window);
    ui.press_key(C::results_list, vk::F5);
    EXPECT_EQ(status(), english("StatusReady"));
}

TEST_F(KeyboardTest, EveryActionRunsItsHandler) {
    open_window();
    struct Case {
        std::string action;
        std::string status;
    };
    const std::vector<Case> cases{
        {"search", english("SearchEmptyMessage")},
        {"open-link", "Error: Missing URL."},
        {"open-in-browser", english("NoLinkAvailableMessage")},
        {"copy-link", english("NoLinkAvailableMessage")},
        {"refresh-release-stats", english("NoReleaseSelectedMessage")},
        {"check-updates", "Error: failed to request update manifest"},
    };
    for (const Case& c : cases) {
        // The status is reset to a marker before each action, so the expected text can only come
        // from that action's handler.
        set_status(*app, "-");
        act(c.action);
        EXPECT_EQ(status(), c.status) << c.action;
    }
    set_status(*app, "-");
    // An unknown action name changes nothing, so the marker stays.
    act("no-such-action");
    EXPECT_EQ(status(), "-");
}

}  // namespace
}  // namespace cw::test
