// One activity at a time, never on the window's thread: what the user can do while a request waits, Escape,
// the honest outcome of a change whose reload fails, and changes that act on the list shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/activity.hpp"
#include "app/page.hpp"
#include "app/routing.hpp"
#include "pages_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;
using namespace std::chrono_literals;

// Virtual-key codes of Escape and Return as passed to press_key.
constexpr std::uint32_t VK_ESCAPE = 0x1B;
constexpr std::uint32_t VK_RETURN = 0x0D;

// Two folders: 0, "All", with count 2, and 1, "Uncategorized", with count 1.
constexpr std::string_view kFolders = R"({"folders": [
    {"id": 0, "count": 2, "name": "All"}, {"id": 1, "count": 1, "name": "Uncategorized"}]})";

// Builds page `page` of a collection of `total` items at 50 per page. The page count rounds up: a
// total of 120 gives (120 + 49) / 50 = 3 pages, and page 2 holds items 50 to 99, with ids 150 to
// 199 and instance ids 1050 to 1099.
std::string collection_page(int total, int page = 1) {
    const int pages = (total + 49) / 50;
    std::string json = R"({"pagination": {"per_page": 50, "pages": )" + std::to_string(pages) +
                       R"(, "page": )" + std::to_string(page) + R"(, "items": )" + std::to_string(total) +
                       R"(, "urls": {}}, "releases": [)";
    const int first = (page - 1) * 50;
    // The min cuts the last page short; for total 120, page 3 holds items 100 to 119.
    for (int i = first; i < std::min(total, first + 50); ++i) {
        json += (i > first ? ", " : "") + std::string(R"({"id": )") + std::to_string(100 + i) +
                R"(, "instance_id": )" + std::to_string(1000 + i) +
                R"(, "folder_id": 1, "rating": 0, "basic_information": {"id": )" + std::to_string(100 + i) +
                R"(, "title": "Record )" + std::to_string(i) + R"(", "artists": [{"name": "Artist"}]}})";
    }
    return json + "]}";
}

// One page of `count` wants with ids from 500, rating 0 and empty notes.
std::string wants(int count) {
    std::string json = R"({"pagination": {"per_page": 50, "pages": 1, "page": 1, "items": )" +
                       std::to_string(count) + R"(, "urls": {}}, "wants": [)";
    for (int i = 0; i < count; ++i) {
        json += (i > 0 ? ", " : "") + std::string(R"({"id": )") + std::to_string(500 + i) +
                R"(, "rating": 0, "notes": "", "basic_information": {"id": )" + std::to_string(500 + i) +
                R"(, "title": "Want )" + std::to_string(i) + R"(", "artists": [{"name": "Artist"}]}})";
    }
    return json + "]}";
}

// Answers that wait until the test lets them go; shared with the service's threads, so it outlives the test.
struct Gate {
    // Set once to let every held answer go.
    std::atomic<bool> open{false};
    // Counts held answers that have started waiting, so the test knows a request has reached the
    // service.
    std::atomic<int> arrived{0};
};

class ActivityTest : public SignedInTest {
  protected:
    // Opening the gate lets any answer still held on a service thread return at once instead of
    // sleeping out its 20 s.
    ~ActivityTest() override { gate->open = true; }

    void SetUp() override {
        service.answer("GET", "/users/me/collection/folders", json_answer(std::string(kFolders)));
        service.answer("GET", "/users/me/collection/fields", json_answer(R"({"fields": []})"));
        service.answer("GET", "/users/me/collection/value", json_answer(R"({"median": "$1.00"})"));
        // Folder 0 has 120 items, so the first load shows 50 and leaves something for "Load more";
        // folder 1 has 3.
        service.answer("GET", "/users/me/collection/folders/0/releases", paged(120));
        service.answer("GET", "/users/me/collection/folders/1/releases", paged(3));
        service.answer("GET", "/users/me/wants", json_answer(wants(2)));
        service.answer("GET", "/database/search",
                       json_answer(search_answer(hit(100, "release", "Artist - Record 0"))));
        service.answer("GET", "/releases/100", json_answer(R"({"id": 100, "title": "Record 0"})"));
    }

