/*
 * Checks that entries read from the collection and wantlist answers in the test data keep the
 * fields the local copy needs and turn into the same list lines as each page's own reader. It also
 * checks how seconds_since_epoch turns the service's date texts into seconds.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/catalogue/catalogue_item.hpp"
#include "support/test_data.hpp"

namespace cw::catalogue {
namespace {

TEST(CatalogueItem, ReadsWhatTheCopyNeedsFromACollectionAnswer) {
    Json answer = Json::parse(test::read_test_data("collection_folder_items.json"));
    auto items = read_json_array(json_member(answer, "releases"), catalogue_item_from_instance);
    ASSERT_EQ(items.size(), 3u);
    const CatalogueItem& first = items[0];
    EXPECT_EQ(first.release_id, 1001);
    EXPECT_EQ(first.instance_id, 678);
    EXPECT_EQ(first.folder_id, 1);
    EXPECT_EQ(first.artist, "Night Shift, Day Crew");
    EXPECT_EQ(first.title, "Static Rooms");
    EXPECT_EQ(first.label, "Kreis Records, Nachtmusik");
    EXPECT_EQ(first.year, 1998);
    EXPECT_EQ(first.rating, 4);
    EXPECT_EQ(first.date_added, "2014-07-16T15:03:59-07:00");
    EXPECT_EQ(first.added_seconds, 1405548239);
    ASSERT_EQ(first.fields.size(), 2u);
    EXPECT_EQ(first.fields[1].value, "bought in Berlin");
    // The list lines of the collection page come out as from the page's own reader.
    EXPECT_EQ(to_collection_item(first), collection_item_from_json(answer["releases"][0]));
    // An entry without its release still reads.
    EXPECT_EQ(items[2].instance_id, 680);
    // The third collection entry carries no release: its release_id reads as 0 while its
    // instance_id is still kept.
    EXPECT_EQ(items[2].release_id, 0);

    Json wants = Json::parse(test::read_test_data("wantlist.json"));
    auto wanted = read_json_array(json_member(wants, "wants"), catalogue_item_from_want);
    ASSERT_EQ(wanted.size(), 3u);
    EXPECT_EQ(wanted[1].release_id, 5006);
    EXPECT_EQ(wanted[1].notes, "only the first press");
    EXPECT_EQ(to_wantlist_item(wanted[0]), wantlist_item_from_json(wants["wants"][0]));
}

// The zone offset is taken away, so 15:03:59-07:00 and 22:03:59+00:00 both give 1405548239, and
// fractions of a second are dropped. A text without a zone counts as UTC.
TEST(CatalogueItem, DatesAddedCountInSecondsSince1970) {
    const struct {
        const char* text;
        std::int64_t seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2014-07-16T15:03:59-07:00", 1405548239},
        {"2014-07-16T22:03:59+00:00", 1405548239},
        {"2014-07-16T22:03:59.123Z", 1405548239},
        {"2024-02-29T12:00:00", 1709208000},
        {"2014-13-01T00:00:00Z", 0},
        {"2014-07-16", 0},
        {"2014-07-16T15:03:59+7", 0},
        {"", 0},
    };
    // A month of 13, a date without a time, an offset without minutes and empty text all give 0.
    for (const auto& c : cases)
        EXPECT_EQ(seconds_since_epoch(c.text), c.seconds) << c.text;
}

}  // namespace
}  // namespace cw::catalogue
