#include <gtest/gtest.h>

#include "app/wantlist_page.hpp"
#include "pages_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;

constexpr std::string_view kWantA =
    R"({"rating": 4, "resource_url": "https://api.discogs.com/users/me/wants/1867708",
    "id": 1867708, "notes": "My notes",
    "basic_information": {"id": 1867708, "title": "Year Zero", "year": 2007,
        "resource_url": "https://api.discogs.com/releases/1867708",
        "artists": [{"name": "Nine Inch Nails", "id": 3857}], "formats": [{"name": "Vinyl", "qty": "2"}]}})";

constexpr std::string_view kWantB =
    R"({"rating": 9, "resource_url": "https://api.discogs.com/users/me/wants/200",
    "id": 200, "notes": "  ", "basic_information": {"id": 200, "title": "Kind of Blue",
        "artists": [{"name": "Miles Davis"}]}})";

constexpr std::string_view kLineA = "Nine Inch Nails - Year Zero. Rating 4. Notes: My notes";
constexpr std::string_view kLineB = "Miles Davis - Kind of Blue. Rating 9.";

std::string wants(const std::vector<std::string_view>& entries) {
    std::string json = R"({"pagination": {"per_page": 100, "items": )" + std::to_string(entries.size()) +
                       R"(, "page": 1, "urls": {}, "pages": 1}, "wants": [)";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        json += (i > 0 ? ", " : "") + std::string(entries[i]);
    }
    return json + "]}";
}

class WantlistTest : public SignedInTest {
  protected:
    void SetUp() override { service.answer("GET", "/users/me/wants", json_answer(wants({kWantA, kWantB}))); }

    void open_wantlist() {
        open_signed_in();
        ui.set_current_page(3);
        ui.click(C::refresh_wantlist_button);
        ASSERT_EQ(status(), "Loaded 2 wantlist item(s).");
    }

    struct Screen {
        std::vector<std::string> items;
        std::optional<std::size_t> item, rating;
        std::string editor, notes;
        bool operator==(const Screen&) const = default;
    };
    Screen screen() const {
        return Screen{ui.items_of(C::wantlist_items_list), ui.selection_of(C::wantlist_items_list),
                      ui.selection_of(C::wantlist_rating_combo), text(C::wantlist_editor_box),
                      text(C::wantlist_notes_box)};
    }
};

TEST_F(WantlistTest, RefreshShowsTheEntriesAndTheFirstOne) {
    open_signed_in();
    const auto mark = status_mark();
    ui.click(C::refresh_wantlist_button);

    EXPECT_EQ(statuses_since(mark),
              (std::vector<std::string>{english("StatusLoading"), "Loaded 2 wantlist item(s)."}));
    const auto request = service.last_request();
    EXPECT_EQ(request.path, "/users/me/wants");
    EXPECT_EQ(request.query, "per_page=100");
    EXPECT_EQ(request.header("Authorization"), "Discogs token=tok");
    EXPECT_EQ(ui.items_of(C::wantlist_items_list),
              (std::vector<std::string>{std::string(kLineA), std::string(kLineB)}));
    EXPECT_EQ(ui.selection_of(C::wantlist_items_list), 0u);
    EXPECT_EQ(text(C::wantlist_editor_box), std::string(kLineA) + "\r\n\r\nRating: 4\r\n\r\n" +
                                                english("WantlistNotesLabel") + ":\r\nMy notes\r\n\r\n" +
                                                "https://api.discogs.com/users/me/wants/1867708");
    EXPECT_EQ(text(C::wantlist_notes_box), "My notes");
    EXPECT_EQ(ui.selection_of(C::wantlist_rating_combo), 4u);
    EXPECT_EQ(saved_settings()["wantlist_browse_user"], "me");

    // Blank notes: no notes section, the notes box gets them untrimmed; rating 9 shows as 5.
    ui.user_select(C::wantlist_items_list, 1);
    EXPECT_EQ(text(C::wantlist_editor_box),
              std::string(kLineB) + "\r\n\r\nRating: 9\r\n\r\nhttps://api.discogs.com/users/me/wants/200");
    EXPECT_EQ(text(C::wantlist_notes_box), "  ");
    EXPECT_EQ(ui.selection_of(C::wantlist_rating_combo), 5u);

    ui.user_select(C::wantlist_items_list, std::nullopt);
    EXPECT_EQ(text(C::wantlist_editor_box), "");
    EXPECT_EQ(text(C::wantlist_notes_box), "");
    EXPECT_EQ(ui.selection_of(C::wantlist_rating_combo), 0u);
}

