/*
 * Tests ItemIndex over a four-item shelf: filter returns the shelf positions that match a query,
 * and view returns the matching positions ordered by a sort key and direction. Each test walks a
 * table of cases and compares the positions exactly. The paged part builds an index from two
 * items, asks for an order, then appends the rest, and expects the same results as an index built
 * all at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalogue/filter_sort.hpp"

namespace cw::catalogue {
namespace {

// Positions 0 to 3 hold release ids 1 to 4. Positions 0 and 3 differ only in the artist's case,
// position 2 has no year, and positions 0 and 3 share rating 5, so ties and missing values are
// exercised.
std::vector<CatalogueItem> shelf() {
    return {
        CatalogueItem{.release_id = 1,
                      .artist = "Björk",
                      .title = "Début",
                      .label = "One Little Indian",
                      .catalog_number = "TPLP 31",
                      .format = "Vinyl, LP, Album",
                      .year = 1993,
                      .rating = 5,
                      .added_seconds = 300},
        CatalogueItem{.release_id = 2,
                      .artist = "Łona",
                      .title = "Nic Dziwnego",
                      .label = "Asfalt",
                      .catalog_number = "AR 012",
                      .format = "CD, Album\r\nFile, MP3",
                      .year = 2001,
                      .fields = {{.id = 1, .name = "Media Condition", .value = "Near Mint (NM or M-)"}},
                      .rating = 3,
                      .added_seconds = 100},
        CatalogueItem{.release_id = 3,
                      .artist = "ZOMBIE NATION",
                      .title = "kernkraft 400",
                      .label = "UKW",
                      .catalog_number = "UKW 12",
                      .format = "Vinyl, 12\"",
                      .notes = "the Straße pressing",
                      .rating = 0,
                      .added_seconds = 200},
        CatalogueItem{.release_id = 4,
                      .artist = "björk",
                      .title = "Post",
                      .label = "One Little Indian",
                      .catalog_number = "TPLP 51",
                      .format = "CD",
                      .year = 1995,
                      .rating = 5,
                      .added_seconds = 400},
    };
}

TEST(Filter, MatchesEachFieldWithoutRegardToCaseOrAccents) {
    const ItemIndex index(shelf());
    using Positions = std::vector<std::size_t>;
    // Each case lists the expected positions in shelf order.
    const struct {
        const char* query;
        Positions shown;
    } cases[] = {
        {"", {0, 1, 2, 3}},  // cleared
        {"   ", {0, 1, 2, 3}},
        {"BJORK", {0, 3}},         // case and accents
        {"debut", {0}},            // title
        {"lona", {1}},             // a letter with a stroke
        {"one little", {0, 3}},    // label
        {"tplp  31", {0}},         // catalog number, white space as one
        {"mp3", {1}},              // a second format
        {"1995", {3}},             // year
        {"strasse", {2}},          // notes, ß as ss
        {"near mint", {1}},        // a field value
        {"zombie kernkraft", {}},  // no match across two fields
        {"nothing like it", {}},   // no match
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.filter(c.query), c.shown) << '"' << c.query << '"';
}

// In the Year cases, ascending gives 1993, 1995, 2001 as {0, 3, 1}, and descending gives {1, 3,
// 0}. Position 2 has no year and comes last both ways. In the Rating cases, positions 0 and 3 tie
// at 5 and stay Début before Post in both directions.
TEST(Sort, OrdersByEachKeyBothWays) {
    ItemIndex index(shelf());
    using Positions = std::vector<std::size_t>;
    const struct {
        SortKey key;
        SortDirection direction;
        Positions order;
    } cases[] = {
        {SortKey::Artist, SortDirection::Ascending, {0, 3, 1, 2}},  // Björk Début, björk Post, Łona, Zombie
        {SortKey::Artist, SortDirection::Descending, {2, 1, 0, 3}},
        {SortKey::Title, SortDirection::Ascending, {0, 2, 1, 3}},
        {SortKey::Year, SortDirection::Ascending, {0, 3, 1, 2}},  // unknown year last
        {SortKey::Year, SortDirection::Descending, {1, 3, 0, 2}},
        {SortKey::DateAdded, SortDirection::Descending, {3, 0, 2, 1}},
        {SortKey::Rating, SortDirection::Descending, {0, 3, 1, 2}},  // ties by artist and title
        {SortKey::Rating, SortDirection::Ascending, {2, 1, 0, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(index.view("", c.key, c.direction), c.order)
            << sort_key_name(c.key) << " " << sort_direction_name(c.direction);
        // Each key and direction name must map back to the same value.
        EXPECT_EQ(sort_key_from_name(sort_key_name(c.key)), c.key);
        EXPECT_EQ(sort_direction_from_name(sort_direction_name(c.direction)), c.direction);
    }
    // The filter runs before the sort: "bjork" keeps positions 0 and 3, and Title descending puts
    // Post before Début.
    EXPECT_EQ(index.view("bjork", SortKey::Title, SortDirection::Descending), (Positions{3, 0}));

    // Indexed page by page, with an order asked for between the pages: the same filter and orders.
    const std::vector<CatalogueItem> all = shelf();
    // The view is asked for before the append, so appending must not leave an earlier order or
    // filter result out of date.
    ItemIndex paged(std::vector<CatalogueItem>(all.begin(), all.begin() + 2));
    EXPECT_EQ(paged.view("", SortKey::Artist, SortDirection::Ascending), (Positions{0, 1}));
    // The append brings in the last two items; the full-shelf expectations below need all four.
    paged.append(all, 2);
    for (const auto& c : cases) {
        EXPECT_EQ(paged.view("", c.key, c.direction), c.order) << "paged " << sort_key_name(c.key);
    }
    EXPECT_EQ(paged.filter("bjork"), index.filter("bjork"));
    // The spelling "artist" is not accepted as a key name.
    EXPECT_EQ(sort_key_from_name("artist"), std::nullopt);
    // The first count is the number shown and the second is the total.
    EXPECT_EQ(filter_count_text(312, 1540, Localizer("en")), "312 of 1540 shown.");
}

}  // namespace
}  // namespace cw::catalogue
