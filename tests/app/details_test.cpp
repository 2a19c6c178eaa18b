/*
 * Exercises the shell's details page against canned service answers: opening masters, releases,
 * artists and user profiles from search results, the related list and pasted links, plus failed
 * opens, stats refresh, copy and browser actions and language changes. The fixture registers the
 * answers and runs one search, so every test starts on the Search page with a master hit first and
 * an artist hit second. Each test then drives controls or named actions through the ui double and
 * checks labels, lists, the status line and the requests recorded by the service.
 */
#include <gtest/gtest.h>

#include "core/localization/localizer.hpp"
#include "shell_fixture.hpp"
#include "support/words.hpp"

namespace cw::test {
namespace {

using C = ControlId;

// The master names a versions_url. The German summary in the last tests shows its ID, year,
// versions URL and artist.
constexpr std::string_view kMaster = R"json({"id": 5, "title": "Blue Train", "year": 1957,
    "uri": "https://www.discogs.com/master/5-Blue-Train", "artists": [{"name": "John Coltrane"}],
    "versions_url": "https://api.discogs.com/masters/5/versions"})json";
// The first version has a label, country and format but no web uri. The second has only a uri and
// an empty resource_url, so its list line holds only kind and title.
constexpr std::string_view kVersions = R"json({"pagination": {"page": 1, "pages": 1}, "versions": [
    {"id": 11, "title": "Blue Train", "label": "Blue Note", "country": "US", "format": "LP, Album",
     "resource_url": "https://api.discogs.com/releases/11"},
    {"id": 12, "title": "Blue Train (Reissue)", "uri": "https://www.discogs.com/release/12", "resource_url": ""}]})json";
// The community have/want counts (10 and 20) appear in the details text before any stats refresh.
constexpr std::string_view kRelease11 = R"json({"id": 11, "title": "Blue Train", "country": "US",
    "uri": "https://www.discogs.com/release/11-Blue-Train", "community": {"have": 10, "want": 20}})json";
constexpr std::string_view kArtist3 =
    R"json({"id": 3, "name": "John Coltrane", "profile": "Saxophonist."})json";

class DetailsTest : public ShellTest {
  protected:
    // The search answer lists the master first, so index 0 stays selected after loading.
    // Registered answers for masters, versions, release 11 and artist 3 cover most opens. A path
    // without an answer, such as /releases/12, fails until a test registers one.
    void SetUp() override {
        service.answer(
            "GET", "/database/search",
            json_answer(search_answer(hit(5, "master", "Blue Train") + ", " + hit(3, "artist", "Trane"))));
        service.answer("GET", "/masters/5", json_answer(std::string(kMaster)));
        service.answer("GET", "/masters/5/versions", json_answer(std::string(kVersions)));
        service.answer("GET", "/releases/11", json_answer(std::string(kRelease11)));
        service.answer("GET", "/artists/3", json_answer(std::string(kArtist3)));
        service.answer("GET", "/artists/3/releases", json_answer(R"json({"releases": []})json"));
        open_window();
        ui.user_type(C::search_query_input, "blue train");
        ui.click(C::search_button);
        // ASSERT stops the test here, so no later step runs against a half-loaded results list.
        ASSERT_EQ(status(), "Loaded 2 results.");
    }
};

TEST_F(DetailsTest, OpeningAMasterShowsItWithItsVersions) {
    ui.double_click(C::results_list);

    EXPECT_EQ(ui.current_page(), 1u);
    EXPECT_EQ(status(), english("StatusLoaded"));
    // end()[-2] is the status text just before the last one, which shows loading was announced
    // before loaded.
    EXPECT_EQ(ui.text_history_of(C::status_label).end()[-2], english("StatusLoading"));
    EXPECT_EQ(text(C::details_title_label), "Blue Train");
    EXPECT_EQ(text(C::details_kind_label), "Master release");
    EXPECT_EQ(text(C::related_label), "Master versions");
    // A version's extra fields are joined with CRLF after "Label:". The second version lacks them,
    // so only "Release. <title>" remains.
    EXPECT_EQ(
        ui.items_of(C::related_list),
        (std::vector<std::string>{"Release. Blue Train. Label: Blue Note\r\nCountry: US\r\nFormat: LP, Album",
                                  "Release. Blue Train (Reissue)"}));
    EXPECT_EQ(ui.selection_of(C::related_list), 0u);
    EXPECT_EQ(text(C::link_input), "https://www.discogs.com/master/5-Blue-Train");
    EXPECT_NE(text(C::details_text_box).find(english("DetailsSummaryLabel") + ":\r\nMaster ID: 5"),
              std::string::npos);
    EXPECT_NE(text(C::raw_json_box).find("\"title\": \"Blue Train\""), std::string::npos);
    // The versions request is the last one made, so the list is fetched after the master itself.
    const auto versions = service.last_request();
    EXPECT_EQ(versions.path, "/masters/5/versions");
    EXPECT_EQ(versions.query, "per_page=50");
}