TEST_F(WantlistTest, BlankUserIsRefusedAndFailuresLeaveTheScreen) {
    open_wantlist();
    const Screen before = screen();
    service.clear_requests();
    ui.user_type(C::wantlist_user_input, " \t ");
    ui.click(C::refresh_wantlist_button);
    EXPECT_EQ(status(), english("WantlistUserMissingMessage"));
    EXPECT_EQ(service.request_count(), 0u);

    service.answer("GET", "/users/someone%2Felse/wants", refusal());
    ui.user_type(C::wantlist_user_input, "someone/else");
    ui.click(C::refresh_wantlist_button);
    EXPECT_EQ(service.last_request().path, "/users/someone%2Felse/wants");
    EXPECT_EQ(status(), "Error: Discogs request failed: users/someone%2Felse/wants");
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(saved_settings()["wantlist_browse_user"], "me");
}

TEST_F(WantlistTest, EmptyWantlistShowsNothing) {
    service.answer("GET", "/users/me/wants", json_answer(R"({"wants": {}})"));
    open_signed_in();
    ui.click(C::refresh_wantlist_button);
    EXPECT_EQ(status(), "Loaded 0 wantlist item(s).");
    EXPECT_TRUE(ui.items_of(C::wantlist_items_list).empty());
    EXPECT_EQ(ui.selection_of(C::wantlist_items_list), std::nullopt);
    EXPECT_EQ(text(C::wantlist_editor_box), "");
}

TEST_F(WantlistTest, SavingSendsNotesAndRatingThenRefreshes) {
    struct Case {
        std::string notes;
        std::optional<std::size_t> rating;
        std::string query;
    };
    const std::vector<Case> cases{
        {" ok ", 4, "notes=%20ok%20&rating=4"},
        {"", 2, "rating=2"},
        {"Mint only", std::nullopt, "notes=Mint%20only&rating=0"},
    };
    service.answer("POST", "/users/me/wants/1867708", no_content());
    open_wantlist();
    for (const Case& c : cases) {
        ui.user_select(C::wantlist_items_list, 0);
        ui.user_type(C::wantlist_notes_box, c.notes);
        ui.user_select(C::wantlist_rating_combo, c.rating);
        const auto mark = status_mark();
        service.clear_requests();
        ui.click(C::save_wantlist_button);

        const auto requests = service.requests();
        ASSERT_FALSE(requests.empty()) << c.query;
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, "/users/me/wants/1867708");
        EXPECT_EQ(requests[0].query, c.query);
        EXPECT_EQ(statuses_since(mark),
                  (std::vector<std::string>{english("StatusSaved"), english("StatusLoading"),
                                            "Loaded 2 wantlist item(s)."}));
    }
}

// Emptied notes are never sent and the service keeps the old ones: with the rating unchanged nothing is
// sent and the user hears that nothing changed; a new rating is still sent.
TEST_F(WantlistTest, EmptyingTheNotesAloneSendsNothingAndSaysSo) {
    service.answer("POST", "/users/me/wants/1867708", no_content());
    open_wantlist();
    struct Case {
        std::size_t entry;
        std::optional<std::size_t> rating;
        std::vector<std::string> statuses;
        std::string query;  // of the request sent; none when empty
    };
    const std::vector<Case> cases{
        {0, 4, {english("EmptiedTextKeptMessage")}, ""},
        {0, 1, {english("StatusSaved"), english("StatusLoading"), "Loaded 2 wantlist item(s)."}, "rating=1"},
    };
    for (const Case& c : cases) {
        ui.user_select(C::wantlist_items_list, c.entry);
        ui.user_type(C::wantlist_notes_box, " ");
        ui.user_select(C::wantlist_rating_combo, c.rating);
        const auto mark = status_mark();
        service.clear_requests();
        ui.click(C::save_wantlist_button);
        EXPECT_EQ(statuses_since(mark), c.statuses) << c.query;
        const auto requests = service.requests();
        if (c.query.empty()) {
            EXPECT_TRUE(requests.empty());
        } else {
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests[0].method, "POST");
            EXPECT_EQ(requests[0].query, c.query);
        }
    }
}

