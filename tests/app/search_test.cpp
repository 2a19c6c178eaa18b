/*
 * Drives the search page through the fake toolkit and the scripted service, and checks what each
 * search sends, what it shows and what it stores. Each test registers its service answers before
 * it opens the window or runs a search. search_for sets the query, then the mode, then clicks, so
 * the click sees both. The service records every request, so tests compare the last request or the
 * request count. The fake platform holds the settings file, which tests search for JSON fragments,
 * and the clock that orders history entries.
 */
#include <gtest/gtest.h>

#include "core/localization/localizer.hpp"
#include "shell_fixture.hpp"
#include "support/words.hpp"

namespace cw::test {
namespace {

using C = ControlId;

class SearchTest : public ShellTest {
  protected:
    // Pins the interface language to English, so expected strings built with english() or written
    // out literally match the window's text.
    void SetUp() override { platform.ui_languages = {"en-US"}; }

    // Types a query, picks a mode and presses Search.
    void search_for(const std::string& query, std::size_t mode = 0) {
        ui.user_type(C::search_query_input, query);
        ui.user_select(C::search_mode_combo, mode);
        // The click reads the query box and the mode combo as they stand, so both must be set
        // before it. Mode is an index into the mode combo, and 0 is the first mode.
        ui.click(C::search_button);
    }