TEST_F(DetailsTest, OpeningARelatedItemReplacesTheEntity) {
    ui.click(C::search_open_details_button);
    // The number of status texts so far, to check that opening a related item adds exactly one.
    const auto statuses = ui.text_history_of(C::status_label).size();
    ui.context_menu(C::related_list);
    ui.choose(C::related_open_details_item);

    EXPECT_EQ(text(C::details_title_label), "Blue Train");
    EXPECT_EQ(text(C::details_kind_label), "Release");
    // Release 11 has no related list, so the list is emptied, nothing is selected and the heading
    // falls back to the generic label.
    EXPECT_TRUE(ui.items_of(C::related_list).empty());
    EXPECT_EQ(ui.selection_of(C::related_list), std::nullopt);
    EXPECT_EQ(text(C::related_label), english("DetailsRelatedLabel"));
    EXPECT_EQ(ui.text_history_of(C::status_label).size(), statuses + 1)
        << "no loading text before the request";
    EXPECT_EQ(status(), english("StatusLoaded"));
}

TEST_F(DetailsTest, FailedOpensLeaveTheShownEntity) {
    ui.click(C::search_open_details_button);
    ui.user_select(C::related_list, 1);
    // A 404 for the second version. The error keeps the request path without its leading slash.
    service.answer("GET", "/releases/12", json_answer(R"json({"message": "Release not found."})json", 404));
    ui.double_click(C::related_list);
    EXPECT_EQ(status(), "Error: Discogs request failed: releases/12");
    EXPECT_EQ(text(C::details_kind_label), "Master release");
    EXPECT_EQ(ui.items_of(C::related_list).size(), 2u);

    // From the Search page, a failed open keeps the Search page shown.
    ui.set_current_page(0);
    // The artist answer is replaced with a 503 so that opening from the Search page fails.
    service.answer("GET", "/artists/3", json_answer("{}", 503));
    ui.user_select(C::results_list, 1);
    ui.click(C::search_open_details_button);
    EXPECT_EQ(status(), "Error: Discogs request failed: artists/3");
    EXPECT_EQ(ui.current_page(), 0u);
    EXPECT_EQ(text(C::details_title_label), "Blue Train");
}

// With nothing selected in the results list and an empty related list, neither open may change the
// status or send a request.
TEST_F(DetailsTest, OpenDetailsWithoutASelectionSaysNothing) {
    ui.user_select(C::results_list, std::nullopt);
    const auto requests = service.request_count();
    const std::string before = status();
    ui.click(C::search_open_details_button);
    ui.double_click(C::related_list);
    EXPECT_EQ(status(), before);
    EXPECT_EQ(service.request_count(), requests);
}

TEST_F(DetailsTest, RelatedListFailureShowsTheEntityWithAnEmptyList) {
    // Only the versions request fails. The master is still shown as loaded, with an empty list
    // under its own heading.
    service.answer("GET", "/masters/5/versions", json_answer("{}", 500));
    ui.click(C::search_open_details_button);
    EXPECT_EQ(status(), english("StatusLoaded"));
    EXPECT_EQ(text(C::details_title_label), "Blue Train");
    EXPECT_TRUE(ui.items_of(C::related_list).empty());
    EXPECT_EQ(text(C::related_label), "Master versions");
}

TEST_F(DetailsTest, PastedLinksOpenTheirEntity) {
    // Surrounding spaces are trimmed and the "de" language segment is dropped to reach
    // /releases/11. The field is then rewritten with the release's own uri.
    ui.user_type(C::link_input, "  https://www.discogs.com/de/release/11-Blue-Train  ");
    ui.click(C::open_link_button);
    EXPECT_EQ(service.last_request().path, "/releases/11");
    EXPECT_EQ(ui.current_page(), 1u);
    EXPECT_EQ(text(C::details_kind_label), "Release");
    EXPECT_EQ(text(C::link_input), "https://www.discogs.com/release/11-Blue-Train") << "the canonical link";

    // A profile without a web link leaves the pasted text.
    service.answer("GET", "/users/someone", json_answer(R"json({"username": "someone"})json"));
    ui.set_current_page(0);
    ui.user_type(C::link_input, "https://www.discogs.com/user/someone");
    // The named action runs the same path as the Open link button.
    act("open-link");
    EXPECT_EQ(text(C::details_kind_label), "User profile");
    EXPECT_EQ(text(C::link_input), "https://www.discogs.com/user/someone");
}

