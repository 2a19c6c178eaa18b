#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>

#include "pages_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;

// The fake platform's clock names the kept file.
constexpr std::string_view kKeptName = "settings.unreadable-20240301-120000.json";

// The bytes of a regular file; empty for anything else.
std::string file_text(const std::filesystem::path& file) {
    if (!std::filesystem::is_regular_file(file)) {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds every save at the writer's door until released, as a settings lock held by another instance would.
class HeldSaves {
  public:
    explicit HeldSaves(App& app) : gate_(std::make_shared<Gate>()) {
        app.settings_writer.set_before_save([gate = gate_] {
            std::unique_lock lock(gate->mutex);
            ++gate->arrived;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->open; });
        });
    }
    ~HeldSaves() { release(); }
    HeldSaves(const HeldSaves&) = delete;
    HeldSaves& operator=(const HeldSaves&) = delete;

    // Whether a save reached the door (a safety poll: a save that never comes fails the test).
    bool wait_until_held() {
        std::unique_lock lock(gate_->mutex);
        return gate_->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate_->arrived > 0; });
    }
    void release() {
        {
            std::lock_guard lock(gate_->mutex);
            gate_->open = true;
        }
        gate_->changed.notify_all();
    }

  private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int arrived = 0;
        bool open = false;
    };
    std::shared_ptr<Gate> gate_;
};

class SettingsFileTest : public SignedInTest {
  public:
    using ShellTest::ui;

    void answer_search() {
        service.answer("GET", "/database/search",
                       json_answer(search_answer(hit(1, "release", "Blue Train"))));
    }
    void search_for(const std::string& query) {
        ui.set_current_page(0);
        ui.user_type(C::search_query_input, query);
        ui.click(C::search_button);
    }
    std::filesystem::path kept_file() const { return platform.settings_folder() / kKeptName; }
    // Saves fail from here on: the settings folder cannot be created, as in a folder the user cannot write.
    void make_settings_folder_unwritable() {
        std::filesystem::remove_all(platform.settings_folder());
        std::ofstream(platform.settings_folder()) << "not a folder";
    }
    std::string save_error() const {
        return "Error: Your settings could not be saved: failed to create " +
               platform.settings_folder().string();
    }
};

// Whatever the file holds at the start, nothing the user set is lost: a file that cannot be read is kept
// aside whole by the first save, and said at the start; a member that cannot be read takes its default, and
// the rest is used and kept.
TEST_F(SettingsFileTest, StartAndSearchNeverLoseTheFile) {
    struct Case {
        std::string name;
        std::function<void(const FakePlatform&)> write;
        bool kept_aside;
        std::string kept_in_file;  // for a file that is read: what it still holds after the search
    };
    auto file = [](std::string text) {
        return [text](const FakePlatform& platform) { platform.write_settings(text); };
    };
    const std::vector<Case> cases{
        {"stray comma", file(R"({"keyboard_shortcuts": {"search": "F5",}})"), true, ""},
        {"binary garbage", file(std::string("\x89PNG\r\n\x1A\n\0\0\xFF", 11)), true, ""},
        {"empty file", file(""), true, ""},
        {"file is a folder",
         [](const FakePlatform& platform) {
             std::filesystem::create_directories(platform.settings_file() / "inside");
         },
         true, ""},
        {"unknown sort order",
         file(R"({"wantlist_browse_user": "ann", "search_history_sort_order": "ByRating"})"), false,
         R"("search_history_sort_order": "ByRating")"},
        {"wrong type in one member", file(R"({"wantlist_browse_user": "ann", "language_code": 7})"), false,
         R"("language_code": 7)"},
        {"unknown member", file(R"({"wantlist_browse_user": "ann", "theme": "dark"})"), false,
         R"("wantlist_browse_user": "ann")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fresh;
        c.write(fresh);
        const std::string before = file_text(fresh.settings_file());
        RecordingToolkit window;
        auto started = start_app(fresh, window, endpoints());
        ASSERT_TRUE(started);
        wait_for_saves(window, **started);
        window.run_message_loop();
        const auto kept = fresh.settings_folder() / kKeptName;
        if (c.kept_aside) {
            EXPECT_EQ(window.text_of(C::status_label),
                      "Your settings file could not be read. It was kept as " + kept.string() +
                          "; defaults are in use.");
        } else {
            EXPECT_EQ(window.text_of(C::status_label), english("StatusReady"));
            EXPECT_EQ(window.text_of(C::wantlist_user_input), "ann");
        }

        answer_search();
        window.user_type(C::search_query_input, "blue train");
        window.click(C::search_button);
        EXPECT_EQ(window.text_of(C::status_label), "Loaded 1 result.");
        const std::string saved = fresh.read_settings();
        EXPECT_NE(saved.find("\"query\": \"blue train\""), std::string::npos) << saved;
        if (c.kept_aside) {
            if (c.name == "file is a folder") {
                EXPECT_TRUE(std::filesystem::is_directory(kept / "inside"));
            } else {
                EXPECT_EQ(file_text(kept), before);
            }
        } else {
            EXPECT_FALSE(std::filesystem::exists(kept));
            EXPECT_NE(saved.find(c.kept_in_file), std::string::npos) << saved;
            EXPECT_NE(saved.find(R"("wantlist_browse_user": "ann")"), std::string::npos) << saved;
        }
        unbind_handlers(**started);
    }
}

// Every action whose outcome includes a save says so when the save fails, instead of its success text.
struct SaveFailureCase {
    std::string name;
    std::function<void(SettingsFileTest&)> act;
    std::function<std::vector<std::string>(SettingsFileTest&)> statuses;  // from the action on
    std::string token_in_use;
    std::size_t history_entries = 1;
};

class SaveFailureTest : public SettingsFileTest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailureTest, FailedSaveIsSaidInsteadOfSuccess) {
    const SaveFailureCase& c = GetParam();
    service.answer("GET", "/users/me/collection/folders",
                   json_answer(R"({"folders": [{"id": 0, "name": "All", "count": 0}]})"));
    service.answer("GET", "/users/me/collection/folders/0/releases", json_answer(R"({"releases": []})"));
    answer_search();
    open_signed_in();
    search_for("blue train");
    ASSERT_EQ(status(), "Loaded 1 result.");

