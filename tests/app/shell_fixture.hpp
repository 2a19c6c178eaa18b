#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/reword.hpp"
#include "app/routing.hpp"
#include "app/shared_actions.hpp"
#include "app/startup.hpp"
#include "app/status.hpp"
#include "support/fake_platform.hpp"
#include "support/fake_service.hpp"
#include "support/recording_toolkit.hpp"

namespace cw::test {

// Windows virtual-key codes used by the tests.
namespace vk {
inline constexpr std::uint32_t kTab = 0x09;
inline constexpr std::uint32_t kDeleteKey = 0x2E;
inline constexpr std::uint32_t kKey1 = 0x31;
inline constexpr std::uint32_t kKey5 = 0x35;
inline constexpr std::uint32_t A = 0x41;
inline constexpr std::uint32_t F = 0x46;
inline constexpr std::uint32_t kNumpad1 = 0x61;
inline constexpr std::uint32_t kNumpad5 = 0x65;
inline constexpr std::uint32_t kNumpad6 = 0x66;
inline constexpr std::uint32_t F3 = 0x72;
inline constexpr std::uint32_t F5 = 0x74;
inline constexpr std::uint32_t kControl = 0x11;
}  // namespace vk

inline constexpr KeyModifiers kCtrl{true, false, false};

// Lets the window's gestures wait for the app's settings saves to be answered and its background checks of
// the local copy to end, as they wait for its requests.
inline void wait_for_saves(RecordingToolkit& window, const App& app) {
    window.working_elsewhere = [&app, alive = std::weak_ptr<const bool>(app.alive)] {
        return !alive.expired() && (app.settings_writer.unanswered > 0 || !app.background_checks.empty());
    };
}

// The shell against the recording toolkit, a fake platform and the loopback fake service. A test writes
// the settings it needs, calls open_window(), then acts as the user would and checks what the window
// shows, what the service received and what the settings file holds.
class ShellTest : public ::testing::Test {
  protected:
    ~ShellTest() override {
        if (app) {
            EXPECT_EQ(app->state.refusals(), 0u) << "a handler re-entered the state it held";
            unbind_handlers(*app);
        }
    }

    Endpoints endpoints() const {
        return Endpoints{service.base_url(), "https://www.discogs.com",
                         service.base_url() + "cratewise/latest.json"};
    }

    // Starts the program and lets the window become ready.
    void open_window() {
        auto started = start_app(platform, ui, endpoints());
        ASSERT_TRUE(started) << started.error().message();
        app = std::move(started.value());
        wait_for_saves(ui, *app);
        ui.run_message_loop();
    }

    // A settings file whose token (stored protected, as the program stores it) is `token`, plus the
    // given members (a JSON object's inner text, may be empty).
    void write_settings_with_token(const std::string& token, const std::string& members = "");

    // Runs a shortcut action as its key would, and waits for its outcome as a user would.
    void act(std::string_view action_id) {
        run_action(*app, action_id);
        ui.settle();
    }

    std::string status() const { return ui.text_of(ControlId::status_label); }
    std::string text(ControlId id) const { return ui.text_of(id); }
    std::string ui_text_of(std::string_view key) { return ui_text(*app, key); }
    std::size_t requests_to(const std::string& path) const;

    FakePlatform platform;
    RecordingToolkit ui;
    FakeService service;
    std::unique_ptr<App> app;
};

// Answers of the fake service shaped like the real ones.
std::string search_answer(const std::string& results_json);
std::string hit(std::int64_t id, const std::string& type, const std::string& title,
                const std::string& extra = "");

}  // namespace cw::test
