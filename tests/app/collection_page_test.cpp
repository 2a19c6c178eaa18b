/*
 * Drives the Collection page through simulated clicks, selections and typing against the scripted
 * service. It checks the requests sent (paths, queries, headers) and what each control shows
 * afterwards. The tests cover loading folders, fields, value and items; choosing folders; and
 * browsing another user. They also cover keeping the screen on failures, clamping ratings, saving
 * fields and ratings, adding search results, context-menu enablement, holding the user's place
 * after a move, and clearing fields once no item is selected. Each test starts from the data that
 * CollectionTest::SetUp registers and adds or replaces answers before the step it exercises.
 */
#include <gtest/gtest.h>

#include "collection_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;

// A first refresh asks for folders, fields and value once each, then the items of folder 0. The
// status shows the loading text followed by the item count.
TEST_F(CollectionTest, RefreshShowsFoldersItemsValueAndTheFirstItem) {
    open_signed_in();
    const auto mark = status_mark();
    ui.click(C::refresh_collection_button);

    EXPECT_EQ(statuses_since(mark),
              (std::vector<std::string>{english("StatusLoading"), "Loaded 2 collection items."}));
    EXPECT_EQ(requests_to("/users/me/collection/folders"), 1u);
    EXPECT_EQ(requests_to("/users/me/collection/fields"), 1u);
    EXPECT_EQ(requests_to("/users/me/collection/value"), 1u);
    // The items request is the last one made, after the other three, and it carries the page size
    // and the token header.
    const auto items_request = service.last_request();
    EXPECT_EQ(items_request.path, "/users/me/collection/folders/0/releases");
    EXPECT_EQ(items_request.query, "per_page=100");
    EXPECT_EQ(items_request.header("Authorization"), "Discogs token=tok");

    EXPECT_EQ(ui.items_of(C::folder_combo),
              (std::vector<std::string>{"All (2)", "Uncategorized (1)", "Jazz (1)"}));
    EXPECT_EQ(ui.selection_of(C::folder_combo), 0u);
    // The move target combo lists the same folders as the folder combo, All included.
    EXPECT_EQ(ui.items_of(C::move_to_folder_combo), ui.items_of(C::folder_combo));
    EXPECT_EQ(text(C::collection_stats_box), "Minimum: $10.00\r\nMedian: $15.00\r\nMaximum: $20.00");
    EXPECT_EQ(ui.items_of(C::collection_items_list),
              (std::vector<std::string>{std::string(kLineA), std::string(kLineB)}));
    EXPECT_EQ(ui.selection_of(C::collection_items_list), 0u);

    // Item A: the field names come from the definitions, the editor names fields by the item's own notes.
    EXPECT_EQ(text(C::collection_editor_box),
              std::string(kLineA) +
                  "\r\n\r\nRating: 3\r\n\r\nCDr, 1\r\n\r\nhttps://api.discogs.com/releases/2464521" +
                  "\r\n\r\n" + english("CollectionFieldLabel") + ":\r\nField 3: bleep bloop blorp.");
    EXPECT_EQ(ui.items_of(C::collection_field_combo), (std::vector<std::string>{"Media Condition", "Notes"}));
    // Index 0 is Media Condition, which item A has no note for, so the value box starts empty.
    EXPECT_EQ(ui.selection_of(C::collection_field_combo), 0u);
    EXPECT_EQ(text(C::field_value_box), "");
    EXPECT_EQ(ui.selection_of(C::collection_rating_combo), 3u);
    // Item A's folder_id 1 is the second folder, index 1.
    EXPECT_EQ(ui.selection_of(C::move_to_folder_combo), 1u) << "the item's own folder";
    EXPECT_EQ(saved_settings()["collection_browse_user"], "me");

    ui.user_select(C::collection_field_combo, 1);
    EXPECT_EQ(text(C::field_value_box), "bleep bloop blorp.");

    // Item B's folder_id 7 is index 2. Without notes its editor text has no field section, and the
    // field combo falls back to index 0.
    ui.user_select(C::collection_items_list, 1);
    EXPECT_EQ(text(C::collection_editor_box),
              std::string(kLineB) + "\r\n\r\nRating: 0\r\n\r\n" + "https://api.discogs.com/releases/100");
    EXPECT_EQ(ui.selection_of(C::collection_rating_combo), 0u);
    EXPECT_EQ(ui.selection_of(C::move_to_folder_combo), 2u);
    EXPECT_EQ(ui.selection_of(C::collection_field_combo), 0u);
    EXPECT_EQ(text(C::field_value_box), "") << "item B has no values";
}