    make_settings_folder_unwritable();
    const auto mark = status_mark();
    c.act(*this);
    EXPECT_EQ(statuses_since(mark), c.statuses(*this));
    EXPECT_EQ(text(C::signed_in_label), "Signed in as me.");
    EXPECT_EQ(stored_token(*app), c.token_in_use);
    EXPECT_EQ(ui.items_of(C::search_history_combo).size(), c.history_entries);
}

std::vector<std::string> only_the_error(SettingsFileTest& test) {
    return {test.save_error()};
}

INSTANTIATE_TEST_SUITE_P(
    EveryAction, SaveFailureTest,
    ::testing::Values(
        SaveFailureCase{"sign_in",
                        [](SettingsFileTest& t) {
                            t.ui.set_current_page(4);
                            t.ui.user_type(C::token_input, "other");
                            t.ui.click(C::sign_in_button);
                        },
                        only_the_error, "other"},
        // The token is still on disk, so it is still the one in use.
        SaveFailureCase{"clear_token", [](SettingsFileTest& t) { t.ui.click(C::clear_token_button); },
                        only_the_error, "tok"},
        SaveFailureCase{"clear_history",
                        [](SettingsFileTest& t) {
                            t.ui.context_menu(C::search_history_combo);
                            t.ui.choose(C::clear_history_item);
                        },
                        only_the_error, "tok"},
        SaveFailureCase{"sort_order",
                        [](SettingsFileTest& t) {
                            t.ui.context_menu(C::search_history_combo);
                            t.ui.choose(C::sort_za_item);
                        },
                        only_the_error, "tok"},
        SaveFailureCase{"save_settings", [](SettingsFileTest& t) { t.ui.click(C::save_settings_button); },
                        only_the_error, "tok"},
        // The results are shown, then the error follows.
        SaveFailureCase{"search", [](SettingsFileTest& t) { t.search_for("kind of blue"); },
                        [](SettingsFileTest& t) {
                            return std::vector<std::string>{english("StatusSearching"), "Loaded 1 result.",
                                                            t.save_error()};
                        },
                        "tok", 2},
        SaveFailureCase{"refresh_collection",
                        [](SettingsFileTest& t) {
                            t.ui.set_current_page(2);
                            t.ui.click(C::refresh_collection_button);
                        },
                        [](SettingsFileTest& t) {
                            return std::vector<std::string>{english("StatusLoading"),
                                                            "Loaded 0 collection items.", t.save_error()};
                        },
                        "tok"}),
    [](const ::testing::TestParamInfo<SaveFailureCase>& info) { return info.param.name; });

