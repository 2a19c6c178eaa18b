/*
 * Tests the search client against a canned service. Each SearchTest case first registers an answer
 * for a method and path, then calls search with the client from FakeServiceTest, then inspects the
 * result and the recorded request. The cases cover the query string each database mode sends, how
 * a results array becomes SearchResult records, and how odd or missing parts become empty values
 * instead of errors. They also cover service errors passing through and the user-profile mode,
 * which fetches one user by path instead of searching. The text helpers result_facts,
 * summary_text, result_line and type_word are checked in several languages, as are the name, index
 * and display-key mappings of the modes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/client/search.hpp"
#include "support/fake_service.hpp"
#include "support/test_data.hpp"

namespace cw {
namespace {

// English labels such as "Catalog number:" and "Year:" are rendered through this localizer by the
// tests that compare text.
const Localizer english{"en"};

using test::json_answer;

class SearchTest : public test::FakeServiceTest {};

TEST_F(SearchTest, EachDatabaseModeSendsItsParametersInKeyOrder) {
    // One empty-results answer serves every mode. Each call must still succeed and give an empty
    // list.
    service.answer("GET", "/database/search", json_answer(R"({"results": []})"));
    // Parameters come out sorted by key, with per_page=50 every time, and the text is sent
    // untrimmed with its spaces as %20. All sends no type. Track moves the text to track= and adds
    // type=release. CatalogNumber and Barcode send catno= or barcode= with no type.
    const struct {
        SearchMode mode;
        const char* query;
    } cases[] = {
        {SearchMode::All, "per_page=50&q=%20a%20b"},
        {SearchMode::Release, "per_page=50&q=%20a%20b&type=release"},
        {SearchMode::Master, "per_page=50&q=%20a%20b&type=master"},
        {SearchMode::Artist, "per_page=50&q=%20a%20b&type=artist"},
        {SearchMode::Label, "per_page=50&q=%20a%20b&type=label"},
        {SearchMode::Track, "per_page=50&track=%20a%20b&type=release"},
        {SearchMode::CatalogNumber, "catno=%20a%20b&per_page=50"},
        {SearchMode::Barcode, "barcode=%20a%20b&per_page=50"},
    };
    for (const auto& c : cases) {
        // The token "tok" becomes the Authorization header checked below. On failure the result
        // carries an error whose full_text is printed.
        auto results = search(client, " a b", c.mode, "tok");
        ASSERT_TRUE(results) << results.error().full_text();
        EXPECT_TRUE(results->empty());
        auto request = service.last_request();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/database/search");
        EXPECT_EQ(request.query, c.query) << search_mode_name(c.mode);
        EXPECT_EQ(request.header("Authorization"), "Discogs token=tok");
    }
}

TEST_F(SearchTest, HitsBecomeResultsInTheServiceOrder) {
    // The answer file holds four hits, and the results keep the service's order: release, master,
    // artist, label.
    service.answer("GET", "/database/search", json_answer(test::read_test_data("search_answer.json")));
    auto results = search(client, "static rooms", SearchMode::All, std::nullopt);
    ASSERT_TRUE(results) << results.error().full_text();
    ASSERT_EQ(results->size(), 4u);

    const SearchResult& release = (*results)[0];
    EXPECT_EQ(release.type_label, "Release");
    EXPECT_EQ(release.id, 1001);
    EXPECT_EQ(release.title, "Night Shift - Static Rooms");
    // summary_text joins localized facts with CRLF. The label and format arrays are joined with ",
    // ".
    EXPECT_EQ(
        summary_text(release, english),
        "Label: Kreis Records, Nachtmusik\r\nCatalog number: KR 007\r\nCountry: Germany\r\nYear: 1998\r\n"
        "Format: Vinyl, 12\", 33 ⅓ RPM");
    EXPECT_EQ(release.uri, "/Night-Shift-Static-Rooms/release/1001");
    EXPECT_EQ(release.resource_url, "https://api.discogs.com/releases/1001");

    EXPECT_EQ((*results)[1].type_label, "Master");
    EXPECT_EQ((*results)[1].id, 2002);  // given as a string of digits
    // The master hit lacks label and country, so those facts are left out rather than shown empty.
    EXPECT_EQ(summary_text((*results)[1], english), "Catalog number: KR 007\r\nYear: 1998\r\nFormat: Vinyl");
    // result_line joins the type word and the title with ". ". The summary part is dropped when
    // blank.
    EXPECT_EQ(result_line((*results)[2], english), "Artist. Night Shift");
    // A non-integer id is not truncated to 1; it falls back to 0.
    EXPECT_EQ((*results)[3].id, 0);  // fractional
    EXPECT_EQ(result_line((*results)[3], english), "Label. Kreis Records");
}

TEST_F(SearchTest, AnswersWithoutAResultsArrayGiveNoResults) {
    // None of these bodies holds a results array: an empty object, an object in place of the
    // array, null, a top-level array and a bare number. Each gives success with no results.
    for (const char* body :
         {R"({})", R"({"results": {"0": {"title": "x"}}})", R"({"results": null})", "[]", "7"}) {
        service.answer("GET", "/database/search", json_answer(body));
        auto results = search(client, "x", SearchMode::Release, std::nullopt);
        ASSERT_TRUE(results) << body;
        EXPECT_TRUE(results->empty()) << body;
    }
}

TEST_F(SearchTest, ServiceErrorsPassThroughUnchanged) {
    // A 401 answer becomes an error whose message names the request path without its leading
    // slash. The service's own message text is not part of it.
    service.answer("GET", "/database/search", json_answer(R"({"message": "Unauthorized."})", 401));
    auto results = search(client, "x", SearchMode::All, std::nullopt);
    ASSERT_FALSE(results);
    EXPECT_EQ(results.error().message(), "Discogs request failed: database/search");
}

TEST_F(SearchTest, UserProfileModeLooksUpTheTrimmedNameAsOneResult) {
    // The name is trimmed, then its space and slash are percent-encoded, so the slash stays inside
    // one path segment.
    service.answer("GET", "/users/dj%20shadow%2Fx", json_answer(R"({
        "username": "DJ Shadow/X", "name": "Jo Example", "uri": "https://www.discogs.com/user/DJ%20Shadow%2FX",
        "resource_url": "https://api.discogs.com/users/DJ%20Shadow%2FX", "id": 77, "num_collection": 3})"));
    auto results = search(client, "  dj shadow/x \t", SearchMode::UserProfile, "tok");
    ASSERT_TRUE(results) << results.error().full_text();
    ASSERT_EQ(results->size(), 1u);
    // A user becomes one result: type "User", the username as title, and one fact with an empty
    // key holding the real name. The uri comes from the answer, while resource_url stays empty and
    // id stays 0 although the answer gives 77.
    EXPECT_EQ((*results)[0], (SearchResult{"User",
                                           "DJ Shadow/X",
                                           {{"", "Jo Example"}},
                                           "https://www.discogs.com/user/DJ%20Shadow%2FX",
                                           "",
                                           0}));
    // A fact with an empty key prints as its bare value, with no label.
    EXPECT_EQ(result_line((*results)[0], english), "User. DJ Shadow/X. Jo Example");
    EXPECT_EQ(service.last_request().target, "/users/dj%20shadow%2Fx");

    // With no answer registered for this path, the call ends in an error naming users/nobody.
    auto unknown = search(client, "nobody", SearchMode::UserProfile, "tok");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "Discogs request failed: users/nobody");
}

// Type names are matched in any case and given a fixed spelling. Label and format arrays drop
// entries that repeat an earlier one apart from case. A string id "-5" becomes -5. A non-string
// title becomes compact JSON text. Blank or null facts and non-array labels and formats are
// dropped. A hit that is not an object gives a default SearchResult.
TEST(SearchResultFromHit, NeverFailsOnTheShapeOfAHit) {
    const struct {
        const char* hit;
        SearchResult expected;
    } cases[] = {
        {R"({"type": "RELEASE", "title": "T", "artist": "A", "label": ["L", "l", "M"], "catno": "C",
             "country": "UK", "year": 2001, "format": ["CD", "cd", "Album"], "id": "-5"})",
         {"Release",
          "T",
          {{"InfoArtist", "A"},
           {"InfoLabel", "L, M"},
           {"InfoCatalogNumber", "C"},
           {"InfoCountry", "UK"},
           {"InfoYear", "2001"},
           {"InfoFormat", "CD, Album"}},
          "",
          "",
          -5}},
        {R"({"title": "No type", "label": "not an array", "format": {"a": 1}, "id": 1.5})",
         {"", "No type", {}, "", "", 0}},
        {R"({"type": "mASTER", "title": ["x", 1], "year": null, "country": "  "})",
         {"Master", "[\"x\",1]", {}, "", "", 0}},
        {R"("just a string")", {}},
        {R"([1, 2])", {}},
        {R"(null)", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search_result_from_hit(Json::parse(c.hit)), c.expected) << c.hit;

    // Each array element gives one result, even a non-object, which becomes an empty record. So
    // positions match the service's: the titled hit stays at index 1.
    auto mixed = search_results_from_answer(Json::parse(R"({"results": [3, {"title": "x"}, null]})"));
    ASSERT_EQ(mixed.size(), 3u);
    EXPECT_EQ(mixed[1].title, "x");
}

// A fact whose value is only white space, CRLF included, is dropped. Facts with an empty key and
// real text stay, in order.
TEST(ResultFacts, BlankValuesAreLeftOut) {
    EXPECT_EQ(result_facts({{"InfoYear", " "}, {"InfoCountry", "UK"}, {"", "\r\n"}, {"", "x"}}),
              (std::vector<ResultFact>{{"InfoCountry", "UK"}, {"", "x"}}));
}

// The ". " after the type is always written, even when type and title are empty. A non-blank
// summary adds another ". " and the summary.
TEST(ResultLine, LeavesTheSummaryOutOnlyWhenBlank) {
    const struct {
        SearchResult result;
        const char* line;
    } cases[] = {
        {{"Release", "A - T", {{"InfoCountry", "UK"}, {"InfoYear", "1999"}}, "", "", 1},
         "Release. A - T. Country: UK\r\nYear: 1999"},
        {{"Artist", "Night Shift", {}, "", "", 3}, "Artist. Night Shift"},
        {{"", "", {}, "", "", 0}, ". "},
        {{"", "", {{"InfoYear", "1"}}, "", "", 0}, ". . Year: 1"},
        {{"User", "u", {{"", "Real Name"}}, "", "", 0}, "User. u. Real Name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(result_line(c.result, english), c.line);
}

// Known types are translated whatever their case, so "master" gets the Spanish word. A type the
// localizer does not know passes through unchanged. Fact labels are translated as well.
TEST(ResultLine, TheTypeWordIsTheLanguagesTheTypeStaysTheServices) {
    const SearchResult release{"Release", "A - T", {}, "", "", 1};
    const SearchResult master{"master", "M", {}, "", "", 2};
    const SearchResult other{"Thing", "X", {}, "", "", 3};
    const SearchResult hit{"Release", "A - T", {{"InfoCountry", "UK"}, {"InfoYear", "1999"}}, "", "", 1};
    EXPECT_EQ(result_line(hit, Localizer("de")), "Release. A - T. Land: UK\r\nJahr: 1999");
    EXPECT_EQ(summary_text(hit, Localizer("es")), "País: UK\r\nAño: 1999");
    EXPECT_EQ(result_line(release, Localizer("fr")), "Référence. A - T");
    EXPECT_EQ(result_line(release, Localizer("it")), "Pubblicazione. A - T");
    EXPECT_EQ(result_line(master, Localizer("es")), "Edición maestra. M");
    EXPECT_EQ(type_word("user", Localizer("de")), "Benutzer");
    EXPECT_EQ(type_word("Label", Localizer("pl")), "Wytwórnia");
    // A type the program does not know is shown as the service gave it.
    EXPECT_EQ(result_line(other, Localizer("de")), "Thing. X");
    // The record keeps the service's type.
    EXPECT_EQ(release.type_label, "Release");
}

// kSearchModes lists the modes in enum order 0 to 8. Each name round-trips through
// search_mode_from_name, and each index through search_mode_from_index.
TEST(SearchModes, NamesKeysAndPositions) {
    const char* names[] = {"All",   "Release",       "Master",  "Artist",     "Label",
                           "Track", "CatalogNumber", "Barcode", "UserProfile"};
    for (size_t i = 0; i < kSearchModes.size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(kSearchModes[i]), i);
        EXPECT_EQ(search_mode_name(kSearchModes[i]), names[i]);
        EXPECT_EQ(search_mode_from_name(names[i]), kSearchModes[i]);
        EXPECT_EQ(search_mode_from_index(static_cast<int>(i)), kSearchModes[i]);
    }
    // Display keys are not always the mode name with a prefix: Label uses "SearchModeLabelType".
    EXPECT_EQ(search_mode_display_key(SearchMode::Label), "SearchModeLabelType");
    EXPECT_EQ(search_mode_display_key(SearchMode::CatalogNumber), "SearchModeCatalogNumber");
    // Names are matched case-sensitively. An index outside 0 to 8 falls back to All.
    EXPECT_FALSE(search_mode_from_name("release"));
    EXPECT_EQ(search_mode_from_index(-1), SearchMode::All);
    EXPECT_EQ(search_mode_from_index(9), SearchMode::All);
}

}  // namespace
}  // namespace cw