TEST_F(WantlistTest, RemovingDeletesTheEntryThenRefreshes) {
    service.answer("DELETE", "/users/me/wants/200", no_content());
    open_wantlist();
    ui.user_select(C::wantlist_items_list, 1);
    service.answer("GET", "/users/me/wants", json_answer(wants({kWantA})));
    const auto mark = status_mark();
    service.clear_requests();
    ui.context_menu(C::wantlist_items_list);
    ui.choose(C::wantlist_remove_item);

    ASSERT_FALSE(service.requests().empty());
    EXPECT_EQ(service.requests()[0].method, "DELETE");
    EXPECT_EQ(service.requests()[0].path, "/users/me/wants/200");
    EXPECT_EQ(statuses_since(mark),
              (std::vector<std::string>{english("StatusRemoved"), english("StatusLoading"),
                                        "Loaded 1 wantlist item(s)."}));
    EXPECT_EQ(ui.items_of(C::wantlist_items_list), std::vector<std::string>{std::string(kLineA)});
}

TEST_F(WantlistTest, FailedChangesShowTheErrorAndRefreshNothing) {
    service.answer("POST", "/users/me/wants/1867708", service_message());
    service.answer("DELETE", "/users/me/wants/1867708", json_answer("{}", 500));
    open_wantlist();
    const Screen before = screen();
    for (const auto& [button, expected] : std::vector<std::pair<ControlId, std::string>>{
             {C::save_wantlist_button, std::string(kServiceMessageStatus)},
             {C::remove_wantlist_button, "Error: Discogs request failed: users/me/wants/1867708"}}) {
        service.clear_requests();
        ui.click(button);
        EXPECT_EQ(status(), expected);
        EXPECT_EQ(service.request_count(), 1u) << "no refresh after a failed change";
        EXPECT_EQ(screen(), before);
    }
}

TEST_F(WantlistTest, ChangesNeedTheSignedInUsersOwnWantlist) {
    service.answer("POST", "/users/me/wants/1867708", no_content());
    open_wantlist();
    ui.user_type(C::wantlist_user_input, "Me ");
    service.clear_requests();
    ui.context_menu(C::wantlist_items_list);
    ui.choose(C::wantlist_save_item);
    ASSERT_FALSE(service.requests().empty());
    EXPECT_EQ(service.requests()[0].path, "/users/me/wants/1867708")
        << "the signed-in name goes into the path";

    // Another user's wantlist shown: refused before anything is sent.
    if (auto state = app->state.write()) {
        state->wantlist.query.user = "someone";
    }
    service.clear_requests();
    // The menu offers neither change for another user's wantlist; their bound keys are refused.
    ui.context_menu(C::wantlist_items_list);
    for (std::string_view action : {"save-wantlist", "remove-wantlist-item"}) {
        ui.set_text(C::status_label, "");
        run_action(*app, action);
        EXPECT_EQ(status(), english("NotSignedIn")) << action;
    }
    EXPECT_EQ(service.request_count(), 0u);

    ui.context_menu(C::wantlist_items_list);
    using Items = std::vector<std::pair<ControlId, bool>>;
    EXPECT_EQ(ui.shown_menus().back().enabled, (Items{{C::wantlist_open_details_item, true},
                                                      {C::wantlist_save_item, false},
                                                      {C::wantlist_remove_item, false},
                                                      {C::wantlist_load_more_item, false},
                                                      {C::wantlist_load_all_item, true}}));
}