TEST_F(DetailsTest, LinksThatDoNotResolveAreReportedWithoutARequest) {
    const auto requests = service.request_count();
    struct Case {
        std::string link;
        std::string status;
    };
    // Each link is rejected before any request, in order: blank text, no scheme, a foreign host,
    // then a Discogs path that maps to no entity.
    for (const Case& c :
         {Case{"   ", "Error: Missing URL."}, Case{"www.discogs.com/release/1", "Error: Invalid URL."},
          Case{"https://example.com/release/1", "Error: This is not a Discogs URL."},
          Case{"https://www.discogs.com/search?q=x", "Error: Unsupported Discogs link format."}}) {
        ui.user_type(C::link_input, c.link);
        ui.click(C::open_link_button);
        EXPECT_EQ(status(), c.status) << c.link;
    }
    EXPECT_EQ(service.request_count(), requests);
    // A rejected link never leaves the Search page.
    EXPECT_EQ(ui.current_page(), 0u);
}

TEST_F(DetailsTest, RefreshStatsNeedsAShownRelease) {
    // Nothing is open yet, so the refresh is refused with a message.
    ui.click(C::refresh_stats_button);
    EXPECT_EQ(status(), english("NoReleaseSelectedMessage"));

    // An artist is shown: a release selected in its related list does not count.
    service.answer(
        "GET", "/artists/3/releases",
        json_answer(R"json({"releases": [{"id": 11, "type": "release", "title": "Blue Train"}]})json"));
    ui.user_select(C::results_list, 1);
    ui.click(C::search_open_details_button);
    // The artist's single related release is selected, yet the refresh below must still refuse and
    // send no request.
    ASSERT_EQ(ui.selection_of(C::related_list), 0u);
    const auto requests = service.request_count();
    act("refresh-release-stats");
    EXPECT_EQ(status(), english("NoReleaseSelectedMessage"));
    EXPECT_EQ(service.request_count(), requests);
}

TEST_F(DetailsTest, RefreshStatsRewritesTheStatsSection) {
    ui.user_type(C::link_input, "https://www.discogs.com/release/11");
    ui.click(C::open_link_button);
    const std::string raw = text(C::raw_json_box);
    EXPECT_NE(text(C::details_text_box).find("Have: 10\r\nWant: 20"), std::string::npos);

    // Have comes from community.in_collection (7), not num_have (0). Want comes from num_want (4),
    // not in_wantlist (9). The expected line is therefore "Have: 7, Want: 4".
    service.answer("GET", "/releases/11/stats", json_answer(R"json({"num_have": 0, "num_want": 4,
        "community": {"in_collection": 7, "in_wantlist": 9}})json"));
    ui.click(C::refresh_stats_button);
    EXPECT_EQ(status(), english("StatusLoaded"));
    EXPECT_NE(text(C::details_text_box).find(english("DetailsStatsLabel") + ":\r\nHave: 7\r\nWant: 4"),
              std::string::npos);
    // Only the stats section of the details text changes. The raw JSON still shows the release as
    // first loaded.
    EXPECT_EQ(text(C::raw_json_box), raw);

    // A failed refresh reports the path and leaves the details text exactly as it was.
    service.answer("GET", "/releases/11/stats", json_answer("{}", 404));
    const std::string shown = text(C::details_text_box);
    ui.click(C::refresh_stats_button);
    EXPECT_EQ(status(), "Error: Discogs request failed: releases/11/stats");
    EXPECT_EQ(text(C::details_text_box), shown);
}

TEST_F(DetailsTest, CopyAndBrowserOnTheDetailsPage) {
    ui.click(C::search_open_details_button);
    // The first version has no web link of its own: the master's link is used.
    ui.click(C::details_copy_link_button);
    EXPECT_EQ(ui.clipboard().back(), "https://www.discogs.com/master/5-Blue-Train");
    ui.user_select(C::related_list, 1);
    ui.context_menu(C::related_list);
    ui.choose(C::related_copy_link_item);
    // The second version has its own uri, so that link is copied instead of the master's.
    EXPECT_EQ(ui.clipboard().back(), "https://www.discogs.com/release/12");
    ui.context_menu(C::related_list);
    ui.choose(C::related_open_in_browser_item);
    EXPECT_EQ(platform.opened_urls.back(), "https://www.discogs.com/release/12");
    // The action opens the browser a second time, two URLs in all.
    act("open-in-browser");
    EXPECT_EQ(platform.opened_urls.size(), 2u);
}

