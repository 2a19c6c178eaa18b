/*
 * Tests the entity lookups built on DiscogsClient: the five fetch_* kinds, release stats, opening
 * a search result or a link target, related lists and the user-profile search. The EntityLookups
 * fixture adds a padded token and expect_single_get. Tests register canned answers, or one answer
 * for every request, and call a lookup. They then check both the single request sent and the
 * fields the lookup sets around the renderer's output: kind label, web address, related path and
 * title, and release id. clear_requests() between table cases keeps request_count() scoped to one
 * case.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/client/entities.hpp"
#include "core/client/related.hpp"
#include "support/fake_service.hpp"
#include "support/test_data.hpp"

namespace cw {
namespace {

// This shared English localizer fixes the label texts that summary_text, result_line and the stats
// line are compared against.
const Localizer english{"en"};

using test::json_answer;

class EntityLookups : public test::FakeServiceTest {
  protected:
    // The surrounding spaces are trimmed by the client, so expect_single_get compares the header
    // with "Discogs token=secret-token".
    const AccessToken token = std::string(" secret-token ");

    // The one request the call made: a GET of `path` without a query, with the token.
    void expect_single_get(const std::string& path) {
        // An ASSERT inside a void helper only returns from the helper; the calling test goes on
        // with its remaining checks.
        ASSERT_EQ(service.request_count(), 1u);
        const auto request = service.last_request();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, path);
        EXPECT_EQ(request.query, "");
        EXPECT_EQ(request.header("Authorization"), "Discogs token=secret-token");
    }
};

// For each kind, the lookup's own fields are compared: kind label, web address, related path and
// title, and a release id that only releases carry. raw_json must equal the raw_json of the parsed
// fixture body.
TEST_F(EntityLookups, EachKindReachesItsPathAndFillsItsRecord) {
    const struct {
        const char* fixture;
        const char* path;
        // A std::function of one signature lets each lambda bind its fixed id and the shared
        // English localizer.
        std::function<Result<EntityDetails>(const DiscogsClient&, const AccessToken&)> fetch;
        const char* title;
        const char* kind_label;
        const char* web_url;
        const char* related_path;
        const char* related_title;
        std::optional<std::int64_t> release_id;
    } cases[] = {
        {"details/release.json", "/releases/4021",
         [](const DiscogsClient& c, const AccessToken& t) { return fetch_release(c, 4021, t, english); },
         "Harbour Lights", "Release", "https://www.discogs.com/release/4021-Mira-Kestrel-Harbour-Lights", "",
         "", 4021},
        {"details/master.json", "/masters/880",
         [](const DiscogsClient& c, const AccessToken& t) { return fetch_master(c, 880, t, english); },
         "Harbour Lights", "Master release", "https://www.discogs.com/master/880-Mira-Kestrel-Harbour-Lights",
         "masters/880/versions", "Master versions", std::nullopt},
        // An artist's or label's own "uri" is never used: the address is always built from the id.
        {"details/artist.json", "/artists/311",
         [](const DiscogsClient& c, const AccessToken& t) { return fetch_artist(c, 311, t, english); },
         "Mira Kestrel", "Artist", "https://www.discogs.com/artist/311", "artists/311/releases",
         "Artist catalog", std::nullopt},
        {"details/label.json", "/labels/90",
         [](const DiscogsClient& c, const AccessToken& t) { return fetch_label(c, 90, t, english); },
         "Saltmarsh Records", "Label", "https://www.discogs.com/label/90", "labels/90/releases",
         "Label catalog", std::nullopt},
        {"details/user.json", "/users/tide%20watcher%2F2",
         [](const DiscogsClient& c, const AccessToken& t) {
             // The name is percent-encoded as a single path segment, so its space and slash become
             // %20 and %2F.
             return fetch_user_profile(c, "tide watcher/2", t, english);
         },
         "tidewatcher", "User profile", "https://www.discogs.com/user/tidewatcher", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Clearing per case makes expect_single_get's count of one refer only to this iteration.
        service.clear_requests();
        const std::string body = test::read_test_data(c.fixture);
        service.answer("GET", c.path, json_answer(body));
        auto details = c.fetch(client, token);
        ASSERT_TRUE(details.ok()) << details.error().full_text();
        expect_single_get(c.path);
        EXPECT_EQ(details->title, c.title);
        EXPECT_EQ(details->kind_label, c.kind_label);
        EXPECT_EQ(details->web_url, c.web_url);
        EXPECT_EQ(details->related_path, c.related_path);
        EXPECT_EQ(details->related_title, c.related_title);
        EXPECT_EQ(details->release_id, c.release_id);
        EXPECT_EQ(details->raw_json, raw_json(Json::parse(body)));
    }
}

// For a release or master, a blank "uri", or an answer that is not an object, falls back to the
// address built from kind and id. Negative and zero ids are accepted and printed as they are.
TEST_F(EntityLookups, WebAddressFallsBackToTheBuiltAddress) {
    service.answer("GET", "/releases/-3", json_answer(R"({"title": "X", "uri": "  "})"));
    service.answer("GET", "/masters/0", json_answer(R"([1, 2])"));
    service.answer("GET", "/users/ghost", json_answer(R"({"username": "ghost"})"));

    auto release = fetch_release(client, -3, token, english);
    ASSERT_TRUE(release.ok());
    EXPECT_EQ(release->web_url, "https://www.discogs.com/release/-3");
    EXPECT_EQ(release->release_id, -3);
    // The renderer heads the summary with the id line, even when the answer holds only a title.
    EXPECT_EQ(release->summary, "Release ID: -3");

    // An answer that is not an object still gives the record, with blank texts.
    auto master = fetch_master(client, 0, token, english);
    ASSERT_TRUE(master.ok());
    EXPECT_EQ(master->web_url, "https://www.discogs.com/master/0");
    EXPECT_EQ(master->title, "");
    EXPECT_EQ(master->related_path, "masters/0/versions");

    // A user profile gets no built address.
    auto user = fetch_user_profile(client, "ghost", token, english);
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user->web_url, "");
}

// Request failures reach the caller unchanged. The send failure names the relative path without a
// leading slash, and the stats lookup requests releases/<id>/stats.
TEST_F(EntityLookups, RequestErrorsPassUpUnchanged) {
    service.answer("GET", "/releases/5", json_answer(R"({"message": "Release not found."})", 404));
    service.answer("GET", "/labels/6", json_answer(R"({"message": "You are making requests too quickly."})"));

    auto missing = fetch_release(client, 5, token, english);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "Discogs request failed: releases/5");

    auto refused = fetch_label(client, 6, token, english);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "Discogs API: You are making requests too quickly.");

    auto stats = fetch_release_stats(client, 5, token, english);
    ASSERT_FALSE(stats.ok());
    EXPECT_EQ(stats.error().message(), "Discogs request failed: releases/5/stats");
}

// The lowercased type label must equal release, master, artist, label or user exactly. A padded,
// plural, multi-word or empty label fails before any request, with the lowercased label in the
// message.
TEST_F(EntityLookups, OpenSearchResultDispatchesOnTheLowercasedType) {
    // Every request gets "{}", so only the path sent decides each case.
    service.answer_all([](const test::RecordedRequest&) { return json_answer("{}"); });
    const struct {
        const char* type_label;
        const char* title;
        const char* path;  // empty: fails without a request
        const char* message;
    } cases[] = {
        {"Release", "", "/releases/12", ""},
        {"RELEASE", "", "/releases/12", ""},
        {"mAsTeR", "", "/masters/12", ""},
        {"Artist", "", "/artists/12", ""},
        {"Label", "", "/labels/12", ""},
        {"User", "some one/x", "/users/some%20one%2Fx", ""},
        {"Master release", "", "", "Unsupported Discogs result type: master release"},
        {" Release", "", "", "Unsupported Discogs result type:  release"},
        {"Releases", "", "", "Unsupported Discogs result type: releases"},
        {"", "", "", "Unsupported Discogs result type: "},
        // The word shown for a type never decides what is opened.
        {"Référence", "", "", "Unsupported Discogs result type: référence"},
    };
    // In any language the service's own type decides.
    const Localizer french{"fr"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type_label);
        service.clear_requests();
        SearchResult result;
        result.type_label = c.type_label;
        result.title = c.title;
        result.id = 12;
        auto details = open_search_result(client, result, token, french);
        // An empty expected path marks the cases that must fail without sending anything.
        if (*c.path == '\0') {
            ASSERT_FALSE(details.ok());
            EXPECT_EQ(details.error().message(), c.message);
            EXPECT_EQ(service.request_count(), 0u);
        } else {
            ASSERT_TRUE(details.ok()) << details.error().full_text();
            expect_single_get(c.path);
        }
    }
}

// An absent id becomes 0 in the path. A user profile uses the target's name instead,
// percent-encoded byte by byte.
TEST_F(EntityLookups, OpenLinkTargetUsesZeroForAnAbsentId) {
    service.answer_all([](const test::RecordedRequest&) { return json_answer("{}"); });
    const struct {
        LinkTarget target;
        const char* path;
    } cases[] = {
        {{EntityKind::Release, 42, ""}, "/releases/42"},
        {{EntityKind::Master, 7, ""}, "/masters/7"},
        {{EntityKind::Artist, std::nullopt, ""}, "/artists/0"},
        {{EntityKind::Label, std::nullopt, ""}, "/labels/0"},
        {{EntityKind::UserProfile, std::nullopt, "caf\u00E9"}, "/users/caf%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        service.clear_requests();
        auto details = open_link_target(client, c.target, token, english);
        ASSERT_TRUE(details.ok()) << details.error().full_text();
        expect_single_get(c.path);
    }

    service.clear_requests();
    // The Unsupported kind fails with a fixed message before any request.
    auto unsupported = open_link_target(client, LinkTarget{EntityKind::Unsupported, 1, ""}, token, english);
    ASSERT_FALSE(unsupported.ok());
    EXPECT_EQ(unsupported.error().message(), "Unsupported link target.");
    EXPECT_EQ(service.request_count(), 0u);
}

// A count of zero, including a string "0", null, absent or non-integer value, falls back to the
// community count, and an absent community gives 0. Any other value, even -1, is kept. In the
// second case num_have 0 takes in_collection 7, while num_want 3 stays. Lines are joined with CR
// LF.
TEST_F(EntityLookups, ReleaseStatsFallBackToCommunityCounts) {
    const struct {
        const char* answer;
        const char* text;
    } cases[] = {
        {R"({"num_have": 12, "num_want": 30})", "Have: 12\r\nWant: 30"},
        {R"({"num_have": 0, "num_want": 3, "community": {"in_collection": 7, "in_wantlist": 9}})",
         "Have: 7\r\nWant: 3"},
        {R"({"num_have": "0", "num_want": null, "community": {"in_collection": "8", "in_wantlist": 9}})",
         "Have: 8\r\nWant: 9"},
        {R"({"is_offensive": false})", "Have: 0\r\nWant: 0"},
        {R"([])", "Have: 0\r\nWant: 0"},
        {R"({"num_have": -1, "num_want": 2.5})", "Have: -1\r\nWant: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        service.clear_requests();
        service.answer("GET", "/releases/4021/stats", json_answer(c.answer));
        auto stats = fetch_release_stats(client, 4021, token, english);
        ASSERT_TRUE(stats.ok()) << stats.error().full_text();
        EXPECT_EQ(*stats, c.text);
        expect_single_get("/releases/4021/stats");
    }
}

// One GET with per_page=50 reads only the first page. A string id is read as a number, and an item
// that is not an object still yields an empty Release entry. Each present text among label, catno,
// country and format becomes an Info-keyed detail in that order; "status" and "released" are not
// shown.
TEST_F(EntityLookups, RelatedItemsFirstPageOfTheFirstListMember) {
    service.answer("GET", "/masters/880/versions", json_answer(R"({
        "pagination": {"page": 1, "pages": 3, "per_page": 50, "items": 120},
        "versions": [
            {"id": 4021, "title": "Harbour Lights", "label": "Saltmarsh Records", "catno": "SALT 007",
             "country": "Netherlands", "released": "2003", "format": "2xLP, Album", "status": "Accepted",
             "uri": "https://www.discogs.com/release/4021", "resource_url": "https://api.discogs.com/releases/4021"},
            {"id": "4022", "title": "Harbour Lights", "label": ["A", "B"], "format": "CD"},
            "not an object"
        ]})"));
    auto versions = fetch_related_items(client, "masters/880/versions", token);
    ASSERT_TRUE(versions.ok()) << versions.error().full_text();
    ASSERT_EQ(service.request_count(), 1u);
    const auto request = service.last_request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/masters/880/versions");
    EXPECT_EQ(request.query, "per_page=50");
    ASSERT_EQ(versions->size(), 3u);
    EXPECT_EQ((*versions)[0], (SearchResult{"Release",
                                            "Harbour Lights",
                                            {{"InfoLabel", "Saltmarsh Records"},
                                             {"InfoCatalogNumber", "SALT 007"},
                                             {"InfoCountry", "Netherlands"},
                                             {"InfoFormat", "2xLP, Album"}},
                                            "https://www.discogs.com/release/4021",
                                            "https://api.discogs.com/releases/4021",
                                            4021}));
    // summary_text writes each detail as "<localized label>: <value>", joined with CR LF.
    EXPECT_EQ(summary_text((*versions)[0], english),
              "Label: Saltmarsh Records\r\nCatalog number: SALT 007\r\nCountry: Netherlands\r\nFormat: 2xLP, "
              "Album");
    // "label" is read as a plain text, so an array prints as compact JSON.
    EXPECT_EQ((*versions)[1], (SearchResult{"Release",
                                            "Harbour Lights",
                                            {{"InfoLabel", "[\"A\",\"B\"]"}, {"InfoFormat", "CD"}},
                                            "",
                                            "",
                                            4022}));
    EXPECT_EQ((*versions)[2], (SearchResult{"Release", "", {}, "", "", 0}));
    // result_line joins type, title and summary text with ". ".
    EXPECT_EQ(result_line((*versions)[1], english),
              "Release. Harbour Lights. Label: [\"A\",\"B\"]\r\nFormat: CD");
}

// "releases", then "versions", then "results" are checked, and the first member present is used.
// If that member is not an array, null included, the list is empty and later members are never
// read. Other member names and a top-level array give nothing.
TEST(RelatedItems, PickTheFirstExistingMemberEvenWhenItIsNoList) {
    const struct {
        const char* answer;
        std::vector<std::string> titles;
    } cases[] = {
        {R"({"releases": [{"title": "r"}], "versions": [{"title": "v"}]})", {"r"}},
        {R"({"versions": [{"title": "v"}], "results": [{"title": "x"}]})", {"v"}},
        {R"({"results": [{"title": "x"}, {"title": "y"}]})", {"x", "y"}},
        {R"({"releases": {"title": "r"}, "versions": [{"title": "v"}]})", {}},
        {R"({"releases": null, "versions": [{"title": "v"}]})", {}},
        {R"({"items": [{"title": "i"}]})", {}},
        {R"([{"title": "r"}])", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> titles;
        for (const auto& item : related_items_from_answer(Json::parse(c.answer)))
            titles.push_back(item.title);
        EXPECT_EQ(titles, c.titles) << c.answer;
    }
}

// A blank or missing "type" gives "Release". A string type gets one leading capital and the rest
// lowercase, so "RELEASE" becomes "Release". A non-string type prints as its JSON text.
TEST(RelatedItems, TypeDefaultsToRelease) {
    const struct {
        const char* item;
        const char* type_label;
    } cases[] = {
        {R"({"type": "master"})", "Master"},
        {R"({"type": "RELEASE"})", "Release"},
        {R"({"type": " "})", "Release"},
        {R"({})", "Release"},
        {R"({"type": 3})", "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(related_item_from_json(Json::parse(c.item)).type_label, c.type_label) << c.item;
    }
}

TEST_F(EntityLookups, BlankRelatedPathSendsNoRequest) {
    for (const char* path : {"", "  ", "\u3000"}) {
        auto items = fetch_related_items(client, path, token);
        ASSERT_TRUE(items.ok());
        EXPECT_TRUE(items->empty());
    }
    EXPECT_EQ(service.request_count(), 0u);
}

// The user-profile search trims the name, fetches /users/<name> and makes one User result. Its
// only detail has an empty key and holds the profile's subtitle. A failed lookup passes its error
// up unchanged.
TEST_F(EntityLookups, UserProfileSearchLooksUpTheTrimmedName) {
    service.answer("GET", "/users/tidewatcher", json_answer(test::read_test_data("details/user.json")));
    auto results = search(client, "  tidewatcher\t", SearchMode::UserProfile, token);
    ASSERT_TRUE(results.ok()) << results.error().full_text();
    expect_single_get("/users/tidewatcher");
    ASSERT_EQ(results->size(), 1u);
    EXPECT_EQ((*results)[0], (SearchResult{"User",
                                           "tidewatcher",
                                           {{"", "Tess Harrow"}},
                                           "https://www.discogs.com/user/tidewatcher",
                                           "",
                                           0}));

    auto unknown = search(client, "nobody", SearchMode::UserProfile, token);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message(), "Discogs request failed: users/nobody");
}

}  // namespace
}  // namespace cw