    void answer_search(const std::string& results) {
        // Registers the answer to GET on the search path. results is the comma-joined hit list
        // passed to search_answer, so "" gives a search with no hits.
        service.answer("GET", "/database/search", json_answer(search_answer(results)));
    }
};

TEST_F(SearchTest, EachModeSendsItsParameters) {
    struct Case {
        std::size_t mode;
        std::string query;
        std::string expected_query;
    };
    // In each expected query the parameters are in name order, per_page is 50 and spaces are
    // encoded as %20, so "blue train" becomes q=blue%20train. Modes 0 to 4 send q, and 1 to 4 add
    // a type. Mode 5 puts the text in track with type=release. Modes 6 and 7 send catno and
    // barcode and no q.
    const std::vector<Case> cases{
        {0, "blue train", "per_page=50&q=blue%20train"}, {1, "blue", "per_page=50&q=blue&type=release"},
        {2, "blue", "per_page=50&q=blue&type=master"},   {3, "blue", "per_page=50&q=blue&type=artist"},
        {4, "blue", "per_page=50&q=blue&type=label"},    {5, "blue", "per_page=50&track=blue&type=release"},
        {6, "BLP 1577", "catno=BLP%201577&per_page=50"}, {7, "0724349", "barcode=0724349&per_page=50"},
    };
    // One empty answer serves all eight searches, since only the requests are checked.
    answer_search("");
    open_window();
    for (const Case& c : cases) {
        search_for(c.query, c.mode);
        const auto request = service.last_request();
        // Streaming the mode into the failure message shows which case broke.
        EXPECT_EQ(request.path, "/database/search") << c.mode;
        EXPECT_EQ(request.query, c.expected_query) << c.mode;
    }
}

TEST_F(SearchTest, UserProfileModeLooksTheUserUp) {
    // Mode 8 requests the user path instead of the search path, so only that path is answered.
    service.answer(
        "GET", "/users/some%20one",
        json_answer(
            R"({"username": "some one", "name": "Some One", "uri": "https://www.discogs.com/user/some%20one"})"));
    open_window();
    // The padded query is trimmed before it is encoded, so "  some one " becomes
    // /users/some%20one.
    search_for("  some one ", 8);
    EXPECT_EQ(service.last_request().path, "/users/some%20one");
    ASSERT_EQ(ui.items_of(C::results_list).size(), 1u);
    // The single line joins the kind, the username and the display name.
    EXPECT_EQ(ui.items_of(C::results_list)[0], "User. some one. Some One");
    EXPECT_EQ(status(), "Loaded 1 result.");
}

TEST_F(SearchTest, SuccessfulSearchFillsTheListSummaryHistoryAndStatus) {
    write_settings_with_token("tok");
    // A stored token makes the window ask for the identity, so that endpoint is answered too. The
    // later search must then carry the token header.
    service.answer("GET", "/oauth/identity", json_answer(R"({"username": "me"})"));
    answer_search(hit(1, "release", "Blue Train", R"("year": "1957", "label": ["Blue Note"])") + ", " +
                  hit(2, "master", "Blue Train (Master)"));
    open_window();
    search_for("Blue Train", 1);

    EXPECT_EQ(service.last_request().header("Authorization"), "Discogs token=tok");
    // A result line is the capitalised type and the title, then label and year lines joined by
    // CRLF. A master with no extras gets only type and title.
    EXPECT_EQ(ui.items_of(C::results_list),
              (std::vector<std::string>{"Release. Blue Train. Label: Blue Note\r\nYear: 1957",
                                        "Master. Blue Train (Master)"}));
    // The first result is selected after loading. The summary then shows title, type, details, the
    // page path and the help text, separated by blank lines.
    EXPECT_EQ(ui.selection_of(C::results_list), 0u);
    EXPECT_EQ(text(C::selection_summary_box),
              "Blue Train\r\n\r\nRelease\r\n\r\nLabel: Blue Note\r\nYear: 1957\r\n\r\n/release/1\r\n\r\n" +
                  english("SearchHelpLabel") + "\r\n" + english("SearchHelpText"));
    EXPECT_EQ(status(), "Loaded 2 results.");
    EXPECT_EQ(ui.items_of(C::search_history_combo),
              std::vector<std::string>{"Blue Train | " + english("SearchModeRelease")});
    EXPECT_NE(platform.read_settings().find("\"query\": \"Blue Train\""), std::string::npos);
    // end()[-2] is the status before the last one, so "searching" must have been shown before the
    // result count replaced it.
    EXPECT_EQ(ui.text_history_of(C::status_label).end()[-2], english("StatusSearching"));

    ui.user_select(C::results_list, 1);
    // 23 is the 19 characters of the second title plus two CRLFs, so selecting row 1 must rewrite
    // the summary with that title first.
    EXPECT_EQ(text(C::selection_summary_box).substr(0, 23), "Blue Train (Master)\r\n\r\n");
}

TEST_F(SearchTest, BlankQueryIsRefusedWithoutARequest) {
    open_window();
    // A query of spaces alone trims to empty and is refused before any request or history entry.
    search_for("   ");
    EXPECT_EQ(status(), english("SearchEmptyMessage"));
    EXPECT_EQ(service.request_count(), 0u);
    EXPECT_TRUE(ui.items_of(C::search_history_combo).empty());
}

// Zero hits still counts as a successful search. Nothing is selected, the summary falls back to
// the help text alone, and the query still enters the history.
TEST_F(SearchTest, SearchWithoutHitsIsStillRecorded) {
    answer_search("");
    open_window();
    search_for("nothing here", 3);
    EXPECT_TRUE(ui.items_of(C::results_list).empty());
    EXPECT_EQ(ui.selection_of(C::results_list), std::nullopt);
    EXPECT_EQ(text(C::selection_summary_box),
              english("SearchHelpLabel") + "\r\n\r\n" + english("SearchHelpText"));
    EXPECT_EQ(status(), "Loaded 0 results.");
    EXPECT_EQ(ui.items_of(C::search_history_combo).size(), 1u);
}

TEST_F(SearchTest, FailedSearchLeavesResultsSummaryAndHistory) {
    answer_search(hit(7, "release", "Kept"));
    open_window();
    search_for("kept");
    const auto items = ui.items_of(C::results_list);
    const auto summary = text(C::selection_summary_box);
    const auto history = ui.items_of(C::search_history_combo);
    const auto settings = platform.read_settings();

    // A 500 answer must leave everything from the earlier search as it was, and the settings file
    // is compared byte for byte.
    service.answer("GET", "/database/search", json_answer(R"({"message": "Server trouble"})", 500));
    search_for("broken");
    // The status shows the request error, not the message in the failed answer's body.
    EXPECT_EQ(status(), "Error: Discogs request failed: database/search");
    EXPECT_EQ(ui.items_of(C::results_list), items);
    EXPECT_EQ(ui.selection_of(C::results_list), 0u);
    EXPECT_EQ(text(C::selection_summary_box), summary);
    EXPECT_EQ(ui.items_of(C::search_history_combo), history);
    EXPECT_EQ(platform.read_settings(), settings);

    // This answer has a success status, yet a body that carries a message is still turned into an
    // error.
    service.answer("GET", "/database/search", json_answer(R"({"message": "Quota exceeded."})"));
    search_for("refused");
    EXPECT_EQ(status(), "Error: Discogs API: Quota exceeded.") << "only the outermost message";
}

TEST_F(SearchTest, HistoryIsRefreshedSortedAppliedAndCleared) {
    answer_search("");
    open_window();
    search_for("beta", 0);
    // Advancing the clock gives each entry its own time, which the newest and oldest orders sort
    // by.
    platform.clock += std::chrono::seconds(10);
    search_for("Alpha", 4);
    platform.clock += std::chrono::seconds(10);
    search_for("  BETA ", 0);  // refreshes the first entry instead of adding one

    const std::string all = english("SearchModeAll");
    const std::string label = english("SearchModeLabelType");
    // Newest first by default. The refreshed entry now has the latest time and keeps its first
    // spelling, "beta", though "  BETA " was typed, so matching trims and ignores case.
    EXPECT_EQ(ui.items_of(C::search_history_combo),
              (std::vector<std::string>{"beta | " + all, "Alpha | " + label}));

    // The history combo's context menu opens at the mouse and ticks the current order. Clear is
    // enabled while entries exist.
    ui.context_menu(C::search_history_combo);
    ASSERT_EQ(ui.shown_menus().size(), 1u);
    EXPECT_EQ(ui.shown_menus()[0].menu, C::history_menu);
    EXPECT_EQ(ui.shown_menus()[0].position, ui.mouse);
    EXPECT_TRUE(ui.checked_of(C::sort_newest_item));
    EXPECT_FALSE(ui.checked_of(C::sort_za_item));
    EXPECT_TRUE(ui.enabled_of(C::clear_history_item));

    ui.choose(C::sort_za_item);
    EXPECT_EQ(status(), english("StatusSearchHistoryZa"));
    ui.context_menu(C::search_history_combo);
    // Z-A puts beta before Alpha, which is also the newest-first order, so the list does not
    // change here.
    EXPECT_EQ(ui.items_of(C::search_history_combo),
              (std::vector<std::string>{"beta | " + all, "Alpha | " + label}));
    // A-Z reorders the list, and the new order is written to settings as QueryAscending.
    ui.choose(C::sort_az_item);
    EXPECT_EQ(ui.items_of(C::search_history_combo),
              (std::vector<std::string>{"Alpha | " + label, "beta | " + all}));
    EXPECT_NE(platform.read_settings().find("\"QueryAscending\""), std::string::npos);
    ui.context_menu(C::search_history_combo);
    EXPECT_TRUE(ui.checked_of(C::sort_az_item));
    EXPECT_FALSE(ui.checked_of(C::sort_newest_item));

    // Picking an entry fills the query and the mode and runs nothing.
    const auto requests = service.request_count();
    ui.user_select(C::search_history_combo, 0);
    EXPECT_EQ(text(C::search_query_input), "Alpha");
    EXPECT_EQ(ui.selection_of(C::search_mode_combo), 4u);
    EXPECT_EQ(ui.selection_of(C::search_history_combo), 0u);
    EXPECT_EQ(service.request_count(), requests);

    ui.context_menu(C::search_history_combo);
    // Clearing empties the combo and writes an empty array. With nothing left, the clear item is
    // disabled the next time the menu opens.
    ui.choose(C::clear_history_item);
    EXPECT_EQ(status(), english("StatusSearchHistoryCleared"));
    EXPECT_TRUE(ui.items_of(C::search_history_combo).empty());
    EXPECT_NE(platform.read_settings().find("\"search_history\": []"), std::string::npos);
    ui.context_menu(C::search_history_combo);
    EXPECT_FALSE(ui.enabled_of(C::clear_history_item));
}

TEST_F(SearchTest, ResultsMenuFollowsTheSelectedResult) {
    // The first hit's type is "Release" with a capital, and it still counts as a release for the
    // add items.
    answer_search(hit(1, "Release", "A release") + ", " + hit(2, "master", "A master"));
    open_window();
    search_for("a");
    ui.context_menu(C::results_list);
    for (C item :
         {C::results_open_details_item, C::results_add_to_collection_item, C::results_add_to_wantlist_item,
          C::results_copy_link_item, C::results_open_in_browser_item}) {
        EXPECT_TRUE(ui.enabled_of(item)) << control_name(item);
    }
    // A master can be opened but not added to the collection or the wantlist.
    ui.user_select(C::results_list, 1);
    ui.context_menu(C::results_list);
    EXPECT_TRUE(ui.enabled_of(C::results_open_details_item));
    EXPECT_FALSE(ui.enabled_of(C::results_add_to_collection_item));
    EXPECT_FALSE(ui.enabled_of(C::results_add_to_wantlist_item));
    ui.user_select(C::results_list, std::nullopt);
    ui.context_menu(C::results_list);
    EXPECT_FALSE(ui.enabled_of(C::results_open_details_item));
    EXPECT_FALSE(ui.enabled_of(C::results_copy_link_item)) << "no selection and an empty link box";
    EXPECT_EQ(ui.shown_menus().back().menu, C::results_menu);
}

TEST_F(SearchTest, CopyLinkAndOpenInBrowserActOnTheSelectedResultOrTheLinkBox) {
    answer_search(hit(1, "release", "One"));
    open_window();

    // Before any search there is no selection and the link box is empty, so both actions refuse
    // with a status and touch neither clipboard nor browser.
    ui.click(C::search_copy_link_button);
    EXPECT_EQ(status(), english("NoLinkAvailableMessage"));
    ui.click(C::open_in_browser_button);
    EXPECT_EQ(status(), english("NoLinkAvailableMessage"));
    EXPECT_TRUE(ui.clipboard().empty());
    EXPECT_TRUE(platform.opened_urls.empty());

    search_for("one");
    ui.click(C::search_copy_link_button);
    EXPECT_EQ(status(), english("StatusLinkCopied"));
    // The service gives the page path alone; the link is made whole with the web origin.
    EXPECT_EQ(ui.clipboard().back(), "https://www.discogs.com/release/1");
    ui.context_menu(C::results_list);
    ui.choose(C::results_open_in_browser_item);
    EXPECT_EQ(platform.opened_urls, std::vector<std::string>{"https://www.discogs.com/release/1"});
    EXPECT_EQ(status(), english("StatusLinkCopied")) << "a successful open leaves the status";

    // Without a selection the link box is used as typed, without checking it.
    ui.user_select(C::results_list, std::nullopt);
    ui.user_type(C::link_input, " not a link ");
    ui.context_menu(C::results_list);
    ui.choose(C::results_copy_link_item);
    EXPECT_EQ(ui.clipboard().back(), " not a link ");

    ui.user_type(C::link_input, "https://www.discogs.com/master/5");
    // open_url_failure makes the fake platform's open fail, and its text is shown after "Error: ".
    platform.open_url_failure = "No application is associated with the specified file.";
    ui.click(C::open_in_browser_button);
    EXPECT_EQ(status(), "Error: No application is associated with the specified file.");
}

TEST_F(SearchTest, OnlyWebAddressesReachTheBrowser) {
    open_window();
    for (const std::string link :
         {"C:\\Windows\\System32\\calc.exe", "file:///etc/passwd", "javascript:alert(1)"}) {
        ui.user_type(C::link_input, link);
        ui.click(C::open_in_browser_button);
        EXPECT_EQ(status(), "Error: Only http and https addresses can be opened in the browser.") << link;
    }
    EXPECT_TRUE(platform.opened_urls.empty());
    // The scheme is compared without regard to case, and the link is opened exactly as typed.
    ui.user_type(C::link_input, "HTTPS://www.discogs.com/label/1");
    ui.click(C::open_in_browser_button);
    EXPECT_EQ(platform.opened_urls, std::vector<std::string>{"HTTPS://www.discogs.com/label/1"});

    // The text checked is the text opened: trimmed once, and refused when white space is left inside.
    ui.user_type(C::link_input, "  https://www.discogs.com/label/2\t");
    ui.click(C::open_in_browser_button);
    EXPECT_EQ(platform.opened_urls.back(), "https://www.discogs.com/label/2");
    ui.user_type(C::link_input, " https://www.discogs.com/label/3 -x");
    ui.click(C::open_in_browser_button);
    EXPECT_EQ(status(), "Error: Only http and https addresses can be opened in the browser.");
    // Still two: the third link was refused.
    EXPECT_EQ(platform.opened_urls.size(), 2u);
}

TEST_F(SearchTest, CopyLinkOnTheSettingsPageUsesTheLinkBox) {
    answer_search(hit(1, "release", "One"));
    open_window();
    search_for("one");
    // Page 4 ignores the selected search result, so copying needs the link box, and the copy-link
    // action used by shortcuts behaves the same.
    ui.set_current_page(4);
    ui.click(C::search_copy_link_button);
    EXPECT_EQ(status(), english("NoLinkAvailableMessage"));
    ui.user_type(C::link_input, "https://www.discogs.com/artist/3");
    act("copy-link");
    EXPECT_EQ(ui.clipboard().back(), "https://www.discogs.com/artist/3");
}

}  // namespace
}  // namespace cw::test
