#include <gtest/gtest.h>

#include "wantlist_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;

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
                                                      {C::wantlist_load_all_item, true},
                                                      {C::wantlist_export_item, true}}));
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

}  // namespace
}  // namespace cw::test