// A save waits on the writer's thread, never on the window's: while one is held there the search is shown and
// the window goes on answering keys; the saves asked for meanwhile follow it in order once it is let go.
TEST_F(SettingsFileTest, ASaveHeldInTheWriterLeavesTheWindowAnswering) {
    answer_search();
    open_signed_in();
    HeldSaves held(*app);
    ui.auto_settle = false;
    search_for("blue train");
    for (int polls = 0; polls < 200 && status() != "Loaded 1 result."; ++polls) {
        ui.run_posted(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(status(), "Loaded 1 result.");
    ASSERT_TRUE(held.wait_until_held());

    EXPECT_EQ(ui.items_of(C::search_history_combo).size(), 1u);
    ui.context_menu(C::search_history_combo);
    ui.choose(C::sort_za_item);
    ui.context_menu(C::search_history_combo);
    ui.choose(C::sort_oldest_item);
    ui.press_key(C::search_query_input, 0x32, kCtrl);
    EXPECT_EQ(ui.current_page(), 1u) << "the window did not answer the page key";
    EXPECT_EQ(status(), "Loaded 1 result.") << "a save was answered before it was written";
    EXPECT_EQ(saved_settings()["search_history"].size(), 0u);
    EXPECT_EQ(app->settings_writer.unanswered, 3u);

    held.release();
    ui.auto_settle = true;
    ui.settle();
    const auto settings = saved_settings();
    ASSERT_EQ(settings["search_history"].size(), 1u);
    EXPECT_EQ(settings["search_history"][0]["query"], "blue train");
    EXPECT_EQ(settings["search_history_sort_order"], "OldestFirst") << "the saves were written out of order";
    EXPECT_EQ(status(), ui_text_of("StatusSearchHistoryOldest"));
    EXPECT_EQ(app->settings_writer.unanswered, 0u);
}

// Closing waits for the saves already asked for, the one being written and those behind it.
TEST_F(SettingsFileTest, ClosingWritesTheSavesAlreadyAskedFor) {
    open_signed_in();
    HeldSaves held(*app);
    ui.auto_settle = false;
    ui.context_menu(C::search_history_combo);
    ui.choose(C::sort_za_item);
    ASSERT_TRUE(held.wait_until_held());
    ui.context_menu(C::search_history_combo);
    ui.choose(C::sort_az_item);
    ui.raise(EventKind::window_close, C::main_window);
    ASSERT_TRUE(ui.quit_posted());

    held.release();
    unbind_handlers(*app);
    app.reset();
    EXPECT_EQ(saved_settings()["search_history_sort_order"], "QueryAscending");
}

// Two windows on one settings file stand for two running instances.
TEST_F(SettingsFileTest, InstancesKeepEachOthersChangesAndUnsavedEditsStayOut) {
    answer_search();
    open_window();  // B, started before A signed in

    FakePlatform& shared = platform;
    RecordingToolkit other;
    auto a = start_app(shared, other, endpoints());
    ASSERT_TRUE(a);
    wait_for_saves(other, **a);
    other.run_message_loop();
    service.answer("GET", "/oauth/identity", json_answer(R"({"username": "ann"})"));
    other.user_type(C::token_input, "a-token");
    other.click(C::sign_in_button);
    ASSERT_EQ(other.text_of(C::status_label), "Signed in as ann.");

    // B edits a shortcut without saving the Settings page, then searches.
    ui.set_current_page(4);
    ui.user_select(C::shortcuts_list, 0);
    ui.user_type(C::shortcut_input, "F9");
    search_for("blue train");
    ASSERT_EQ(status(), "Loaded 1 result.");

    const auto settings = saved_settings();
    EXPECT_FALSE(settings["encrypted_token"].get<std::string>().empty());
    EXPECT_EQ(settings["known_username"], "ann");
    EXPECT_EQ(settings["search_history"].size(), 1u);
    EXPECT_EQ(settings["keyboard_shortcuts"], nlohmann::json::object()) << "the unsaved edit stays out";
    unbind_handlers(**a);
}

}  // namespace
}  // namespace cw::test