// Choosing a folder fetches only that folder's releases, a single request, and reports the count
// without the loading status.
TEST_F(CollectionTest, ChoosingAFolderLoadsItWithoutALoadingText) {
    open_collection();
    const auto mark = status_mark();
    service.clear_requests();
    ui.user_select(C::folder_combo, 2);

    EXPECT_EQ(service.request_count(), 1u);
    EXPECT_EQ(service.last_request().path, "/users/me/collection/folders/7/releases");
    EXPECT_EQ(ui.items_of(C::collection_items_list), std::vector<std::string>{std::string(kLineB)});
    EXPECT_EQ(statuses_since(mark), std::vector<std::string>{"Loaded 1 collection item."});
}

// A refresh keeps folder 7 while the service still lists it. Once Jazz is gone, the selection
// falls back to index 0 and All's releases are requested.
TEST_F(CollectionTest, RefreshKeepsTheChosenFolderWhileItExists) {
    open_collection();
    ui.user_select(C::folder_combo, 2);
    ui.click(C::refresh_collection_button);
    EXPECT_EQ(ui.selection_of(C::folder_combo), 2u);
    EXPECT_EQ(service.last_request().path, "/users/me/collection/folders/7/releases");

    // Jazz is gone: back to the first folder.
    service.answer("GET", "/users/me/collection/folders",
                   json_answer(R"({"folders": [{"id": 0, "count": 2, "name": "All"}, {"id": 1, "count": 1,
                                  "name": "Uncategorized"}]})"));
    ui.click(C::refresh_collection_button);
    EXPECT_EQ(ui.items_of(C::folder_combo), (std::vector<std::string>{"All (2)", "Uncategorized (1)"}));
    EXPECT_EQ(ui.selection_of(C::folder_combo), 0u);
    EXPECT_EQ(service.last_request().path, "/users/me/collection/folders/0/releases");
}

// The typed name is trimmed and its inner space sent as %20. The value and fields requests for
// that user have no answers, yet the load still succeeds with an empty stats box and an empty
// field combo.
TEST_F(CollectionTest, AnotherUsersCollectionIsBrowsedByTheTrimmedName) {
    service.answer("GET", "/users/dj%20shadow/collection/folders",
                   json_answer(R"({"folders": [{"id": 0, "count": 0, "name": "All"}]})"));
    service.answer("GET", "/users/dj%20shadow/collection/folders/0/releases", json_answer(releases({})));
    open_signed_in();
    ui.user_type(C::collection_user_input, "  dj shadow ");
    ui.click(C::refresh_collection_button);

    EXPECT_EQ(status(), "Loaded 0 collection items.");
    EXPECT_TRUE(ui.items_of(C::collection_items_list).empty());
    EXPECT_EQ(text(C::collection_editor_box), "");
    EXPECT_EQ(text(C::collection_stats_box), "") << "the value request failed silently";
    EXPECT_TRUE(ui.items_of(C::collection_field_combo).empty()) << "the field request failed silently";
    EXPECT_EQ(saved_settings()["collection_browse_user"], "dj shadow");
}

// After a 500 on the folder request the status names the path without its leading slash, and no
// control changes, the second line's selection included.
TEST_F(CollectionTest, FailedFolderRequestLeavesTheScreenAsItWas) {
    open_collection();
    ui.user_select(C::collection_items_list, 1);
    const Screen before = screen();
    service.answer("GET", "/users/me/collection/folders", json_answer("{}", 500));
    ui.click(C::refresh_collection_button);

    EXPECT_EQ(status(), "Error: Discogs request failed: users/me/collection/folders");
    EXPECT_EQ(screen(), before);
}