TEST_F(WantlistTest, ChangesWithoutASelectionDoNothing) {
    open_wantlist();
    ui.user_select(C::wantlist_items_list, std::nullopt);
    ui.set_text(C::status_label, "before");
    service.clear_requests();
    for (ControlId button :
         {C::save_wantlist_button, C::remove_wantlist_button, C::wantlist_open_details_button}) {
        ui.click(button);
    }
    EXPECT_EQ(status(), "before");
    EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(WantlistTest, AddingPutsTheReleaseAndShowsTheSignedInUsersWantlist) {
    service.answer("GET", "/database/search", json_answer(search_answer(hit(42, "release", "Giant Steps"))));
    service.answer("PUT", "/users/me/wants/42", no_content());
    open_signed_in();
    ui.user_type(C::wantlist_user_input, "someone else");
    ui.user_type(C::search_query_input, "giant steps");
    ui.click(C::search_button);
    const auto mark = status_mark();
    service.clear_requests();
    ui.click(C::search_add_to_wantlist_button);

    const auto requests = service.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].path, "/users/me/wants/42");
    EXPECT_EQ(requests[0].query, "rating=0");
    EXPECT_EQ(text(C::wantlist_user_input), "me");
    EXPECT_EQ(statuses_since(mark),
              (std::vector<std::string>{english("StatusSaved"), english("StatusLoading"),
                                        "Loaded 2 wantlist item(s)."}));
}

TEST_F(WantlistTest, AddingRefusalsAndFailures) {
    service.answer("GET", "/database/search", json_answer(search_answer(hit(42, "release", "Giant Steps"))));
    service.answer("PUT", "/users/me/wants/42", refusal());
    open_window();  // nobody signed in
    ui.click(C::search_add_to_wantlist_button);
    EXPECT_EQ(status(), english("NoReleaseSelectedMessage"));
    ui.user_type(C::search_query_input, "giant steps");
    ui.click(C::search_button);
    service.clear_requests();
    ui.context_menu(C::results_list);
    ui.choose(C::results_add_to_wantlist_item);
    EXPECT_EQ(status(), english("NotSignedIn"));
    EXPECT_EQ(service.request_count(), 0u);

    {
        auto state = app->state.write();
        ASSERT_TRUE(state) << "the state is held elsewhere";
        state->signed_in_user = "me";
    }
    ui.user_type(C::wantlist_user_input, "kept");
    act("add-to-wantlist");
    EXPECT_EQ(status(), "Error: Discogs request failed: users/me/wants/42");
    EXPECT_EQ(text(C::wantlist_user_input), "kept");
    EXPECT_EQ(service.request_count(), 1u);
}

TEST_F(WantlistTest, OpeningAnEntryShowsItsRelease) {
    service.answer("GET", "/releases/200", json_answer(R"({"id": 200, "title": "Kind of Blue"})"));
    open_wantlist();
    ui.user_select(C::wantlist_items_list, 1);
    service.clear_requests();
    act("open-selection");

    EXPECT_EQ(service.requests().at(0).path, "/releases/200");
    EXPECT_EQ(ui.current_page(), 1u);
    EXPECT_EQ(text(C::details_title_label), "Kind of Blue");
    EXPECT_EQ(status(), english("StatusLoaded"));
}

// The entry's API address is no page a browser can show: the release's web page is given instead.
TEST_F(WantlistTest, CopyAndBrowserUseTheSelectedReleasesWebPage) {
    open_wantlist();
    act("copy-link");
    EXPECT_EQ(ui.clipboard().back(), "https://www.discogs.com/release/1867708");
    EXPECT_EQ(status(), english("StatusLinkCopied"));
    ui.user_select(C::wantlist_items_list, 1);
    act("open-in-browser");
    ASSERT_FALSE(platform.opened_urls.empty());
    EXPECT_EQ(platform.opened_urls.back(), "https://www.discogs.com/release/200");

    // Without a selection the pasted link is the fallback.
    ui.user_select(C::wantlist_items_list, std::nullopt);
    ui.user_type(C::link_input, "https://www.discogs.com/release/7");
    act("copy-link");
    EXPECT_EQ(ui.clipboard().back(), "https://www.discogs.com/release/7");
}

}  // namespace
}  // namespace cw::test

