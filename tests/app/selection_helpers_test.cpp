/*
 * Checks the helpers that choose the release id and the link for the shared actions, and how the
 * collection and wantlist menus are enabled. SetUp writes search results, related entries, the
 * release shown on Details and one record each for the collection and the wantlist straight into
 * the state. It then gives each list its own rows. The wantlist list gets one row more than the
 * state holds, so an index past the state can be tested. Tests set the page and a selection and
 * call selected_release_id or current_link directly.
 */
#include <gtest/gtest.h>

#include "shell_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;

// The shared add, copy and open actions decide from the page shown which item they act on.
class SelectionHelpersTest : public ShellTest {
  protected:
    void SetUp() override {
        open_window();
        // write() gives a guard that is empty when the state is held elsewhere. The guard is
        // released before the UI calls, since the helpers read the same state.
        auto state = app->state.write();
        ASSERT_TRUE(state);
        // The fields used are type, title, uri and id. The search uris are page paths, the first
        // related uri is blank, and the second related uri is a full web link.
        state->search.results = {SearchResult{"Release", "r", {}, "/release/1", "", 1},
                                 SearchResult{"Master", "m", {}, "/master/2", "", 2}};
        state->details.related = {SearchResult{"release", "v", {}, "", "", 3},
                                  SearchResult{"Master", "w", {}, "https://www.discogs.com/master/4", "", 4}};
        state->details.shown.release_id = 5;
        state->details.shown.web_url = "https://www.discogs.com/release/5";
        // The collection record has only an API address, yet the link tests expect the release's
        // web page.
        state->collection.list.view.records = {
            catalogue::CatalogueItem{.release_id = 6, .resource_url = "https://api.discogs.com/releases/6"}};
        state->collection.list.view.shown = {0};
        // The wantlist record's address is a lone space.
        state->wantlist.list.view.records = {catalogue::CatalogueItem{.release_id = 7, .resource_url = " "}};
        state->wantlist.list.view.shown = {0};
        state.release();
        ui.set_items(C::results_list, {"r", "m"});
        ui.set_items(C::related_list, {"v", "w"});
        ui.set_items(C::collection_items_list, {"i"});
        // Two rows over one state record, so row 1 has nothing behind it.
        ui.set_items(C::wantlist_items_list, {"w", "beyond the state list"});
    }
};

TEST_F(SelectionHelpersTest, SelectedReleaseIdFollowsThePage) {
    struct Case {
        std::size_t page;
        ControlId list;
        std::optional<std::size_t> selection;
        std::optional<std::int64_t> release;
    };
    // Page 4 ignores the results selection and falls back to the release shown on Details, 5. On
    // page 0 there is no such fallback, so a master gives none.
    const std::vector<Case> cases{
        {0, C::results_list, 0, 1},
        {0, C::results_list, 1, std::nullopt},  // a master, even though a release is shown on Details
        {0, C::results_list, std::nullopt, std::nullopt},
        {1, C::related_list, 0, 3},  // type compared without regard to case
        {1, C::related_list, 1, 5},  // not a release: the release shown
        {1, C::related_list, std::nullopt, 5},
        {2, C::collection_items_list, 0, 6},
        {2, C::collection_items_list, std::nullopt, std::nullopt},
        {3, C::wantlist_items_list, 0, 7},
        {3, C::wantlist_items_list, 1, std::nullopt},  // an index past the state list counts as none
        {4, C::results_list, 0, 5},
    };
    for (const Case& c : cases) {
        ui.set_current_page(c.page);
        ui.set_selection(c.list, c.selection);
        EXPECT_EQ(selected_release_id(*app), c.release) << "page " << c.page << " " << control_name(c.list);
    }
}