// Only the folder combo differs afterwards, because it holds the user's own pick of index 2. Every
// other control keeps what it showed before the failed load.
TEST_F(CollectionTest, FailedItemRequestKeepsTheItems) {
    open_collection();
    const Screen before = screen();
    service.answer("GET", "/users/me/collection/folders/7/releases", service_message());
    ui.user_select(C::folder_combo, 2);

    EXPECT_EQ(status(), kServiceMessageStatus);
    Screen after = screen();
    after.folder = before.folder;  // the user's own choice in the drop-down stays
    EXPECT_EQ(after, before);
}

// With no definitions the field combo is built from the item's notes, sorted by id. The note with
// "id": 1 becomes "Field 1", field_id 2 takes its field_name "Sleeve", and the note without any id
// appears nowhere.
TEST_F(CollectionTest, WithoutDefinitionsTheItemsOwnFieldsAreOfferedInIdOrder) {
    service.answer("GET", "/users/me/collection/fields", json_answer(R"({"fields": []})"));
    service.answer("GET", "/users/me/collection/folders/0/releases", json_answer(releases({R"({"id": 5,
        "instance_id": 50, "folder_id": 1, "rating": 7, "basic_information": {"id": 5, "title": "T",
        "artists": [{"name": "A"}]},
        "notes": [{"field_id": 2, "value": "Sleeve: VG+", "field_name": "Sleeve"}, {"id": 1, "value": "Mint"},
                  {"value": "no id"}]})"})));
    open_collection();

    EXPECT_EQ(ui.items_of(C::collection_field_combo), (std::vector<std::string>{"Field 1", "Sleeve"}));
    EXPECT_EQ(text(C::field_value_box), "Mint");
    // The rating combo stops at 5, while the editor text shows the raw 7.
    EXPECT_EQ(ui.selection_of(C::collection_rating_combo), 5u) << "rating 7 shows as 5";
    EXPECT_EQ(text(C::collection_editor_box), "A - T. . . Rating 7. Instance 50.\r\n\r\nRating: 7\r\n\r\n" +
                                                  english("CollectionFieldLabel") +
                                                  ":\r\nField 1: Mint\r\nSleeve: Sleeve: VG+");
    // The name the service did not give is the user's language's.
    ui.user_select(C::language_combo, 2);
    // Language index 2 renames only the unnamed field ("Feld 1"). "Sleeve" came from the service
    // and stays. The list is reselected so the field combo is rebuilt.
    ui.click(C::save_settings_button);
    ui.user_select(C::collection_items_list, 0);
    EXPECT_EQ(ui.items_of(C::collection_field_combo), (std::vector<std::string>{"Feld 1", "Sleeve"}));
}

// Each rating is loaded as a one-item list. -1 shows as 0, 9 as 5, and values inside 0 to 5 are
// unchanged.
TEST_F(CollectionTest, RatingsOutsideZeroToFiveAreShownClamped) {
    open_collection();
    for (const auto& [rating, entry] :
         std::vector<std::pair<int, std::size_t>>{{-1, 0}, {0, 0}, {4, 4}, {9, 5}}) {
        // The item has no basic_information, only the instance, folder and rating the combo needs.
        service.answer("GET", "/users/me/collection/folders/0/releases",
                       json_answer(releases({R"({"instance_id": 1, "folder_id": 1, "rating": )" +
                                             std::to_string(rating) + "}"})));
        ui.click(C::refresh_collection_button);
        EXPECT_EQ(ui.selection_of(C::collection_rating_combo), entry) << rating;
    }
}

// --- Changes ---

TEST_F(CollectionTest, SavingAFieldSendsTheUntrimmedValueThenRefreshes) {
    open_collection();
    // Index 1 is Notes, field id 3, so the POST path ends in fields/3.
    ui.user_select(C::collection_field_combo, 1);
    ui.user_type(C::field_value_box, "  needs a wash ");
    service.answer("POST", "/users/me/collection/folders/1/releases/2464521/instances/11/fields/3",
                   no_content());
    const auto mark = status_mark();
    service.clear_requests();
    ui.click(C::save_field_button);

    const auto requests = service.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/users/me/collection/folders/1/releases/2464521/instances/11/fields/3");
    // Leading, inner and trailing spaces are all kept and sent as %20.
    EXPECT_EQ(requests[0].query, "value=%20%20needs%20a%20wash%20");
    EXPECT_EQ(requests[0].header("Authorization"), "Discogs token=tok");
    // A save reports "saved", then runs a full refresh, so the loading and loaded statuses follow.
    EXPECT_EQ(statuses_since(mark),
              (std::vector<std::string>{english("StatusSaved"), english("StatusLoading"),
                                        "Loaded 2 collection items."}));
    EXPECT_EQ(requests_to("/users/me/collection/folders"), 1u) << "a full refresh follows";
}

// Each case selects a rating, and optionally a move target, then checks the POST query, which puts
// folder_id before rating.
TEST_F(CollectionTest, SavingARatingSendsTheRatingAndTheChosenFolder) {
    struct Case {
        std::string name;
        std::optional<std::size_t> rating;
        std::optional<std::size_t> target;
        std::string query;
    };
    // An untouched move combo keeps the item's own folder 1, index 2 sends folder 7, and no rating
    // chosen sends 0.
    const std::vector<Case> cases{
        {"untouched folder is the item's own", 5, std::nullopt, "folder_id=1&rating=5"},
        {"move to Jazz", 2, 2, "folder_id=7&rating=2"},
        {"no rating chosen", std::nullopt, 2, "folder_id=7&rating=0"},
    };
    // One answer serves all three saves: the path always uses the item's current folder 1, even
    // when the query moves it to 7. The scripted refresh still lists A in folder 1.
    service.answer("POST", "/users/me/collection/folders/1/releases/2464521/instances/11", no_content());
    open_collection();
    for (const Case& c : cases) {
        ui.user_select(C::collection_items_list, 0);
        ui.user_select(C::collection_rating_combo, c.rating);
        if (c.target) {
            ui.user_select(C::move_to_folder_combo, c.target);
        }
        service.clear_requests();
        ui.click(C::save_rating_button);
        const auto requests = service.requests();
        ASSERT_FALSE(requests.empty()) << c.name;
        EXPECT_EQ(requests[0].method, "POST") << c.name;
        EXPECT_EQ(requests[0].path, "/users/me/collection/folders/1/releases/2464521/instances/11") << c.name;
        EXPECT_EQ(requests[0].query, c.query) << c.name;
        EXPECT_EQ(status(), "Loaded 2 collection items.") << c.name;
    }
}

// --- Adding a release ---

class AddToCollectionTest : public CollectionTest {
  protected:
    // A search whose first hit is release 42 and second a master.
    void search_release() {
        // The release comes first, so result index 0 is a release when the add is clicked.
        service.answer(
            "GET", "/database/search",
            json_answer(search_answer(hit(42, "release", "Giant Steps") + ", " + hit(5, "master", "M"))));
        ui.set_current_page(0);
        ui.user_type(C::search_query_input, "giant steps");
        ui.click(C::search_button);
        ASSERT_EQ(ui.selection_of(C::results_list), 0u);
    }
};

TEST_F(AddToCollectionTest, TheAllFolderIsNeverTheTarget) {
    struct Case {
        std::string name;
        std::string folders;
        std::optional<std::size_t> chosen;
        std::string expected_path;
    };
    // Folder 0 (All) is never posted to. The first folder with another id is used instead, and
    // folder 1 when none is listed or no folder is chosen.
    const std::vector<Case> cases{
        {"All chosen: the first real folder", std::string(kFolders), 0,
         "/users/me/collection/folders/1/releases/42"},
        {"a real folder chosen", std::string(kFolders), 2, "/users/me/collection/folders/7/releases/42"},
        {"All first, then Jazz", R"({"folders": [{"id": 0, "name": "All"}, {"id": 7, "name": "Jazz"}]})", 0,
         "/users/me/collection/folders/7/releases/42"},
        {"only All", R"({"folders": [{"id": 0, "name": "All"}]})", 0,
         "/users/me/collection/folders/1/releases/42"},
        {"no folders at all", R"({"folders": []})", std::nullopt,
         "/users/me/collection/folders/1/releases/42"},
    };
    // Every request without its own answer gets an empty release list, and each POST gets no
    // content. Every refresh and add therefore succeeds while each case supplies only its folders.
    service.answer_all([](const RecordedRequest& request) {
        return request.method == "POST" ? no_content() : json_answer(releases({}));
    });
    open_signed_in();
    for (const Case& c : cases) {
        service.answer("GET", "/users/me/collection/folders", json_answer(c.folders));
        ui.set_current_page(2);
        ui.click(C::refresh_collection_button);
        if (c.chosen) {
            ui.user_select(C::folder_combo, c.chosen);
        }
        search_release();
        service.clear_requests();
        ui.click(C::search_add_to_collection_button);
        const auto requests = service.requests();
        ASSERT_FALSE(requests.empty()) << c.name;
        EXPECT_EQ(requests[0].method, "POST") << c.name;
        EXPECT_EQ(requests[0].path, c.expected_path) << c.name;
        EXPECT_EQ(requests[0].query, "") << c.name;
    }
}

// The typed "someone else" is replaced by the signed-in name, and the own collection with its
// three folders is reloaded. The search page stays in front.
TEST_F(AddToCollectionTest, AddingShowsTheSignedInUsersCollection) {
    service.answer("POST", "/users/me/collection/folders/1/releases/42", no_content());
    open_signed_in();
    ui.user_type(C::collection_user_input, "someone else");
    search_release();
    const auto mark = status_mark();
    ui.click(C::search_add_to_collection_button);

    EXPECT_EQ(text(C::collection_user_input), "me");
    EXPECT_EQ(statuses_since(mark),
              (std::vector<std::string>{english("StatusSaved"), english("StatusLoading"),
                                        "Loaded 2 collection items."}));
    EXPECT_EQ(ui.items_of(C::folder_combo).size(), 3u);
    EXPECT_EQ(ui.current_page(), 0u) << "the page shown stays";
}

// A selected master refuses the add before sign-in is checked. Choosing the release then gives the
// not-signed-in message instead, and neither refusal sends a request.
TEST_F(AddToCollectionTest, RefusalsComeInOrderAndSendNothing) {
    open_window();  // nobody signed in
    service.answer(
        "GET", "/database/search",
        json_answer(search_answer(hit(5, "master", "M") + ", " + hit(42, "release", "Giant Steps"))));
    ui.user_type(C::search_query_input, "giant steps");
    ui.click(C::search_button);
    service.clear_requests();

    // A master is selected: no release, whoever is signed in.
    ui.click(C::search_add_to_collection_button);
    EXPECT_EQ(status(), english("NoReleaseSelectedMessage"));
    // A release, but nobody is signed in.
    ui.user_select(C::results_list, 1);
    ui.context_menu(C::results_list);
    ui.choose(C::results_add_to_collection_item);
    EXPECT_EQ(status(), english("NotSignedIn"));
    EXPECT_EQ(service.request_count(), 0u);
}

// A refused add leaves the typed user name as it was and sends exactly one request, with no
// refresh after it.
TEST_F(AddToCollectionTest, FailedAddKeepsTheUserInput) {
    service.answer("POST", "/users/me/collection/folders/1/releases/42", refusal());
    open_signed_in();
    ui.user_type(C::collection_user_input, "someone else");
    search_release();
    service.clear_requests();
    act("add-to-collection");

    EXPECT_EQ(status(), "Error: Discogs request failed: users/me/collection/folders/1/releases/42");
    EXPECT_EQ(text(C::collection_user_input), "someone else");
    EXPECT_EQ(service.request_count(), 1u);
}

// On the Collection page the add takes the release of the selected line, item B's 100, and posts
// it to folder 1, since All is the folder shown.
TEST_F(AddToCollectionTest, OnTheCollectionPageTheSelectedItemIsAddedAgain) {
    service.answer("POST", "/users/me/collection/folders/1/releases/100", no_content());
    open_collection();
    ui.user_select(C::collection_items_list, 1);
    service.clear_requests();
    act("add-to-collection");
    ASSERT_FALSE(service.requests().empty());
    EXPECT_EQ(service.requests()[0].path, "/users/me/collection/folders/1/releases/100");
}

// --- The context menu ---

TEST_F(CollectionTest, ContextMenuOffersRemovalOnlyInTheOwnCollection) {
    open_collection();
    ui.context_menu(C::collection_items_list);
    // The list shown decides, not a name typed since.
    ui.user_type(C::collection_user_input, "someone");
    ui.context_menu(C::collection_items_list);
    if (auto state = app->state.write()) {
        state->collection.list.owner = "someone";
    }
    ui.context_menu(C::collection_items_list);
    const auto& menus = ui.shown_menus();
    ASSERT_EQ(menus.size(), 3u);
    using Items = std::vector<std::pair<ControlId, bool>>;
    // Sort by is offered for any list; a direction once an order is chosen.
    const Items sort_items{
        {C::collection_sort_artist_item, true},     {C::collection_sort_title_item, true},
        {C::collection_sort_year_item, true},       {C::collection_sort_date_added_item, true},
        {C::collection_sort_rating_item, true},     {C::collection_sort_service_item, true},
        {C::collection_sort_ascending_item, false}, {C::collection_sort_descending_item, false}};
    Items own{{C::collection_open_details_item, true},
              {C::collection_remove_item, true},
              {C::collection_load_more_item, false},
              {C::collection_load_all_item, true},
              {C::collection_export_item, true}};
    own.insert(own.end(), sort_items.begin(), sort_items.end());
    EXPECT_EQ(menus[0].enabled, own);
    EXPECT_EQ(menus[1].enabled, menus[0].enabled);
    Items others{{C::collection_open_details_item, true},
                 {C::collection_remove_item, false},
                 {C::collection_load_more_item, false},
                 {C::collection_load_all_item, true},
                 {C::collection_export_item, true}};
    others.insert(others.end(), sort_items.begin(), sort_items.end());
    EXPECT_EQ(menus[2].enabled, others);
}

}  // namespace
}  // namespace cw::test

