/*
 * Tests that search hits, related lines and details end with a sentence saying what the signed-in
 * user owns, read from a stored copy of that user's collection and wantlist. keep_copy writes the
 * copy through CatalogueStore before the window opens. search runs a query, and expected_lines
 * joins each plain line with the sentence owned_sentences builds for the same hit. kHits,
 * kPlainLines and owned_sentences are parallel: index i in each describes the same hit, so
 * reordering one breaks every comparison. The tests cover a language change, sign-out, another
 * user's copy, a master and its version, and a Load all.
 */
#include <gtest/gtest.h>

#include "core/catalogue/catalogue_store.hpp"
#include "pages_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;
using catalogue::CatalogueItem;
using catalogue::ListKey;
using catalogue::ListKind;

// Release 11 twice in the collection, 12 wanted, 13 in both, 14 (a version of master 5) in the collection.
const std::vector<CatalogueItem> kCollection = {
    {.release_id = 11, .instance_id = 1, .folder_id = 1, .folder_name = "Jazz"},
    {.release_id = 11, .instance_id = 2, .folder_id = 2, .folder_name = "Uncategorized"},
    {.release_id = 13, .instance_id = 3, .folder_id = 1, .folder_name = "Jazz"},
    {.release_id = 14, .master_id = 5, .instance_id = 4, .folder_id = 1, .folder_name = "Jazz"},
};
// Release 13 is in both lists, so its line must carry the collection sentence and the wanted
// sentence together.
const std::vector<CatalogueItem> kWantlist = {{.release_id = 12}, {.release_id = 13}};

// The artist hit reuses id 11, and its expected line has no sentence, so ownership is matched on
// both type and id. Master 6 and release 15 match nothing in the copy and stay plain.
const std::string kHits = hit(11, "release", "Two copies") + ", " + hit(12, "release", "Wanted") + ", " +
                          hit(13, "release", "Both") + ", " + hit(5, "master", "Blue Train") + ", " +
                          hit(6, "master", "Other master") + ", " + hit(15, "release", "Not owned") + ", " +
                          hit(11, "artist", "Same id, not a release");

// The search lines of kHits without what the user owns.
const std::vector<std::string> kPlainLines = {
    "Release. Two copies",
    "Release. Wanted",
    "Release. Both",
    "Master. Blue Train",
    "Master. Other master",
    "Release. Not owned",
    "Artist. Same id, not a release",
};

// The sentence each line of kHits ends with, in `language`.
std::vector<std::string> owned_sentences(std::string_view language) {
    // Builds the sentence for each hit from the localizer's own keys, so the expectations follow
    // whatever wording each language file holds. Release 11 sits in folders Jazz and
    // Uncategorized, so its sentence uses count 2 and the names joined by a comma. Master 5 gets
    // the version sentence because release 14 carries master_id 5. The last three entries are
    // empty because those hits own nothing.
    const Localizer words(language);
    const std::string wanted = words.text("OwnedInWantlist");
    return {
        words.format_count("OwnedInFoldersTemplate", 2, {"2", "Jazz, Uncategorized"}),
        wanted,
        words.format_count("OwnedInCollectionTemplate", 1, {"1", "Jazz"}) + " " + wanted,
        words.text("OwnedVersionOfMaster"),
        "",
        "",
        "",
    };
}

class OwnedLinesTest : public SignedInTest {
  protected:
    // The copy of `user`'s lists as a Load all of an earlier run left it.
    void keep_copy(const std::string& user) {
        // The store is opened on the same catalogue file the app reads, so the lists are already
        // on disk when the window opens.
        catalogue::CatalogueStore store(catalogue::catalogue_file(platform.local_data_folder()));
        // ASSERT_TRUE in a void helper only leaves keep_copy, so a failed write still lets the
        // calling test go on and fail on its own checks.
        ASSERT_TRUE(store.replace_list(ListKey{.user = user, .kind = ListKind::Collection}, kCollection, 1));
        ASSERT_TRUE(store.replace_list(ListKey{.user = user, .kind = ListKind::Wantlist}, kWantlist, 1));
    }

    // The query text does not matter: the service answers every /database/search request with
    // kHits.
    void search() {
        ui.set_current_page(0);
        ui.user_type(C::search_query_input, "blue");
        ui.click(C::search_button);
    }

    // An empty sentence leaves the plain line unchanged; otherwise ". " joins the two parts, for
    // example "Release. Wanted" followed by the wanted sentence.
    static std::vector<std::string> expected_lines(std::string_view language,
                                                   const std::vector<std::string>& plain = kPlainLines) {
        const std::vector<std::string> sentences = owned_sentences(language);
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            lines.push_back(sentences[i].empty() ? plain[i] : plain[i] + ". " + sentences[i]);
        }
        return lines;
    }
};

// Owned sentences come from the stored copy, follow a language change while keeping the selection,
// and vanish once the token is cleared.
TEST_F(OwnedLinesTest, HitsEndWithWhatTheSignedInUserOwnsInEveryLanguageUntilSignOut) {
    service.answer("GET", "/database/search", json_answer(search_answer(kHits)));
    keep_copy("me");
    open_signed_in();
    // The request count is taken after startup, so the check below sees only requests made by the
    // search.
    const std::size_t requests = service.requests().size();
    search();

    // Exactly one new request, the search itself, shows that no collection or wantlist request was
    // needed to word the hits.
    EXPECT_EQ(service.requests().size(), requests + 1) << "the copy answers, not the service";
    EXPECT_EQ(ui.items_of(C::results_list), expected_lines("en"));

    // A selected line in the middle checks that rewording the list does not move the selection.
    ui.user_select(C::results_list, 2);
    if (auto state = app->state.write()) {
        state->localizer.set_language("de");
    }
    // Only the artist type is reworded in German; "Release." and "Master." are expected unchanged.
    apply_texts(*app);
    const std::vector<std::string> german_plain = {
        "Release. Two copies",
        "Release. Wanted",
        "Release. Both",
        "Master. Blue Train",
        "Master. Other master",
        "Release. Not owned",
        words_of("de", "TypeArtist") + ". Same id, not a release",
    };
    EXPECT_EQ(ui.items_of(C::results_list), expected_lines("de", german_plain));
    EXPECT_EQ(ui.selection_of(C::results_list), 2u);

    // Clearing the token signs the user out, so the sentences go but the German plain lines and
    // the selection stay.
    ui.click(C::clear_token_button);
    EXPECT_EQ(ui.items_of(C::results_list), german_plain) << "only for the signed-in user";
    EXPECT_EQ(ui.selection_of(C::results_list), 2u);
}