    // Serves the page named by the "page" parameter, or page 1 without one; std::stoi throws on a
    // value that is not a number.
    static std::function<CannedAnswer(const RecordedRequest&)> paged(int total) {
        return [total](const RecordedRequest& request) {
            auto page = request.params.find("page");
            return json_answer(
                collection_page(total, page == request.params.end() ? 1 : std::stoi(page->second)));
        };
    }

    // An answer that waits for the gate (at most 20 s).
    std::function<CannedAnswer(const RecordedRequest&)> held(CannedAnswer answer) {
        // The gate is captured by value, so a later replacement of the fixture's gate does not
        // release this answer. 2000 waits of 10 ms give the 20 s cap, after which the answer is
        // returned even with the gate shut.
        return [gate = gate, answer](const RecordedRequest&) {
            ++gate->arrived;
            for (int wait = 0; !gate->open && wait < 2000; ++wait) {
                std::this_thread::sleep_for(10ms);
            }
            return answer;
        };
    }

    // Waits until a held request reached the service.
    void wait_until_held(int count = 1) {
        // Polls every 5 ms for up to 10 s, then stops the test if fewer than `count` held requests
        // arrived.
        for (int wait = 0; gate->arrived < count && wait < 2000; ++wait) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_GE(gate->arrived.load(), count) << "the held request never arrived";
    }

    // Loads the collection of "me" on page 2; the status proves the first 50 of 120 items are
    // shown.
    void open_collection() {
        open_signed_in();
        ui.set_current_page(2);
        ui.click(C::refresh_collection_button);
        ASSERT_EQ(status(), "Loaded 50 of 120 collection items. More: Load more in the context menu.");
    }

    // The text with which an attempt is refused while an activity with this progress key runs.
    std::string still_working(std::string_view progress_key) {
        return "Still working: " + english(progress_key) + " Press Escape to cancel.";
    }

    // Tests that hold several requests in turn replace it with a fresh gate for each case.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// While one activity runs, nothing starts another: every way of asking is refused with the running one's
// progress, no request goes out, and nothing is replayed once the first is done.
TEST_F(ActivityTest, WhileAnActivityRunsEveryOtherActionIsRefusedAndNothingIsReplayed) {
    // F5 is bound to refresh-collection so that the "bound shortcut" case can press it by its
    // virtual-key code, 0x74.
    write_settings_with_token("tok", R"("keyboard_shortcuts": {"refresh-collection": "F5"})");
    service.answer("GET", "/oauth/identity", json_answer(R"({"id": 1, "username": "me"})"));
    open_window();
    ui.set_current_page(2);
    ui.click(C::refresh_collection_button);
    // 50 of 120 are shown, so a "Load more" let through would add items and change this count.
    ASSERT_EQ(ui.items_of(C::collection_items_list).size(), 50u);
    ui.user_type(C::search_query_input, "record");
    ui.click(C::search_button);

    // From here the wantlist answer is held; with auto_settle off, the click returns while the
    // refresh is still running.
    service.answer("GET", "/users/me/wants", held(json_answer(wants(2))));
    ui.auto_settle = false;
    ui.click(C::refresh_wantlist_button);
    wait_until_held();
    // Every refused attempt must leave this count unchanged.
    const std::size_t requests = service.requests().size();

    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"button", [&] { ui.click(C::refresh_collection_button); }},
        {"Enter in a list", [&] { ui.double_click(C::results_list); }},
        {"Enter in an input", [&] { ui.press_key(C::search_query_input, VK_RETURN); }},
        {"menu command",
         [&] {
             ui.context_menu(C::collection_items_list);
             ui.choose(C::collection_remove_item);
         }},
        {"bound shortcut", [&] { ui.press_key(C::collection_items_list, 0x74); }},
        {"folder choice",
         [&] {
             ui.user_select(C::folder_combo, 1);
             // The folder choice waits for a pause before loading; running the timers makes it try
             // now.
             ui.run_timers();
         }},
        {"Load more",
         [&] {
             ui.context_menu(C::collection_items_list);
             ui.choose(C::collection_load_more_item);
         }},
    };
    // The status is cleared before each attempt so the refusal text must come from that attempt
    // itself.
    for (const auto& c : cases) {
        ui.set_text(C::status_label, "");
        c.act();
        EXPECT_EQ(status(), still_working("StatusLoading")) << c.name;
        EXPECT_EQ(service.requests().size(), requests) << c.name;
    }

    // Once released, only the wantlist refresh finishes: no request tried meanwhile goes out and
    // the collection keeps its 50 items.
    gate->open = true;
    ui.settle();
    EXPECT_EQ(status(), "Loaded 2 wantlist items.");
    EXPECT_EQ(service.requests().size(), requests) << "something pressed meanwhile was replayed";
    EXPECT_EQ(ui.items_of(C::collection_items_list).size(), 50u);
    EXPECT_FALSE(ui.busy());
}

