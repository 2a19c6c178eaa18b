/*
 * Tests that the collection, wantlist, search results and related lists first show one page and
 * append later pages through a Load more menu item or a bound action. Selection, focus and unsaved
 * edits must survive each append. collection_item, want and result build item i of a canned paged
 * answer with ids offset by 5000, 7000 and 9000, so an expected id or title can be worked out from
 * a line index. PagedCollectionTest serves a 250-item folder and checks query strings, statuses,
 * failed pages and reloads after a change. PagedListsTest sets its answers per test; search and
 * related lists page in fifties.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;
using Items = std::vector<std::pair<ControlId, bool>>;

// Item i has release 5000+i, instance 1000+i and title "Record i+1"; for example i = 230 gives
// release 5230, titled "Record 231".
nlohmann::json collection_item(int i) {
    return {{"id", 5000 + i},
            {"instance_id", 1000 + i},
            {"folder_id", 1},
            {"rating", 0},
            {"basic_information",
             {{"id", 5000 + i},
              {"title", "Record " + std::to_string(i + 1)},
              {"resource_url", "https://api.discogs.com/releases/" + std::to_string(5000 + i)},
              {"artists", {{{"name", "A"}}}}}}};
}

// The exact list text expected for collection_item(i): the artist, the title, empty parts, rating
// 0 and instance 1000+i.
std::string collection_line(int i) {
    return "A - Record " + std::to_string(i + 1) + ". . . Rating 0. Instance " + std::to_string(1000 + i) +
           ".";
}

// Want i has release id 7000+i and title "Want i+1".
nlohmann::json want(int i) {
    return {{"id", 7000 + i},
            {"rating", 0},
            {"basic_information", {{"id", 7000 + i}, {"title", "Want " + std::to_string(i + 1)}}}};
}

// Hit i is release 9000+i titled "Hit i+1"; i = 99 gives "Hit 100" and i = 110 gives id 9110.
nlohmann::json result(int i) {
    return {{"id", 9000 + i}, {"type", "release"}, {"title", "Hit " + std::to_string(i + 1)}};
}

// Whether `menu` was last shown with `item` enabled.
bool shown_enabled(const RecordingToolkit& ui, ControlId item) {
    // Only the most recently shown menu is checked, so callers open the context menu just before
    // asking.
    for (const auto& [id, enabled] : ui.shown_menus().back().enabled) {
        if (id == item) {
            return enabled;
        }
    }
    // An item missing from the menu fails the test instead of reading as disabled.
    ADD_FAILURE() << control_name(item) << " is not in the menu";
    return false;
}

// A folder of 250 records, served in pages of 100 as the service does.
class PagedCollectionTest : public SignedInTest {
  protected:
    // Folder 0 reports a count of 250, and its releases are served from 250 generated items.
    void SetUp() override {
        service.answer("GET", "/users/me/collection/folders",
                       json_answer(R"({"folders": [{"id": 0, "count": 250, "name": "All"},
                                      {"id": 1, "count": 250, "name": "Uncategorized"}]})"));
        service.answer("GET", "/users/me/collection/fields", json_answer(R"({"fields": []})"));
        service.answer("GET", "/users/me/collection/value", json_answer(R"({"minimum": "$1.00"})"));
        service.answer("GET", "/users/me/collection/folders/0/releases",
                       paged_answer("releases", 250, collection_item));
    }

    // Page 2 of the window holds the collection; the refresh loads the first page of folder 0.
    void open_collection() {
        open_signed_in();
        ui.set_current_page(2);
        ui.click(C::refresh_collection_button);
    }

    // Keeps only the item-page requests, in the order sent, ignoring folder, field and value
    // requests.
    std::vector<RecordedRequest> item_requests() const {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& request : service.requests()) {
            if (request.path == "/users/me/collection/folders/0/releases") {
                found.push_back(request);
            }
        }
        return found;
    }

    // Fails the helper when Load more is disabled, so a test never chooses an item the user could
    // not click.
    void load_more() {
        ui.context_menu(C::collection_items_list);
        ASSERT_TRUE(shown_enabled(ui, C::collection_load_more_item));
        ui.choose(C::collection_load_more_item);
    }
};

TEST_F(PagedCollectionTest, LoadMoreReachesEveryItemKeepingSelectionAndFocus) {
    open_collection();
    // The first page is asked for and shown as always; the status says that more exists.
    ASSERT_EQ(item_requests().size(), 1u);
    EXPECT_EQ(item_requests()[0].query, "per_page=100");
    EXPECT_EQ(status(), "Loaded 100 of 250 collection items. More: Load more in the context menu.");
    ASSERT_EQ(ui.items_of(C::collection_items_list).size(), 100u);
    EXPECT_EQ(ui.selection_of(C::collection_items_list), 0u);

    // The selection, an unsaved field value, the focus and the editor text are set up first so
    // each can be checked after the append.
    ui.user_select(C::collection_items_list, 42);
    ui.user_type(C::field_value_box, "typed, not saved");
    ui.set_focus(C::collection_items_list);
    const std::string editor = text(C::collection_editor_box);
    // Clearing the requests here means item_requests sees only the Load more request.
    service.clear_requests();
    auto mark = status_mark();
    load_more();

    ASSERT_EQ(item_requests().size(), 1u);
    EXPECT_EQ(item_requests()[0].query, "page=2&per_page=100");
    EXPECT_EQ(statuses_since(mark),
              (std::vector<std::string>{
                  english("StatusLoading"),
                  "Loaded 200 of 250 collection items. More: Load more in the context menu."}));
    const auto& lines = ui.items_of(C::collection_items_list);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines[99], collection_line(99));
    EXPECT_EQ(lines[100], collection_line(100));
    EXPECT_EQ(ui.selection_of(C::collection_items_list), 42u);
    EXPECT_EQ(ui.focus(), C::collection_items_list);
    EXPECT_EQ(text(C::collection_editor_box), editor);
    EXPECT_EQ(text(C::field_value_box), "typed, not saved");

    mark = status_mark();
    load_more();
    // The third page holds only the last 50 items, so the status drops the "More" part.
    EXPECT_EQ(statuses_since(mark).back(), "Loaded 250 collection items.");
    ASSERT_EQ(ui.items_of(C::collection_items_list).size(), 250u);
    EXPECT_EQ(ui.items_of(C::collection_items_list).back(), collection_line(249));
    EXPECT_EQ(ui.selection_of(C::collection_items_list), 42u);

    // At the end: the menu item is disabled and the action has nothing to ask for.
    ui.context_menu(C::collection_items_list);
    EXPECT_FALSE(shown_enabled(ui, C::collection_load_more_item));
    service.clear_requests();
    // Running the action directly skips the disabled menu; it must report that nothing is left and
    // send no request.
    act("load-more");
    EXPECT_EQ(status(), english("NoMoreToLoadMessage"));
    EXPECT_EQ(service.request_count(), 0u);

    // The appended lines work like the first ones: open, copy the link.
    ui.user_select(C::collection_items_list, 230);
    act("copy-link");
    ASSERT_FALSE(ui.clipboard().empty());
    EXPECT_EQ(ui.clipboard().back(), "https://www.discogs.com/release/5230");
    service.answer("GET", "/releases/5230", json_answer(R"({"id": 5230, "title": "Record 231"})"));
    ui.double_click(C::collection_items_list);
    EXPECT_EQ(text(C::details_title_label), "Record 231");

    // A refresh starts again at page 1.
    ui.set_current_page(2);
    // A refresh drops the appended pages and the selection goes back to the first line.
    ui.click(C::refresh_collection_button);
    EXPECT_EQ(ui.items_of(C::collection_items_list).size(), 100u);
    EXPECT_EQ(ui.selection_of(C::collection_items_list), 0u);
}

TEST_F(PagedCollectionTest, AFailingNextPageLeavesTheListAsItWas) {
    open_collection();
    ui.user_select(C::collection_items_list, 7);
    const auto before = ui.items_of(C::collection_items_list);
    // The next page now fails with status 500, while the first 100 lines are already shown.
    service.answer("GET", "/users/me/collection/folders/0/releases", json_answer("{}", 500));
    load_more();

    EXPECT_EQ(status(), "Error: Discogs request failed: users/me/collection/folders/0/releases");
    EXPECT_EQ(ui.items_of(C::collection_items_list), before);
    EXPECT_EQ(ui.selection_of(C::collection_items_list), 7u);
    {
        // A failed read means the state is held elsewhere, which stops the check instead of
        // reading a stale list.
        auto state = app->state.read();
        ASSERT_TRUE(state) << "the state is held elsewhere";
        EXPECT_EQ(state->collection.list.view.shown.size(), 100u);
    }
    // Still more to load: the user can try again.
    service.answer("GET", "/users/me/collection/folders/0/releases",
                   paged_answer("releases", 250, collection_item));
    load_more();
    EXPECT_EQ(ui.items_of(C::collection_items_list).size(), 200u);
}

TEST_F(PagedCollectionTest, AChangeOnAnAppendedItemReloadsThePagesShownAndKeepsItSelected) {
    // Item 179 is release 5179, instance 1179 in folder 1, so this rating change targets a line
    // from the second page.
    service.answer("POST", "/users/me/collection/folders/1/releases/5179/instances/1179", no_content());
    open_collection();
    load_more();
    ui.user_select(C::collection_items_list, 179);
    ui.user_select(C::collection_rating_combo, 4);
    service.clear_requests();
    ui.click(C::save_rating_button);

    ASSERT_FALSE(service.requests().empty());
    EXPECT_EQ(service.requests()[0].path, "/users/me/collection/folders/1/releases/5179/instances/1179");
    const auto pages = item_requests();
    // After the change, both pages that were shown are fetched again, in page order, before the
    // list is rebuilt.
    ASSERT_EQ(pages.size(), 2u) << "as many pages as were shown";
    EXPECT_EQ(pages[0].query, "per_page=100");
    EXPECT_EQ(pages[1].query, "page=2&per_page=100");
    EXPECT_EQ(ui.items_of(C::collection_items_list).size(), 200u);
    EXPECT_EQ(ui.selection_of(C::collection_items_list), 179u);
    EXPECT_EQ(status(), "Loaded 200 of 250 collection items. More: Load more in the context menu.");
}

TEST_F(PagedCollectionTest, AReloadAfterAChangeReadsAtMostTenPages) {
    service.answer("GET", "/users/me/collection/folders/0/releases",
                   paged_answer("releases", 1500, collection_item));
    // Every request without its own canned answer, including the removal, gets 204 with no body.
    service.answer_all([](const RecordedRequest&) { return no_content(); });
    open_collection();
    for (int i = 0; i < 11; ++i) {
        load_more();
    }
    ASSERT_EQ(ui.items_of(C::collection_items_list).size(), 1200u);
    ui.user_select(C::collection_items_list, 950);
    service.clear_requests();
    ui.click(C::remove_from_collection_button);

    EXPECT_EQ(item_requests().size(), 10u);
    EXPECT_EQ(item_requests().back().query, "page=10&per_page=100");
    EXPECT_EQ(ui.items_of(C::collection_items_list).size(), 1000u);
    EXPECT_EQ(ui.selection_of(C::collection_items_list), 950u);
}

// --- Wantlist, search and related lists ---

class PagedListsTest : public SignedInTest {};

TEST_F(PagedListsTest, WantlistLoadsMoreThroughItsMenuAndTheBoundAction) {
    service.answer("GET", "/users/me/wants", paged_answer("wants", 130, want));
    // The settings bind F7 to the load-more action, and the key press must do the same as the menu
    // item.
    open_signed_in(R"("keyboard_shortcuts": {"load-more": "F7"})");
    ui.set_current_page(3);
    ui.click(C::refresh_wantlist_button);
    // Wantlist pages hold 100 items; the second page brings the last 30, giving 130.
    EXPECT_EQ(service.last_request().query, "per_page=100");
    EXPECT_EQ(status(), "Loaded 100 of 130 wantlist items. More: Load more in the context menu.");
    ui.context_menu(C::wantlist_items_list);
    EXPECT_TRUE(shown_enabled(ui, C::wantlist_load_more_item));

    ui.user_select(C::wantlist_items_list, 99);
    ui.press_key(C::wantlist_items_list, 0x76);  // F7
    EXPECT_EQ(service.last_request().query, "page=2&per_page=100");
    EXPECT_EQ(ui.items_of(C::wantlist_items_list).size(), 130u);
    EXPECT_EQ(ui.selection_of(C::wantlist_items_list), 99u);
    EXPECT_EQ(status(), "Loaded 130 wantlist items.");
    ui.context_menu(C::wantlist_items_list);
    EXPECT_FALSE(shown_enabled(ui, C::wantlist_load_more_item));

    // The binding is stored like the others.
    ui.click(C::save_settings_button);
    EXPECT_EQ(saved_settings()["keyboard_shortcuts"]["load-more"], "F7");
}

// This runs without a sign-in; search pages hold 50 items, so 120 hits take three loads.
TEST_F(PagedListsTest, SearchResultsLoadMoreInPagesOfFifty) {
    service.answer("GET", "/database/search", paged_answer("results", 120, result));
    open_window();
    ui.user_type(C::search_query_input, "hit");
    ui.click(C::search_button);
    EXPECT_EQ(service.last_request().query, "per_page=50&q=hit");
    EXPECT_EQ(status(), "Loaded 50 of 120 results. More: Load more in the context menu.");

    // The query box changes; the next page belongs to the search shown.
    ui.user_type(C::search_query_input, "something else");
    ui.user_select(C::results_list, 3);
    ui.context_menu(C::results_list);
    ASSERT_TRUE(shown_enabled(ui, C::results_load_more_item));
    ui.choose(C::results_load_more_item);
    EXPECT_EQ(service.last_request().query, "page=2&per_page=50&q=hit");
    EXPECT_EQ(ui.items_of(C::results_list).size(), 100u);
    EXPECT_EQ(ui.items_of(C::results_list)[99], "Release. Hit 100");
    EXPECT_EQ(ui.selection_of(C::results_list), 3u);
    EXPECT_EQ(status(), "Loaded 100 of 120 results. More: Load more in the context menu.");
    ui.context_menu(C::results_list);
    ui.choose(C::results_load_more_item);
    EXPECT_EQ(status(), "Loaded 120 results.");

    // An appended hit is acted on like any other.
    ui.user_select(C::results_list, 110);
    EXPECT_EQ(selected_release_id(*app).value_or(0), 9110);
}

// Opening the artist hit loads its details, then the first 50 of its 70 related releases; one more
// load brings the last 20.
TEST_F(PagedListsTest, RelatedListLoadsMoreInPagesOfFifty) {
    service.answer("GET", "/database/search", json_answer(search_answer(hit(3, "artist", "Trane"))));
    service.answer("GET", "/artists/3", json_answer(R"({"id": 3, "name": "John Coltrane"})"));
    service.answer("GET", "/artists/3/releases", paged_answer("releases", 70, result));
    open_window();
    ui.user_type(C::search_query_input, "trane");
    ui.click(C::search_button);
    const auto mark = status_mark();
    ui.double_click(C::results_list);

    EXPECT_EQ(service.last_request().query, "per_page=50");
    EXPECT_EQ(
        statuses_since(mark),
        (std::vector<std::string>{english("StatusLoading"), english("StatusLoaded"),
                                  "Loaded 50 of 70 related items. More: Load more in the context menu."}));
    ui.user_select(C::related_list, 49);
    ui.context_menu(C::related_list);
    ASSERT_TRUE(shown_enabled(ui, C::related_load_more_item));
    ui.choose(C::related_load_more_item);
    EXPECT_EQ(service.last_request().query, "page=2&per_page=50");
    EXPECT_EQ(ui.items_of(C::related_list).size(), 70u);
    EXPECT_EQ(ui.selection_of(C::related_list), 49u);
    EXPECT_EQ(status(), "Loaded 70 related items.");
    ui.context_menu(C::related_list);
    EXPECT_FALSE(shown_enabled(ui, C::related_load_more_item));
}

// A 429 answer is reported with the rate-limit message rather than the service's own text; the
// second check pins that wording in English.
TEST_F(PagedListsTest, ARateLimitIsSaidAsSuch) {
    service.answer("GET", "/database/search",
                   json_answer(R"({"message": "You are making requests too quickly."})", 429));
    open_window();
    ui.user_type(C::search_query_input, "hit");
    ui.click(C::search_button);
    EXPECT_EQ(status(), english("ErrorPrefix") + ": " + english("RateLimitedMessage"));
    EXPECT_EQ(status(),
              "Error: Discogs asks you to wait a moment before the next request. Please try again shortly.");
}

}  // namespace
}  // namespace cw::test