TEST_F(SelectionHelpersTest, CurrentLinkFollowsThePageAndFallsBackToTheLinkBox) {
    ui.user_type(C::link_input, "pasted");
    struct Case {
        std::size_t page;
        ControlId list;
        std::optional<std::size_t> selection;
        std::optional<std::string> link;
    };
    // On page 4 the link box wins even though result 0 is selected.
    const std::vector<Case> cases{
        {0, C::results_list, 0, "https://www.discogs.com/release/1"},
        {0, C::results_list, std::nullopt, "pasted"},
        {1, C::related_list, 0, "https://www.discogs.com/release/5"},  // blank uri: the entity's link
        {1, C::related_list, 1, "https://www.discogs.com/master/4"},
        // The user's own lists give the release's web page, not the API address.
        {2, C::collection_items_list, 0, "https://www.discogs.com/release/6"},
        {2, C::collection_items_list, std::nullopt, "pasted"},
        {3, C::wantlist_items_list, 0, "https://www.discogs.com/release/7"},
        {3, C::wantlist_items_list, 1, "pasted"},  // an index past the state list counts as none
        {4, C::results_list, 0, "pasted"},
    };
    for (const Case& c : cases) {
        ui.set_current_page(c.page);
        ui.set_selection(c.list, c.selection);
        EXPECT_EQ(current_link(*app), c.link) << "page " << c.page << " " << control_name(c.list);
    }
    // A link box holding only spaces gives no link at all.
    ui.user_type(C::link_input, "  ");
    ui.set_current_page(4);
    EXPECT_EQ(current_link(*app), std::nullopt);
}

TEST_F(SelectionHelpersTest, CollectionMenuAllowsRemovingOnlyFromTheOwnCollection) {
    ui.context_menu(C::collection_items_list);
    EXPECT_FALSE(ui.enabled_of(C::collection_open_details_item));
    EXPECT_FALSE(ui.enabled_of(C::collection_remove_item));

    ui.set_selection(C::collection_items_list, 0);
    ui.context_menu(C::collection_items_list);
    EXPECT_TRUE(ui.enabled_of(C::collection_open_details_item));
    EXPECT_FALSE(ui.enabled_of(C::collection_remove_item)) << "nobody is signed in";

    // Whose collection is shown decides, in any case; a name typed since does not.
    {
        auto state = app->state.write();
        ASSERT_TRUE(state) << "the state is held elsewhere";
        state->signed_in_user = "someuser";
        // The signed-in name and the owner differ only in case, and removal is still enabled.
        state->collection.list.owner = "SomeUser";
    }
    ui.user_type(C::collection_user_input, "someone_else");
    ui.context_menu(C::collection_items_list);
    EXPECT_TRUE(ui.enabled_of(C::collection_remove_item));
    {
        auto state = app->state.write();
        ASSERT_TRUE(state) << "the state is held elsewhere";
        // Now the owner is someone else, and typing the signed-in name in the user box does not
        // make removal possible.
        state->collection.list.owner = "someone_else";
    }
    ui.user_type(C::collection_user_input, "someuser");
    ui.context_menu(C::collection_items_list);
    EXPECT_FALSE(ui.enabled_of(C::collection_remove_item));
    EXPECT_EQ(ui.shown_menus().back().menu, C::collection_menu);
    EXPECT_EQ(ui.shown_menus().back().position, ui.mouse);
}

TEST_F(SelectionHelpersTest, WantlistMenuAllowsChangesOnlyToTheOwnWantlist) {
    {
        auto state = app->state.write();
        ASSERT_TRUE(state) << "the state is held elsewhere";
        state->signed_in_user = "me";
        // "me" and "ME" match, so ownership passes, and only a missing record can disable the
        // items.
        state->wantlist.list.owner = "ME";
    }
    ui.set_selection(C::wantlist_items_list, 1);  // past the state list
    ui.context_menu(C::wantlist_items_list);
    EXPECT_FALSE(ui.enabled_of(C::wantlist_open_details_item));
    EXPECT_FALSE(ui.enabled_of(C::wantlist_save_item));

    ui.set_selection(C::wantlist_items_list, 0);
    ui.context_menu(C::wantlist_items_list);
    EXPECT_TRUE(ui.enabled_of(C::wantlist_open_details_item));
    EXPECT_TRUE(ui.enabled_of(C::wantlist_save_item));
    EXPECT_TRUE(ui.enabled_of(C::wantlist_remove_item));
    EXPECT_EQ(ui.shown_menus().back().menu, C::wantlist_menu);
}

TEST_F(SelectionHelpersTest, ErrorsShowOnlyTheOutermostMessage) {
    // Error::wrap nests the 404 inside the request error, and the status keeps only the wrapping
    // text.
    show_error(*app, Error::wrap("Discogs request failed: releases/1", Error("HTTP status 404")));
    EXPECT_EQ(status(), "Error: Discogs request failed: releases/1");
}

}  // namespace
}  // namespace cw::test