// Every route, menu entry and action of every page, tried while an activity runs: what starts an activity is
// refused with the running one's progress (so a handler that starts one without saying so where it is routed
// shows up here), and nothing sends a request or opens a dialog.
TEST_F(ActivityTest, EveryRouteMenuEntryAndActionWaitsForTheRunningActivity) {
    // A search hit is selected and a save-dialog answer is queued, so any route that got through
    // would send a request or open a dialog.
    open_signed_in();
    ui.set_current_page(2);
    ui.click(C::refresh_collection_button);
    ui.user_type(C::search_query_input, "record");
    ui.click(C::search_button);
    ui.user_select(C::results_list, 0);
    ui.save_dialog_answers.push_back(std::filesystem::path("never.csv"));

    service.answer("GET", "/users/me/wants", held(json_answer(wants(2))));
    ui.auto_settle = false;
    ui.click(C::refresh_wantlist_button);
    wait_until_held();
    const std::size_t requests = service.requests().size();
    const std::size_t dialogs = ui.save_dialogs().size();

    // A route marked as starting an activity must be refused with the running one's progress; any
    // other route must not show that text.
    const auto check = [&](const std::string& name, Starts starts, const std::function<void()>& act) {
        ui.set_text(C::status_label, "");
        act();
        if (starts == Starts::Activity) {
            EXPECT_EQ(status(), still_working("StatusLoading")) << name;
        } else {
            EXPECT_NE(status(), still_working("StatusLoading")) << name << " starts an activity unsaid";
        }
        // What waits for a pause (a folder choice, the filter) is tried now too.
        ui.run_timers();
        EXPECT_EQ(service.requests().size(), requests) << name;
        EXPECT_EQ(ui.save_dialogs().size(), dialogs) << name;
    };
    // Every page's routes, Enter routes and menu entries are tried, then every action route.
    for (const PageDescription* page : pages()) {
        for (const Route& route : page->routes) {
            check(std::string(control_name(route.control)), route.starts,
                  [&] { ui.raise(route.kind, route.control); });
        }
        for (const Route& route : page->enter_routes) {
            check("Enter in " + std::string(control_name(route.control)), route.starts,
                  [&] { ui.press_key(route.control, VK_RETURN); });
        }
        for (const PageMenu& menu : page->menus) {
            for (const MenuEntry& entry : menu.entries) {
                check(std::string(control_name(entry.item)), entry.starts,
                      [&] { ui.raise(EventKind::menu_item, entry.item); });
            }
        }
    }
    for (const ActionRoute& action : action_routes()) {
        check(std::string(action.id), action.starts, [&] { run_action(*app, action.id); });
    }

    // The settings save tried meanwhile may be answered before or after the refresh: either order is right.
    const std::size_t said_before = ui.text_history_of(C::status_label).size();
    // The statuses after the release are searched from said_before on, so the wantlist's text may
    // come at any position among them.
    gate->open = true;
    ui.settle();
    const auto& said = ui.text_history_of(C::status_label);
    EXPECT_NE(std::find(said.begin() + static_cast<std::ptrdiff_t>(said_before), said.end(),
                        "Loaded 2 wantlist items."),
              said.end());
    EXPECT_EQ(service.requests().size(), requests) << "something tried meanwhile was replayed";
}

