/*
 * Checks the collection client calls against a fake service that records each request and sends
 * back canned answers. The fixture tests use the `service` and `client` from FakeServiceTest:
 * `answer_all` gives one reply for every request, `answer` serves one method and path, and
 * `last_request` and `request_count` inspect what was sent. They cover the HTTP method, target and
 * token header of each call, the percent-encoding of user names, and how answers become folders,
 * fields, values, items and identities. They also show that wrong-shaped JSON yields empty records
 * rather than errors. The plain TEST cases call the JSON readers directly, with no service.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/client/collection.hpp"
#include "support/fake_service.hpp"
#include "support/test_data.hpp"

namespace cw {
namespace {

const Localizer english{"en"};

using test::json_answer;

class CollectionTest : public test::FakeServiceTest {};

TEST_F(CollectionTest, ReadsReachTheirPathsWithTheUserNameEncoded) {
    // Every read gets "{}", so only the shape of the request is checked; an empty object still has
    // to count as a successful answer.
    service.answer_all([](const test::RecordedRequest&) { return json_answer("{}"); });
    // The space and the slash both need escaping, as %20 and %2F, so that the slash cannot split
    // the path into an extra segment.
    const std::string user = "dj shadow/x";
    const struct {
        const char* what;
        std::function<bool()> call;
        const char* target;
    } cases[] = {
        {"identity", [&] { return fetch_identity(client, "t").ok(); }, "/oauth/identity"},
        {"folders", [&] { return fetch_collection_folders(client, user, "t").ok(); },
         "/users/dj%20shadow%2Fx/collection/folders"},
        {"fields", [&] { return fetch_collection_fields(client, user, "t").ok(); },
         "/users/dj%20shadow%2Fx/collection/fields"},
        {"items", [&] { return fetch_folder_items(client, user, 7, "t").ok(); },
         "/users/dj%20shadow%2Fx/collection/folders/7/releases?per_page=100"},
        {"value", [&] { return fetch_collection_value(client, user, "t").ok(); },
         "/users/dj%20shadow%2Fx/collection/value"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.call()) << c.what;
        // The request is read right after each call, so each case checks only the request it sent.
        auto request = service.last_request();
        EXPECT_EQ(request.method, "GET") << c.what;
        EXPECT_EQ(request.target, c.target) << c.what;
        // The "t" passed to every read must come back as this exact header; identity is the one
        // read with no user segment in its path.
        EXPECT_EQ(request.header("Authorization"), "Discogs token=t") << c.what;
    }
}

TEST_F(CollectionTest, ChangesReachTheirPathsAndAcceptNoContent) {
    test::CannedAnswer no_content;
    no_content.status = 204;
    // Only the add, a POST whose path ends in /releases/55, gets a JSON body. Every other change
    // gets an empty 204, which must still count as success.
    service.answer_all([&](const test::RecordedRequest& request) {
        return request.method == "POST" && request.path.ends_with("/releases/55")
                   ? json_answer(R"({"instance_id": 9})")
                   : no_content;
    });
    const std::string user = "Night Owl";
    // Folder 1, release 55 and instance 9 are shared by the last four cases, which differ only in
    // method, suffix and query.
    const std::string instance = "/users/Night%20Owl/collection/folders/1/releases/55/instances/9";
    // Rating 0 is still sent. A nullopt folder leaves out folder_id, while folder 5 puts folder_id
    // before rating. " Mint " keeps its spaces as %20, and an all-blank value drops the query
    // entirely.
    const struct {
        const char* what;
        std::function<Result<void>()> call;
        const char* method;
        std::string target;
    } cases[] = {
        {"add", [&] { return add_to_collection(client, user, 1, 55, "t"); }, "POST",
         "/users/Night%20Owl/collection/folders/1/releases/55"},
        {"rate", [&] { return update_collection_instance(client, user, 1, 55, 9, 0, std::nullopt, "t"); },
         "POST", instance + "?rating=0"},
        {"move", [&] { return update_collection_instance(client, user, 1, 55, 9, 0, 5, "t"); }, "POST",
         instance + "?folder_id=5&rating=0"},
        {"field", [&] { return set_collection_field_value(client, user, 1, 55, 9, 3, " Mint ", "t"); },
         "POST", instance + "/fields/3?value=%20Mint%20"},
        {"blank field", [&] { return set_collection_field_value(client, user, 1, 55, 9, 3, "  ", "t"); },
         "POST", instance + "/fields/3"},
        {"remove", [&] { return remove_collection_instance(client, user, 1, 55, 9, "t"); }, "DELETE",
         instance},
    };
    for (const auto& c : cases) {
        auto result = c.call();
        // gtest streams the message only when the check fails, so error() is read only when the
        // result holds no value.
        EXPECT_TRUE(result) << c.what << ": " << result.error().full_text();
        auto request = service.last_request();
        EXPECT_EQ(request.method, c.method) << c.what;
        EXPECT_EQ(request.target, c.target) << c.what;
        // Every change puts its parameters in the target, never in the body.
        EXPECT_EQ(request.body, "") << c.what;
    }

    service.answer_all([](const test::RecordedRequest&) {
        return json_answer(R"({"message": "The requested resource was not found."})", 404);
    });
    auto missing = remove_collection_instance(client, user, 1, 55, 9, "t");
    // A 404 makes the change fail even though its body is JSON.
    ASSERT_FALSE(missing);
    // The message names the path without its leading slash, hence substr(1), and leaves out the
    // service's own message text.
    EXPECT_EQ(missing.error().message(), "Discogs request failed: " + instance.substr(1));
}

TEST_F(CollectionTest, FoldersFieldsAndValueFromTheirAnswers) {
    service.answer("GET", "/users/u/collection/folders",
                   json_answer(test::read_test_data("collection_folders.json")));
    service.answer("GET", "/users/u/collection/fields",
                   json_answer(test::read_test_data("collection_fields.json")));
    // The median is a JSON number, while the minimum and maximum are preformatted strings.
    service.answer("GET", "/users/u/collection/value",
                   json_answer(R"({"maximum": "€1,250.00", "median": 640.5, "minimum": "€310.10"})"));

    auto folders = fetch_collection_folders(client, "u", std::nullopt);
    ASSERT_TRUE(folders);
    EXPECT_EQ(*folders,
              (std::vector<CollectionFolder>{{0, "All", 3}, {1, "Uncategorized", 2}, {7, "Techno 12s", 1}}));
    // The label is the name followed by the item count in parentheses.
    EXPECT_EQ(folder_label((*folders)[2]), "Techno 12s (1)");

    auto fields = fetch_collection_fields(client, "u", std::nullopt);
    ASSERT_TRUE(fields);
    EXPECT_EQ(*fields, (std::vector<CollectionField>{
                           {1, "Media Condition", ""}, {2, "Sleeve Condition", ""}, {3, "Notes", ""}}));

    auto value = fetch_collection_value(client, "u", std::nullopt);
    ASSERT_TRUE(value);
    // The lines are always minimum, median, maximum, joined by CRLF. Only the labels change with
    // the locale, and each value is shown as the answer gave it.
    EXPECT_EQ(collection_value_text(*value, Localizer("en")),
              "Minimum: €310.10\r\nMedian: 640.5\r\nMaximum: €1,250.00");
    EXPECT_EQ(collection_value_text(*value, Localizer("it")),
              "Minimo: €310.10\r\nMediana: 640.5\r\nMassimo: €1,250.00");
}

TEST_F(CollectionTest, FolderItemsFromTheirAnswer) {
    service.answer("GET", "/users/u/collection/folders/1/releases",
                   json_answer(test::read_test_data("collection_folder_items.json")));
    auto items = fetch_folder_items(client, "u", 1, std::nullopt);
    ASSERT_TRUE(items) << items.error().full_text();
    ASSERT_EQ(items->size(), 3u);

    const CollectionItem& full = (*items)[0];
    EXPECT_EQ(full.title, "Static Rooms");
    // Several artists, and several labels, are joined with ", ".
    EXPECT_EQ(full.artists, "Night Shift, Day Crew");
    EXPECT_EQ(full.labels, "Kreis Records, Nachtmusik");
    EXPECT_EQ(full.catalog_numbers, "KR 007");
    // Each format sits on its own CRLF-separated line, with its name, quantity and descriptions
    // joined by ", ".
    EXPECT_EQ(full.formats, "Vinyl, 2, 12\", 33 ⅓ RPM\r\nFile, 1");
    EXPECT_EQ(full.resource_url, "https://api.discogs.com/releases/1001");
    EXPECT_EQ(full.release_id, 1001);
    EXPECT_EQ(full.instance_id, 678);
    EXPECT_EQ(full.folder_id, 1);
    EXPECT_EQ(full.rating, 4);
    EXPECT_EQ(full.field_values,
              (std::map<std::int64_t, std::string>{{1, "Near Mint (NM or M-)"}, {3, "bought in Berlin"}}));
    // No names in the answer: the window names them in the user's language.
    EXPECT_EQ(full.field_names, (std::map<std::int64_t, std::string>{{1, ""}, {3, ""}}));
    // The line reads artists - title, labels, catalog numbers, rating and instance, each ending in
    // a period.
    EXPECT_EQ(
        collection_item_line(full, english),
        "Night Shift, Day Crew - Static Rooms. Kreis Records, Nachtmusik. KR 007. Rating 4. Instance 678.");

    // Empty labels and catalog numbers still leave their ". " separators, so the segments show as
    // ". . ".
    EXPECT_EQ(collection_item_line((*items)[1], english),
              "Night Shift - Untitled. . . Rating 0. Instance 679.");
    EXPECT_EQ((*items)[1].formats, "CD, 1");

    // No basic_information: the instance's own members only.
    CollectionItem bare;
    // The whole record is compared, so every basic_information member must stay at its default.
    bare.instance_id = 680;
    bare.folder_id = 7;
    bare.rating = 5;
    bare.field_values = {{2, "Generic"}};
    bare.field_names = {{2, ""}};
    EXPECT_EQ((*items)[2], bare);
}

// Notes that are not objects, or whose id is missing or zero, are skipped. The id can come from
// "field_id" or from "id", even as a string, and a numeric value becomes text. A null value gives
// "". A blank field_name falls back to "name", while a non-blank one is kept untrimmed. The later
// field 3 overwrites both the value and the name of the earlier one.
TEST(CollectionItemFromJson, CustomFieldNotes) {
    auto item = collection_item_from_json(Json::parse(R"({"notes": [
        {"field_id": 3, "value": "Mint"},
        {"id": "4", "value": 12, "name": "Shelf"},
        {"field_id": 5, "field_name": "  ", "name": "Bin", "value": null},
        {"field_id": 6, "field_name": " Grade ", "value": "A"},
        {"value": "no id"},
        {"field_id": 0, "id": 0, "value": "zero"},
        "not an object",
        {"field_id": 3, "field_name": "Condition", "value": "Good"}
    ]})"));
    EXPECT_EQ(item.field_values,
              (std::map<std::int64_t, std::string>{{3, "Good"}, {4, "12"}, {5, ""}, {6, "A"}}));
    EXPECT_EQ(item.field_names, (std::map<std::int64_t, std::string>{
                                    {3, "Condition"}, {4, "Shelf"}, {5, "Bin"}, {6, " Grade "}}));

    // Notes given as an object, as a string or not at all leave both maps empty.
    for (const char* notes : {R"({"notes": {"field_id": 3}})", R"({"notes": "x"})", "{}"}) {
        auto none = collection_item_from_json(Json::parse(notes));
        EXPECT_TRUE(none.field_values.empty() && none.field_names.empty()) << notes;
    }
}

TEST_F(CollectionTest, WrongShapedAnswersGiveEmptyRecords) {
    // Folders as an object, fields as a string, null releases, a top-level array and a bare number
    // each still succeed, with empty or default results.
    for (const char* body :
         {R"({"folders": {"0": {"id": 0}}, "fields": "x", "releases": null})", "[]", "3"}) {
        service.answer_all([&](const test::RecordedRequest&) { return json_answer(body); });
        auto folders = fetch_collection_folders(client, "u", std::nullopt);
        auto fields = fetch_collection_fields(client, "u", std::nullopt);
        auto items = fetch_folder_items(client, "u", 0, std::nullopt);
        auto identity = fetch_identity(client, std::nullopt);
        auto value = fetch_collection_value(client, "u", std::nullopt);
        ASSERT_TRUE(folders && fields && items && identity && value) << body;
        EXPECT_TRUE(folders->empty() && fields->empty() && items->empty()) << body;
        EXPECT_EQ(*identity, Identity{}) << body;
        EXPECT_EQ(*value, CollectionValue{}) << body;
    }
    service.answer_all([](const test::RecordedRequest&) {
        return json_answer(R"({"folders": [null, 5, {"id": "12", "name": 3, "count": 2.5}]})");
    });
    auto odd = fetch_collection_folders(client, "u", std::nullopt);
    ASSERT_TRUE(odd);
    // A null or a number in the array is kept as a default folder, not dropped. The string "12" is
    // read as id 12 and the number 3 as the name "3", while a fractional count gives 0.
    EXPECT_EQ(*odd, (std::vector<CollectionFolder>{{0, "", 0}, {0, "", 0}, {12, "3", 0}}));
}

TEST(IdentityFromAnswer, DisplayNameJoinsUserNameAndName) {
    const struct {
        const char* answer;
        Identity identity;
    } cases[] = {
        {R"({"username": "abc", "id": 1})", {"abc", "", "abc"}},
        {R"({"username": "abc", "name": "Ann B. Cee"})", {"abc", "Ann B. Cee", "abc Ann B. Cee"}},
        {R"({"username": "abc", "name": "  "})", {"abc", "  ", "abc"}},
        {R"({"name": "Only Name"})", {"", "Only Name", "Only Name"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(identity_from_answer(Json::parse(c.answer)), c.identity) << c.answer;
}

TEST_F(CollectionTest, FolderItemsReadOnlyTheFirstHundred) {
    // The fake holds 250 releases in pages. The client asks for per_page=100 and takes only the
    // first page, so exactly one request is made and items 1 to 100 come back.
    service.answer("GET", "/users/u/collection/folders/0/releases",
                   test::paged_answer("releases", 250, [](int i) {
                       return Json{{"instance_id", i + 1}, {"basic_information", {{"id", i + 1}}}};
                   }));
    auto items = fetch_folder_items(client, "u", 0, std::nullopt);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 100u);
    EXPECT_EQ(items->front().release_id, 1);
    EXPECT_EQ(items->back().release_id, 100);
    EXPECT_EQ(service.request_count(), 1u);
}

}  // namespace
}  // namespace cw
