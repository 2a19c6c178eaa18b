#include <gtest/gtest.h>

#include "core/localization/localizer.hpp"
#include "shell_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;

std::string english(std::string_view key) {
    return Localizer(std::string_view("en")).text(key);
}

// Shortcuts are observed through copy-link (the status says no link is available) and open-in-browser
// (the address in the link box is opened).
class KeyboardTest : public ShellTest {
  protected:
    void open_with_shortcuts(const std::string& shortcuts) {
        platform.write_settings("{\"keyboard_shortcuts\": {" + shortcuts + "}}");
        open_window();
    }
    bool copy_link_ran() const { return status() == english("NoLinkAvailableMessage"); }
};

TEST_F(KeyboardTest, PlainKeysInTextFieldsAreTypingNotShortcuts) {
    open_with_shortcuts(R"("copy-link": "A", "open-in-browser": "Delete")");
    ui.press_key(C::search_query_input, vk::A);
    ui.press_key(C::field_value_box, vk::DELETE_KEY);
    ui.press_key(C::token_input, vk::DELETE_KEY);
    EXPECT_EQ(status(), english("StatusReady"));

    ui.press_key(C::collection_items_list, vk::DELETE_KEY);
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
        {"ctrl+f", C::search_query_input, vk::F, CTRL},
        {"Control+tab", C::results_list, vk::TAB, CTRL},         // folded ASCII case
        {"Control+5", C::details_text_box, vk::NUMPAD_5, CTRL},  // keypad digits are digits
        {"Ctrl+Alt+Shift+A", C::link_input, vk::A, {true, true, true}},
        {"Shift+F3", C::update_status_box, vk::F3, {false, false, true}},
    };
    for (const Case& c : cases) {
        FakePlatform fresh;
        fresh.write_settings("{\"keyboard_shortcuts\": {\"copy-link\": \"" + c.stored + "\"}}");
        RecordingToolkit window;
        auto started = start_app(fresh, window, endpoints());
        ASSERT_TRUE(started);
        window.run_message_loop();
        window.press_key(c.control, c.key, c.modifiers);
        EXPECT_EQ(window.text_of(C::status_label), english("NoLinkAvailableMessage")) << c.stored;
        unbind_handlers(**started);
    }
}

TEST_F(KeyboardTest, KeysThatMatchNothingDoNothing) {
    open_with_shortcuts(R"("copy-link": "Ctrl+", "open-in-browser": "Control+Q")");
    ui.press_key(C::results_list, vk::CONTROL, CTRL);  // a modifier alone has no name
    ui.press_key(C::results_list, vk::A, CTRL);
    ui.press_key(C::results_list, vk::F3);
    EXPECT_EQ(status(), english("StatusReady"));
}

TEST_F(KeyboardTest, TheFirstActionInTableOrderWins) {
    open_with_shortcuts(R"("copy-link": "F3", "open-in-browser": "f3")");
    ui.user_type(C::link_input, "https://www.discogs.com/label/9");
    ui.press_key(C::results_list, vk::F3);
    EXPECT_EQ(platform.opened_urls, std::vector<std::string>{"https://www.discogs.com/label/9"});
    EXPECT_TRUE(ui.clipboard().empty());
}

TEST_F(KeyboardTest, AltKeysArriveAsSystemKeys) {
    open_with_shortcuts(R"("copy-link": "Alt+5")");
    ui.press_key(C::main_window, vk::KEY_5, {false, true, false});
    EXPECT_TRUE(copy_link_ran());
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
        set_status(*app, "-");
        act(c.action);
        EXPECT_EQ(status(), c.status) << c.action;
    }
    set_status(*app, "-");
    act("no-such-action");
    EXPECT_EQ(status(), "-");
}

}  // namespace
}  // namespace cw::test