// The copy belongs to "me" while the identity answer signs in "you", so no hit may show that
// copy's ownership.
TEST_F(OwnedLinesTest, NothingIsSaidForAnotherUsersCopyOrWithoutASignIn) {
    service.answer("GET", "/database/search", json_answer(search_answer(kHits)));
    keep_copy("me");
    write_settings_with_token("tok");
    service.answer("GET", "/oauth/identity", json_answer(R"({"id": 2, "username": "you"})"));
    open_window();
    ASSERT_EQ(text(C::signed_in_label), ui_format(*app, "SignedInAsTemplate", {"you"}));
    search();
    EXPECT_EQ(ui.items_of(C::results_list), kPlainLines);

    // After sign-out a new search must still come back plain, with all seven hits loaded.
    ui.click(C::clear_token_button);
    search();
    EXPECT_EQ(status(), "Loaded 7 results.");
    EXPECT_EQ(ui.items_of(C::results_list), kPlainLines);
}

// Opens master 5, whose versions include owned release 11 and unowned 15, and then release 11,
// checking the details text and the related lines at each step.
TEST_F(OwnedLinesTest, RelatedLinesAndDetailsOfAMasterAndItsVersionSayItToo) {
    service.answer("GET", "/database/search", json_answer(search_answer(kHits)));
    service.answer(
        "GET", "/masters/5",
        json_answer(R"({"id": 5, "title": "Blue Train", "versions_url": "https://x/masters/5/versions"})"));
    service.answer(
        "GET", "/masters/5/versions",
        json_answer(R"({"versions": [{"id": 11, "title": "Blue Train"}, {"id": 15, "title": "Other"}]})"));
    service.answer("GET", "/releases/11", json_answer(R"({"id": 11, "title": "Blue Train"})"));
    keep_copy("me");
    open_signed_in();
    search();
    // Row 3 is the Blue Train master hit, which is owned through its version release 14.
    ui.user_select(C::results_list, 3);
    ui.double_click(C::results_list);

    const std::vector<std::string> sentences = owned_sentences("en");
    // The ownership sentence follows a blank line at the end of the details text.
    EXPECT_TRUE(text(C::details_text_box).ends_with("\r\n\r\n" + sentences[3])) << text(C::details_text_box);
    EXPECT_EQ(ui.items_of(C::related_list),
              (std::vector<std::string>{"Release. Blue Train. " + sentences[0], "Release. Other"}));

    // The related list's selected line is release 11, the only release with a canned answer.
    ui.double_click(C::related_list);
    ASSERT_EQ(text(C::details_kind_label), "Release");
    EXPECT_TRUE(text(C::details_text_box).ends_with("\r\n\r\n" + sentences[0])) << text(C::details_text_box);

    if (auto state = app->state.write()) {
        state->localizer.set_language("pl");
    }
    apply_texts(*app);
    // After the switch to Polish, the details text must end with the Polish wording of the
    // two-folder sentence.
    EXPECT_TRUE(text(C::details_text_box).ends_with(owned_sentences("pl")[0])) << text(C::details_text_box);
}

// No copy is stored at start, so hits are plain until a Load all fetches a collection with release
// 15 in folder 1, named "Jazz" by the folders answer.
TEST_F(OwnedLinesTest, ALoadAllRewordsTheHitsShown) {
    service.answer("GET", "/database/search", json_answer(search_answer(kHits)));
    service.answer("GET", "/users/me/collection/folders",
                   json_answer(R"({"folders": [{"id": 0, "count": 1, "name": "All"},
                                               {"id": 1, "count": 1, "name": "Jazz"}]})"));
    service.answer("GET", "/users/me/collection/fields", json_answer(R"({"fields": []})"));
    service.answer("GET", "/users/me/collection/value", json_answer(R"({"median": "$2.00"})"));
    service.answer(
        "GET", "/users/me/collection/folders/0/releases",
        json_answer(R"({"pagination": {"page": 1, "pages": 1, "per_page": 100, "items": 1, "urls": {}},
                       "releases": [{"id": 15, "instance_id": 9, "folder_id": 1,
                                     "basic_information": {"id": 15, "title": "Not owned"}}]})"));
    open_signed_in();
    search();
    ASSERT_EQ(ui.items_of(C::results_list), kPlainLines);

    ui.set_current_page(2);
    ui.user_type(C::collection_user_input, "me");
    ui.click(C::refresh_collection_button);
    ui.context_menu(C::collection_items_list);
    ui.choose(C::collection_load_all_item);

    std::vector<std::string> lines = kPlainLines;
    lines[5] += ". " + Localizer("en").format_count("OwnedInCollectionTemplate", 1, {"1", "Jazz"});
    EXPECT_EQ(ui.items_of(C::results_list), lines);
}

}  // namespace
}  // namespace cw::test