// Escape stops the activity at once: its answer is never applied and the user hears whether a change may
// already have been made.
TEST_F(ActivityTest, EscapeCancelsAndLeavesEverythingAsItWas) {
    // With the collection loaded, a search made and item 2 selected, the remove case targets
    // release 102 with instance 1002.
    open_collection();
    ui.user_type(C::search_query_input, "record");
    ui.set_current_page(0);
    ui.click(C::search_button);
    ui.user_select(C::collection_items_list, 2);

    const struct {
        const char* name;
        const char* method;
        const char* path;
        CannedAnswer answer;
        std::function<void()> act;
        std::string_view expected_key;
    } cases[] = {
        {"search", "GET", "/database/search", json_answer(search_answer(hit(7, "release", "Other - Thing"))),
         [&] {
             ui.user_type(C::search_query_input, "other");
             ui.click(C::search_button);
         },
         "StatusCancelled"},
        {"open", "GET", "/releases/100", json_answer(R"({"id": 100, "title": "Record 0"})"),
         [&] { ui.click(C::search_open_details_button); }, "StatusCancelled"},
        {"collection refresh", "GET", "/users/me/collection/folders", json_answer(std::string(kFolders)),
         [&] { ui.click(C::refresh_collection_button); }, "StatusCancelled"},
        {"Load more", "GET", "/users/me/collection/folders/0/releases", json_answer(collection_page(120, 2)),
         [&] {
             ui.context_menu(C::collection_items_list);
             ui.choose(C::collection_load_more_item);
         },
         "StatusCancelled"},
        {"change on its way", "DELETE", "/users/me/collection/folders/1/releases/102/instances/1002",
         no_content(), [&] { ui.click(C::remove_from_collection_button); }, "StatusCancelledAfterChange"},
    };
    // Each case holds its own request behind a fresh gate and snapshots the results, collection
    // items, details and page before acting.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gate = std::make_shared<Gate>();
        service.answer(c.method, c.path, held(c.answer));
        const auto results = ui.items_of(C::results_list);
        const auto items = ui.items_of(C::collection_items_list);
        const auto details = text(C::details_text_box);
        const auto page = ui.current_page();
        ui.auto_settle = false;
        c.act();
        wait_until_held();
        // Escape goes to the focused control, or to the search input when nothing has focus.
        ui.press_key(ui.focus().value_or(C::search_query_input), VK_ESCAPE);
        // A GET that was cancelled says "cancelled"; the DELETE that was already sent says the
        // change may have been made.
        EXPECT_EQ(status(), english(c.expected_key));
        EXPECT_FALSE(ui.busy());
        // The held answer is let go after the cancel and posted tasks run for 200 ms, so a late
        // answer that was applied would show in the checks below.
        gate->open = true;
        ui.run_posted(200ms);
        ui.auto_settle = true;
        ui.settle();
        EXPECT_EQ(status(), english(c.expected_key)) << "the answer was applied after all";
        EXPECT_EQ(ui.items_of(C::results_list), results);
        EXPECT_EQ(ui.items_of(C::collection_items_list), items);
        EXPECT_EQ(text(C::details_text_box), details);
        EXPECT_EQ(ui.current_page(), page);
        // The next case finds the service as before.
        service.answer(c.method, c.path, c.answer);
    }

    // Escape with nothing running does nothing.
    ui.set_text(C::status_label, "Ready.");
    // With nothing running, Escape leaves the status as it was.
    ui.press_key(C::search_query_input, VK_ESCAPE);
    EXPECT_EQ(status(), "Ready.");
}

// Escape does the nearest thing first: with a drop-down's list or a menu open it only closes that, and the
// running activity goes on; the next Escape cancels it.
TEST_F(ActivityTest, EscapeInAnOpenDropDownOrMenuClosesItAndLeavesTheActivity) {
    open_window();
    const struct {
        const char* name;
        std::size_t page;
        ControlId control;
        bool menu;
    } cases[] = {
        {"search history", 0, C::search_history_combo, false},
        {"search mode", 0, C::search_mode_combo, false},
        {"folder", 2, C::folder_combo, false},
        {"history menu", 0, C::search_history_combo, true},
    };
    // An activity that never ends by itself: nothing may wait for it.
    ui.auto_settle = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.set_current_page(c.page);
        // The activity has no job, so only a cancel ends it.
        ASSERT_TRUE(begin_activity(*app, "Working."));
        if (c.menu) {
            ui.context_menu(c.control);
            ASSERT_TRUE(ui.menu_showing());
        } else {
            ui.open_drop_down(c.control);
        }
        ui.set_text(C::status_label, "");
        // The first Escape only closes the open list or menu: the activity stays, the window stays
        // busy and the status stays empty.
        ui.press_key(c.control, VK_ESCAPE);
        EXPECT_FALSE(ui.popup_open());
        EXPECT_TRUE(app->activity.has_value()) << "the activity was cancelled";
        EXPECT_TRUE(ui.busy());
        EXPECT_EQ(status(), "");

        // The second Escape, with nothing open, cancels the activity.
        ui.press_key(c.control, VK_ESCAPE);
        EXPECT_FALSE(app->activity.has_value());
        EXPECT_EQ(status(), english("StatusCancelled"));
    }
    ui.auto_settle = true;
}