namespace cw::test {
namespace {

using C = ControlId;

constexpr std::string_view kWantC = R"({"rating": 2, "id": 300, "notes": "",
    "basic_information": {"id": 300, "title": "Mingus Ah Um", "artists": [{"name": "Charles Mingus"}]}})";

TEST_F(WantlistTest, ChangesKeepTheUsersPlace) {
    service.answer_all([](const RecordedRequest&) { return no_content(); });
    struct Case {
        std::string name;
        std::size_t selected;
        ControlId action;
        std::vector<std::string_view> after;
        std::size_t expected;
    };
    const std::vector<Case> cases{
        {"save on the first line", 0, C::save_wantlist_button, {kWantA, kWantB, kWantC}, 0},
        {"save on the middle line", 1, C::save_wantlist_button, {kWantA, kWantB, kWantC}, 1},
        {"save on the last line", 2, C::save_wantlist_button, {kWantA, kWantB, kWantC}, 2},
        {"the saved entry is listed elsewhere now", 2, C::save_wantlist_button, {kWantC, kWantA, kWantB}, 0},
        {"remove the first line", 0, C::remove_wantlist_button, {kWantB, kWantC}, 0},
        {"remove the middle line", 1, C::remove_wantlist_button, {kWantA, kWantC}, 1},
        {"remove the last line", 2, C::remove_wantlist_button, {kWantA, kWantB}, 1},
    };
    open_signed_in();
    ui.set_current_page(3);
    for (const Case& c : cases) {
        service.answer("GET", "/users/me/wants", json_answer(wants({kWantA, kWantB, kWantC})));
        ui.click(C::refresh_wantlist_button);
        ASSERT_EQ(ui.selection_of(C::wantlist_items_list), 0u) << c.name << ": a refresh starts at line 1";
        ui.user_select(C::wantlist_items_list, c.selected);
        service.answer("GET", "/users/me/wants", json_answer(wants(c.after)));
        ui.click(c.action);
        ASSERT_EQ(ui.items_of(C::wantlist_items_list).size(), c.after.size()) << c.name;
        EXPECT_EQ(ui.selection_of(C::wantlist_items_list), c.expected) << c.name;
        EXPECT_EQ(text(C::wantlist_editor_box).substr(0, 20),
                  ui.items_of(C::wantlist_items_list)[c.expected].substr(0, 20))
            << c.name << ": the editor shows the selected entry";
    }
}

TEST_F(WantlistTest, ALanguageSwitchKeepsWhatTheUserHasNotSaved) {
    open_wantlist();
    ui.user_select(C::wantlist_items_list, 1);
    ui.user_type(C::wantlist_notes_box, "first pressing only");
    ui.user_select(C::wantlist_rating_combo, 2);
    ui.set_current_page(4);
    ui.user_select(C::language_combo, 1);
    ui.click(C::save_settings_button);

    EXPECT_EQ(status(), polish("StatusSettingsSaved"));
    EXPECT_EQ(ui.selection_of(C::wantlist_items_list), 1u);
    EXPECT_EQ(text(C::wantlist_notes_box), "first pressing only");
    EXPECT_EQ(ui.selection_of(C::wantlist_rating_combo), 2u);
    // The list and the editor read in the new language.
    const std::string line_b = "Miles Davis - Kind of Blue. " + polish("RatingLabel") + " 9.";
    EXPECT_EQ(ui.items_of(C::wantlist_items_list).at(1), line_b);
    EXPECT_EQ(text(C::wantlist_editor_box), line_b + "\r\n\r\n" + polish("RatingLabel") +
                                                ": 9\r\n\r\nhttps://api.discogs.com/users/me/wants/200");
}

}  // namespace
}  // namespace cw::test