namespace cw::test {
namespace {

using C = ControlId;

// Item C has no labels, so the label and catalogue parts stay empty.
constexpr std::string_view kLineC = "Charles Mingus - Mingus Ah Um. . . Rating 1. Instance 13.";

// --- Keeping the user's work and place ---

TEST_F(CollectionTest, AFailedRefreshNeverMovesToAFolderTheUserDidNotHear) {
    // The new folder list drops Uncategorized and adds Rock, while the items request fails. None
    // of the new folders may reach the combos.
    open_collection();
    // The folders change on the service, and then the items cannot be read.
    service.answer("GET", "/users/me/collection/folders",
                   json_answer(R"({"folders": [{"id": 0, "count": 2, "name": "All"},
                                  {"id": 7, "count": 1, "name": "Jazz"}, {"id": 9, "count": 0, "name": "Rock"}]})"));
    service.answer("GET", "/users/me/collection/folders/0/releases", json_answer("{}", 500));
    const Screen before = screen();
    ui.click(C::refresh_collection_button);
    EXPECT_EQ(status(), "Error: Discogs request failed: users/me/collection/folders/0/releases");
    EXPECT_EQ(screen(), before) << "nothing is taken over from a refresh that failed";

    // The user hears "Uncategorized (1)" as the second move target and saves.
    ASSERT_EQ(ui.items_of(C::move_to_folder_combo).at(1), "Uncategorized (1)");
    ui.user_select(C::move_to_folder_combo, 1);
    service.answer("POST", "/users/me/collection/folders/1/releases/2464521/instances/11", no_content());
    service.clear_requests();
    ui.click(C::save_rating_button);
    ASSERT_FALSE(service.requests().empty());
    EXPECT_EQ(service.requests()[0].query, "folder_id=1&rating=3");
    // After the successful save's refresh, the move targets again mirror the folder combo.
    EXPECT_EQ(ui.items_of(C::move_to_folder_combo), ui.items_of(C::folder_combo));
}

TEST_F(CollectionTest, AMoveOutOfTheFolderShownSelectsTheLineThatTookItsPlace) {
    service.answer("GET", "/users/me/collection/folders/7/releases", json_answer(releases({kItemB, kItemC})));
    service.answer("POST", "/users/me/collection/folders/7/releases/100/instances/12", no_content());
    open_collection();
    ui.user_select(C::folder_combo, 2);
    ui.user_select(C::collection_items_list, 0);
    ui.user_select(C::move_to_folder_combo, 1);
    service.answer("GET", "/users/me/collection/folders/7/releases", json_answer(releases({kItemC})));
    ui.click(C::save_rating_button);

    EXPECT_EQ(service.requests().back().path, "/users/me/collection/folders/7/releases");
    EXPECT_EQ(ui.items_of(C::collection_items_list), std::vector<std::string>{std::string(kLineC)});
    EXPECT_EQ(ui.selection_of(C::collection_items_list), 0u);
    EXPECT_EQ(ui.selection_of(C::folder_combo), 2u) << "the folder shown stays";
}

// The other user's folder 555 is selected, yet the add posts to the signed-in user's folder 1 and
// then shows the own collection with its two items.
TEST_F(AddToCollectionTest, WhileBrowsingAnotherUserTheirFolderIsNeverUsed) {
    service.answer("GET", "/users/crate%20digger/collection/folders",
                   json_answer(R"({"folders": [{"id": 0, "count": 1, "name": "All"},
                                  {"id": 555, "count": 1, "name": "Their Jazz"}]})"));
    service.answer("GET", "/users/crate%20digger/collection/folders/555/releases",
                   json_answer(releases({kItemB})));
    service.answer("GET", "/users/crate%20digger/collection/folders/0/releases",
                   json_answer(releases({kItemB})));
    service.answer("POST", "/users/me/collection/folders/1/releases/42", no_content());
    open_signed_in();
    ui.set_current_page(2);
    ui.user_type(C::collection_user_input, "crate digger");
    ui.click(C::refresh_collection_button);
    ui.user_select(C::folder_combo, 1);
    ASSERT_EQ(ui.items_of(C::collection_items_list).size(), 1u);
    search_release();
    service.clear_requests();
    ui.click(C::search_add_to_collection_button);