// "Cancelled." is said only of a change that was never sent; a change that may have gone out says so, at
// whichever point the worker was held when Escape came.
TEST_F(ActivityTest, ACancelledChangeIsSaidSentWheneverItCouldHaveGoneOut) {
    open_collection();
    // The instance path of item 2, the item each case removes.
    const std::string path = "/users/me/collection/folders/1/releases/102/instances/1002";
    // Counts the DELETEs of that item that reached the service since the requests were last
    // cleared.
    auto deletes = [&] {
        std::size_t count = 0;
        for (const auto& request : service.requests()) {
            count += request.method == "DELETE" && request.path == path ? 1 : 0;
        }
        return count;
    };
    const struct {
        const char* name;
        std::function<void()> hold;  // before the change is asked for
        std::function<bool()> held;  // the worker stands at the point
        std::string_view expected_key;
        std::size_t expected_deletes;
    } cases[] = {
        {"queued behind another job",
         [&] {
             // A job that blocks the worker until the gate opens, so the removal waits in the
             // queue and is never sent.
             app->worker.submit(std::make_shared<JobFlags>(), [gate = gate] {
                 ++gate->arrived;
                 for (int wait = 0; !gate->open && wait < 2000; ++wait) {
                     std::this_thread::sleep_for(10ms);
                 }
             });
         },
         [&] { return gate->arrived > 0; }, "StatusCancelled", 0},
        {"noted as sent, waiting for room under the rate limit",
         [&] {
             auto pacer = std::make_shared<RatePacer>();
             // The pacer is told 60 of 60 requests are used with none left, so the client waits
             // for room after the change is already noted as sent, and no DELETE reaches the
             // service.
             pacer->note_answer(RatePacer::Clock::now(), {.limit = 60, .used = 60, .remaining = 0}, true);
             app->state.write()->client.pace_with(pacer);
         },
         [&] { return app->activity && app->activity->flags->change_sent; }, "StatusCancelledAfterChange", 0},
        {"with the service", [&] { service.answer("DELETE", path, held(no_content())); },
         [&] { return gate->arrived > 0; }, "StatusCancelledAfterChange", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh gate and the removal's plain answer back, and the request record
        // is cleared so deletes() counts only this case.
        gate = std::make_shared<Gate>();
        service.answer("DELETE", path, no_content());
        service.clear_requests();
        ui.user_select(C::collection_items_list, 2);
        c.hold();
        ui.auto_settle = false;
        ui.click(C::remove_from_collection_button);
        // Polls every 5 ms, for up to 10 s, until the worker stands at the case's point.
        for (int wait = 0; !c.held() && wait < 2000; ++wait) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(c.held());
        ui.press_key(C::collection_items_list, VK_ESCAPE);
        EXPECT_EQ(status(), english(c.expected_key));
        gate->open = true;
        ui.run_posted(200ms);
        ui.auto_settle = true;
        ui.settle();
        EXPECT_EQ(deletes(), c.expected_deletes);
        // A fresh pacer ends the rate limit set by the second case, for the cases after it.
        app->state.write()->client.pace_with(std::make_shared<RatePacer>());
    }
}

// A job that throws ends its activity with the error; the program goes on and the next activity runs.
TEST_F(ActivityTest, AJobThatThrowsEndsItsActivityWithTheError) {
    open_signed_in();
    const struct {
        const char* name;
        std::function<int()> job;
        std::string expected;
    } cases[] = {
        {"standard exception", []() -> int { throw std::runtime_error("disk on fire"); },
         "Error: disk on fire"},
        {"anything else", []() -> int { throw 7; }, "Error: unexpected failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(begin_activity(*app, "Working."));
        bool finished = false;
        // The job throws, so the step's finisher never runs; the error becomes the status and the
        // activity ends.
        run_step(*app, c.job, [&](App&, int) { finished = true; });
        ui.settle();
        EXPECT_EQ(status(), c.expected);
        EXPECT_FALSE(finished);
        EXPECT_FALSE(ui.busy());
        ui.user_type(C::search_query_input, "record");
        // A search still runs after the failure, showing the program goes on.
        ui.click(C::search_button);
        EXPECT_EQ(ui.items_of(C::results_list).size(), 1u);
    }
}

// A change that was made is said first; a reload that fails after it says so without inviting the user to
// send the change again, and stops at its first failed request.
TEST_F(ActivityTest, AChangeWhoseReloadFailsSaysTheChangeWasMade) {
    CannedAnswer broken = json_answer(std::string(kFolders));
    // With reset_after at 0 the folders answer ends in a broken connection, which the reload
    // reports as a failed read of the body.
    broken.reset_after = 0;
    const struct {
        const char* name;
        CannedAnswer failure;
        std::string reason;
    } failures[] = {
        {"429", json_answer(R"({"message": "You are making requests too quickly."})", 429),
         english("RateLimitedMessage")},
        {"500", json_answer(R"({"message": "Server error."})", 500),
         "Discogs request failed: users/me/collection/folders"},
        {"connection broken", broken, "failed to read Discogs response body"},
    };
    const struct {
        const char* name;
        std::function<void()> act;
        std::string_view template_key;
    } changes[] = {
        {"add",
         [&] {
             ui.set_current_page(0);
             ui.click(C::search_add_to_collection_button);
         },
         "StatusSavedButNotReloadedTemplate"},
        {"save",
         [&] {
             ui.set_current_page(2);
             ui.click(C::save_rating_button);
         },
         "StatusSavedButNotReloadedTemplate"},
        {"remove",
         [&] {
             ui.set_current_page(2);
             ui.click(C::remove_from_collection_button);
         },
         "StatusRemovedButNotReloadedTemplate"},
    };
    // The add, rating save and removal of release 100, instance 1000, all succeed; only the reload
    // after them fails.
    service.answer("POST", "/users/me/collection/folders/1/releases/100",
                   json_answer(R"({"instance_id": 9})", 201));
    service.answer("POST", "/users/me/collection/folders/1/releases/100/instances/1000", no_content());
    service.answer("DELETE", "/users/me/collection/folders/1/releases/100/instances/1000", no_content());
    open_collection();
    ui.user_type(C::search_query_input, "record");
    ui.set_current_page(0);
    ui.click(C::search_button);

    // Each of the three changes meets each of the three failures, nine runs in all.
    for (const auto& change : changes) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(change.name) + " then " + failure.name);
            // The folders request is the reload's first, so the failure hits it.
            service.answer("GET", "/users/me/collection/folders", failure.failure);
            ui.user_select(C::collection_items_list, 0);
            const std::size_t before = service.requests().size();
            const std::size_t mark = status_mark();
            change.act();
            const auto said = statuses_since(mark);
            ASSERT_FALSE(said.empty());
            // The first status said is the plain success of the change, before the reload's
            // failure.
            EXPECT_EQ(said.front(),
                      english(change.template_key == "StatusRemovedButNotReloadedTemplate" ? "StatusRemoved"
                                                                                           : "StatusSaved"));
            EXPECT_EQ(status(), ui_format(*app, change.template_key, {failure.reason}));
            // The change, then the one failed request of the reload.
            EXPECT_EQ(service.requests().size(), before + 2);
            // The folders answer is put back so the next run starts from a working service.
            service.answer("GET", "/users/me/collection/folders", json_answer(std::string(kFolders)));
        }
    }
}