TEST_F(DetailsTest, RelatedMenuFollowsTheSelectedItem) {
    ui.click(C::search_open_details_button);
    ui.context_menu(C::related_list);
    EXPECT_EQ(ui.shown_menus().back().menu, C::related_menu);
    // With a version selected, every item of the related menu is enabled.
    for (C item :
         {C::related_open_details_item, C::related_add_to_collection_item, C::related_add_to_wantlist_item,
          C::related_copy_link_item, C::related_open_in_browser_item}) {
        EXPECT_TRUE(ui.enabled_of(item)) << control_name(item);
    }
    // Clearing the selection disables the items that need a selected item. Copy link stays enabled
    // because it falls back to the master.
    ui.user_select(C::related_list, std::nullopt);
    ui.context_menu(C::related_list);
    EXPECT_FALSE(ui.enabled_of(C::related_open_details_item));
    EXPECT_FALSE(ui.enabled_of(C::related_add_to_collection_item));
    EXPECT_TRUE(ui.enabled_of(C::related_copy_link_item)) << "the master's own link";
}

TEST_F(DetailsTest, OpenSelectionFollowsThePageShown) {
    // On the Search page this opens the selected hit. The next call runs on the details page and
    // opens the selected version instead.
    act("open-selection");
    EXPECT_EQ(text(C::details_kind_label), "Master release");
    act("open-selection");
    EXPECT_EQ(text(C::details_kind_label), "Release") << "opens the selected version";
    ui.user_select(C::related_list, std::nullopt);
    act("open-selection");
    EXPECT_EQ(status(), english("NoOpenableSelectionMessage"));
    // Page 4 has no selection that can be opened, so the same message is shown.
    ui.set_current_page(4);
    act("open-selection");
    EXPECT_EQ(status(), english("NoOpenableSelectionMessage"));
}

// Read in German: the lists, the kind line, the related list's title and every label of the details are
// German, while what is opened still follows the service's own type.
TEST_F(DetailsTest, AnEntityReadInGermanHasNoEnglishWords) {
    // write() yields a handle only when the state can be written. The language is set through it
    // and apply_texts then rewords the controls.
    if (auto state = app->state.write()) {
        state->localizer.set_language("de");
    }
    apply_texts(*app);
    const Localizer german(std::string_view("de"));
    // The hits already listed are reworded, the place in the list kept.
    EXPECT_EQ(ui.items_of(C::results_list).at(1), "Künstler. Trane");
    EXPECT_EQ(ui.selection_of(C::results_list), 0u);

    ui.double_click(C::results_list);
    // The German kind text still leads to the master and its versions request.
    EXPECT_EQ(service.requests().back().path, "/masters/5/versions");
    EXPECT_EQ(text(C::details_kind_label), "Master-Release");
    EXPECT_EQ(text(C::related_label), "Versionen des Masters");
    EXPECT_EQ(ui.items_of(C::related_list).at(0),
              "Release. Blue Train. Label: Blue Note\r\nLand: US\r\nFormat: LP, Album");
    // The whole details text is German, with the sections Summary, Statistics and Contributors
    // separated by blank lines.
    EXPECT_EQ(text(C::details_text_box),
              "Zusammenfassung:\r\nMaster-ID: 5\r\nJahr: 1957\r\n\r\nStatistik:\r\n"
              "URL der Versionen: https://api.discogs.com/masters/5/versions\r\n\r\n"
              "Mitwirkende:\r\nJohn Coltrane");
    // The accessible name joins the kind and the title.
    EXPECT_EQ(ui.accessible_name_of(C::details_text_box), "Master-Release: Blue Train");
    EXPECT_EQ(status(), german.text("StatusLoaded"));

    // A failure is worded in German too, with the path kept.
    ui.user_select(C::related_list, 1);
    ui.context_menu(C::related_list);
    ui.choose(C::related_open_details_item);
    EXPECT_EQ(status(), "Fehler: Discogs-Anfrage fehlgeschlagen: releases/12");
}

TEST_F(DetailsTest, ChangingTheLanguageRewritesHeadingsButNotTheEntity) {
    ui.click(C::search_open_details_button);
    {
        auto state = app->state.write();
        // ASSERT stops the test if another holder keeps the state from being written.
        ASSERT_TRUE(state) << "the state is held elsewhere";
        state->localizer.set_language("pl");
    }
    apply_texts(*app);
    const Localizer polish(std::string_view("pl"));
    // Headings follow the new language, but the entity's own text stays as built when it opened,
    // so "Master ID: 5" and the kind line remain English.
    EXPECT_EQ(text(C::related_label), polish.text("DetailsRelatedLabel"));
    EXPECT_NE(text(C::details_text_box).find(polish.text("DetailsSummaryLabel") + ":\r\nMaster ID: 5"),
              std::string::npos);
    EXPECT_EQ(text(C::details_kind_label), "Master release");
    EXPECT_EQ(text(C::details_title_label), "Blue Train");
}

}  // namespace
}  // namespace cw::test