    ASSERT_FALSE(service.requests().empty());
    EXPECT_EQ(service.requests()[0].path, "/users/me/collection/folders/1/releases/42");
    EXPECT_EQ(status(), "Loaded 2 collection items.") << "the own collection is shown after the add";
}

// The field list mirrors the fields the state keeps for the selected item, also once no item is selected:
// after an empty folder was chosen, or after the selection was cleared.
class DeselectedItemTest : public CollectionTest, public ::testing::WithParamInterface<int> {};

// Parameter 0 chooses Uncategorized, whose releases are answered empty. Parameter 1 clears the
// list selection. Either way, both the field combo and the state's item_fields end empty.
TEST_P(DeselectedItemTest, NoFieldsAreKept) {
    service.answer("GET", "/users/me/collection/folders/1/releases", json_answer(releases({})));
    open_collection();
    ASSERT_FALSE(ui.items_of(C::collection_field_combo).empty());
    if (GetParam() == 0) {
        ui.user_select(C::folder_combo, 1);
    } else {
        ui.user_select(C::collection_items_list, std::nullopt);
    }

    EXPECT_TRUE(ui.items_of(C::collection_field_combo).empty());
    auto state = app->state.read();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->collection.item_fields.empty());
}

// 0 runs the empty-folder case and 1 the cleared-selection case.
INSTANTIATE_TEST_SUITE_P(EmptyFolderOrClearedSelection, DeselectedItemTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace cw::test