// A change acts on the list shown and its owner, never on a user name typed since.
TEST_F(ActivityTest, AChangeActsOnTheListShownNotOnTheNameTypedSince) {
    service.answer("GET", "/users/bob/wants", json_answer(wants(2)));
    service.answer("GET", "/users/bob/collection/folders", json_answer(std::string(kFolders)));
    service.answer("GET", "/users/bob/collection/fields", json_answer(R"({"fields": []})"));
    service.answer("GET", "/users/bob/collection/value", json_answer("{}"));
    service.answer("GET", "/users/bob/collection/folders/0/releases", json_answer(collection_page(2)));
    // Bob's wantlist and collection are scripted; the signed-in user is "me".
    open_signed_in();

    ui.set_current_page(3);
    ui.user_type(C::wantlist_user_input, "bob");
    ui.click(C::refresh_wantlist_button);
    ui.set_current_page(2);
    ui.user_type(C::collection_user_input, "bob");
    ui.click(C::refresh_collection_button);
    // The user types their own name without loading it.
    ui.user_type(C::wantlist_user_input, "me");
    ui.user_type(C::collection_user_input, "me");

    const std::size_t before = service.requests().size();
    const struct {
        const char* name;
        std::size_t page;
        ControlId list;
        ControlId button;
    } cases[] = {
        {"remove from wantlist", 3, C::wantlist_items_list, C::remove_wantlist_button},
        {"save wantlist", 3, C::wantlist_items_list, C::save_wantlist_button},
        {"remove from collection", 2, C::collection_items_list, C::remove_from_collection_button},
        {"save rating", 2, C::collection_items_list, C::save_rating_button},
        {"save field", 2, C::collection_items_list, C::save_field_button},
    };
    // Each change is tried on the first item of bob's list and is refused as not signed in, with
    // no request sent.
    for (const auto& c : cases) {
        ui.set_current_page(c.page);
        ui.user_select(c.list, 0);
        ui.click(c.button);
        EXPECT_EQ(status(), english("NotSignedIn")) << c.name;
    }
    EXPECT_EQ(service.requests().size(), before) << "a change went out for a list that is not the user's";
}

// Arrow keys through the closed folder drop-down load only the folder the user settles on; Enter loads at
// once.
TEST_F(ActivityTest, FolderChoicesLoadOnlyOnceTheyAreSettled) {
    open_collection();
    // Loads of both folders so far; only the initial load of folder 0 is expected among them.
    const std::size_t before = requests_to("/users/me/collection/folders/1/releases") +
                               requests_to("/users/me/collection/folders/0/releases");
    ui.auto_settle = false;
    // Three choices in a row with auto_settle off only restart the pause, so nothing is loaded
    // yet.
    ui.user_select(C::folder_combo, 1);
    ui.user_select(C::folder_combo, 0);
    ui.user_select(C::folder_combo, 1);
    EXPECT_EQ(requests_to("/users/me/collection/folders/1/releases") +
                  requests_to("/users/me/collection/folders/0/releases"),
              before);
    ui.auto_settle = true;
    // Settling lets the pause end: one load of folder 1 with its 3 items.
    ui.settle();
    EXPECT_EQ(requests_to("/users/me/collection/folders/1/releases"), 1u);
    EXPECT_EQ(ui.items_of(C::collection_items_list).size(), 3u);

    // Enter loads the choice without waiting, and the pause that was running loads nothing more.
    ui.auto_settle = false;
    // Enter loads folder 0 at once; afterwards folder 0 has been loaded exactly once more, so the
    // pause started by the choice loaded nothing more.
    ui.user_select(C::folder_combo, 0);
    ui.press_key(C::folder_combo, VK_RETURN);
    ui.auto_settle = true;
    ui.settle();
    EXPECT_EQ(requests_to("/users/me/collection/folders/0/releases"), before + 1);
}

// The start-up check of a stored token does not hold the window: the outcome is said when it arrives.
TEST_F(ActivityTest, TheStoredTokenIsCheckedInTheBackground) {
    write_settings_with_token("tok");
    service.answer("GET", "/oauth/identity",
                   held(json_answer(R"({"id": 1, "username": "me", "consumer_name": "Cratewise"})")));
    ui.auto_settle = false;
    // The app is started directly instead of through open_signed_in, so start-up is not waited out
    // while the held identity check is in flight.
    auto started = start_app(platform, ui, endpoints());
    ASSERT_TRUE(started) << started.error().message();
    app = std::move(started.value());
    wait_for_saves(ui, *app);
    // The message loop comes back with the check still running: the search input has focus and the
    // window shows busy.
    ui.run_message_loop();
    EXPECT_EQ(ui.focus(), C::search_query_input);
    EXPECT_TRUE(ui.busy());
    // Once the check answers, the status names the user and the token stays in its input.
    gate->open = true;
    ui.auto_settle = true;
    ui.settle();
    EXPECT_EQ(status(), ui_format(*app, "SignedInAsTemplate", {"me"}));
    EXPECT_EQ(text(C::token_input), "tok");
}

}  // namespace
}  // namespace cw::test
