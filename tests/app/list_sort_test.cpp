/*
 * Typed tests run the same sort checks on the collection and the wantlist. SortOf supplies each
 * list's eight menu items, its settings prefix and a builder for one entry's JSON. ListSortTest
 * answers the list path with three entries whose keys disagree, chooses a key and a direction from
 * the context menu, and reads back the line order, the status, the check marks, the selection and
 * the saved settings. A second test restarts the app with stored sort settings to see which of
 * them are used.
 */
#include <gtest/gtest.h>

#include <array>

#include "collection_fixture.hpp"
#include "wantlist_fixture.hpp"

// Sort by, in the collection and wantlist context menus.
namespace cw::test {
namespace {

using C = ControlId;

// Where the lists differ: their sort items (artist, title, year, date added, rating, the service's order,
// ascending, descending), the settings members that keep the order, and how an entry is written.
template <class List>
struct SortOf;

// A collection entry gets an instance id 100 above its id and sits in folder 1. The rest argument
// adds the rating and the date added ahead of basic_information.
template <>
struct SortOf<CollectionTest> {
    // The entries must stay in the order of the Item enum, which indexes this array.
    static constexpr std::array<ControlId, 8> kItems{
        C::collection_sort_artist_item,    C::collection_sort_title_item,
        C::collection_sort_year_item,      C::collection_sort_date_added_item,
        C::collection_sort_rating_item,    C::collection_sort_service_item,
        C::collection_sort_ascending_item, C::collection_sort_descending_item};
    // The order is kept in settings members named by this prefix plus _key and _direction.
    static constexpr std::string_view kMember = "collection_sort";
    static std::string entry(int id, const std::string& basic, const std::string& rest) {
        return R"({"id": )" + std::to_string(id) + R"(, "instance_id": )" + std::to_string(id + 100) +
               R"(, "folder_id": 1, )" + rest + R"(, "basic_information": )" + basic + "}";
    }
};

// A wanted entry gets an empty notes field in place of an instance id and a folder.
template <>
struct SortOf<WantlistTest> {
    static constexpr std::array<ControlId, 8> kItems{
        C::wantlist_sort_artist_item,     C::wantlist_sort_title_item,     C::wantlist_sort_year_item,
        C::wantlist_sort_date_added_item, C::wantlist_sort_rating_item,    C::wantlist_sort_service_item,
        C::wantlist_sort_ascending_item,  C::wantlist_sort_descending_item};
    static constexpr std::string_view kMember = "wantlist_sort";
    static std::string entry(int id, const std::string& basic, const std::string& rest) {
        return R"({"id": )" + std::to_string(id) + R"(, "notes": "", )" + rest +
               R"(, "basic_information": )" + basic + "}";
    }
};

// Indexes into kItems. The first six choose an order and the last two a direction.
enum Item { kArtist, kTitle, kYear, kDateAdded, kRating, kService, kAscending, kDescending };

template <class List>
class ListSortTest : public List {
  protected:
    // The list as the service gives it now, signed in as "me".
    void open_list_of_three() {
        this->open_signed_in();
        this->ui.set_current_page(List::kPage);
        this->ui.click(List::kRefresh);
        ASSERT_EQ(this->status(), List::loaded(3));
    }

    using S = SortOf<List>;

    // Three entries whose every sort key orders them differently; the service lists them Zulu, Yankee, Xray.
    void SetUp() override {
        // The base setup runs first, and the list answer is set afterwards, so every refresh in
        // these tests returns the three entries.
        List::SetUp();
        // By artist (Alpha, Bravo, Charlie) the order is Zulu, Yankee, Xray. By rating (0, 2, 5)
        // it is Xray, Zulu, Yankee. Xray has no year.
        const std::string entries[] = {
            S::entry(1, R"({"id": 1, "title": "Zulu", "year": 1990, "artists": [{"name": "Alpha"}]})",
                     R"("rating": 2, "date_added": "2020-01-01T00:00:00-00:00")"),
            S::entry(2, R"({"id": 2, "title": "Yankee", "year": 2005, "artists": [{"name": "Bravo"}]})",
                     R"("rating": 5, "date_added": "2010-01-01T00:00:00-00:00")"),
            S::entry(3, R"({"id": 3, "title": "Xray", "artists": [{"name": "Charlie"}]})",
                     R"("rating": 0, "date_added": "2015-01-01T00:00:00-00:00")"),
        };
        this->service.answer("GET", std::string(List::kListPath),
                             json_answer(List::list_of({entries[0], entries[1], entries[2]})));
    }

    void choose(Item item) {
        this->ui.context_menu(List::kList);
        this->ui.choose(S::kItems[item]);
    }

    std::vector<std::string> titles() const { return titles_in(this->ui); }

    // Each line is mapped to the title it contains, in list order. A line that names none of the
    // three adds nothing.
    static std::vector<std::string> titles_in(const RecordingToolkit& ui) {
        std::vector<std::string> titles;
        for (const std::string& line : ui.items_of(List::kList)) {
            for (const char* title : {"Zulu", "Yankee", "Xray"}) {
                if (line.find(title) != std::string::npos) {
                    titles.push_back(title);
                }
            }
        }
        return titles;
    }
};

using OwnLists = ::testing::Types<CollectionTest, WantlistTest>;
TYPED_TEST_SUITE(ListSortTest, OwnLists);

using Titles = std::vector<std::string>;

TYPED_TEST(ListSortTest, EachKeyOrdersTheListBothWaysOnTheSameEntry) {
    using L = TypeParam;
    using S = SortOf<L>;
    // Xray has no year and stays last in both year directions. Date added descending (2020, 2015,
    // 2010) gives Zulu, Xray, Yankee.
    const struct {
        Item key;
        Item direction;
        Titles titles;
        std::string said;
    } cases[] = {
        {kArtist, kAscending, {"Zulu", "Yankee", "Xray"}, "Sorted by artist, ascending."},
        {kArtist, kDescending, {"Xray", "Yankee", "Zulu"}, "Sorted by artist, descending."},
        {kTitle, kDescending, {"Zulu", "Yankee", "Xray"}, "Sorted by title, descending."},
        {kTitle, kAscending, {"Xray", "Yankee", "Zulu"}, "Sorted by title, ascending."},
        {kYear, kAscending, {"Zulu", "Yankee", "Xray"}, "Sorted by year, ascending."},
        {kYear, kDescending, {"Yankee", "Zulu", "Xray"}, "Sorted by year, descending."},
        {kDateAdded, kDescending, {"Zulu", "Xray", "Yankee"}, "Sorted by date added, descending."},
        {kDateAdded, kAscending, {"Yankee", "Xray", "Zulu"}, "Sorted by date added, ascending."},
        {kRating, kAscending, {"Xray", "Zulu", "Yankee"}, "Sorted by rating, ascending."},
        {kRating, kDescending, {"Yankee", "Zulu", "Xray"}, "Sorted by rating, descending."},
    };
    this->open_list_of_three();
    // Yankee is selected so each reorder can show that the selection follows the same entry.
    this->ui.user_select(L::kList, 1);  // Yankee
    // Without an order of its own, the list has no direction to turn.
    this->ui.context_menu(L::kList);
    EXPECT_TRUE(this->ui.checked_of(S::kItems[kService]));
    EXPECT_FALSE(this->ui.enabled_of(S::kItems[kDescending]));

    const std::size_t journal_mark = this->ui.journal().size();
    for (const auto& c : cases) {
        this->choose(c.key);
        this->choose(c.direction);
        EXPECT_EQ(this->titles(), c.titles) << c.said;
        EXPECT_EQ(this->status(), c.said);
        // The expected selection index is wherever Yankee sits in this case's order.
        const auto yankee = std::find(c.titles.begin(), c.titles.end(), "Yankee") - c.titles.begin();
        EXPECT_EQ(this->ui.selection_of(L::kList), static_cast<std::size_t>(yankee)) << c.said;
        this->ui.context_menu(L::kList);
        for (Item item : {kArtist, kTitle, kYear, kDateAdded, kRating, kService}) {
            EXPECT_EQ(this->ui.checked_of(S::kItems[item]), item == c.key) << c.said << " " << item;
        }
        EXPECT_TRUE(this->ui.checked_of(S::kItems[c.direction])) << c.said;
        EXPECT_FALSE(this->ui.checked_of(S::kItems[c.direction == kAscending ? kDescending : kAscending]));
    }

    // Each order moves the lines it has; none is made again.
    const std::string list_name(control_name(L::kList));
    // Nothing after the mark may rebuild the three lines as "items 3", and a "reorder 3" entry
    // must appear. So sorting moves the existing lines rather than recreating them.
    for (std::size_t i = journal_mark; i < this->ui.journal().size(); ++i) {
        EXPECT_NE(this->ui.journal()[i], "items 3: " + list_name);
    }
    EXPECT_NE(std::find(this->ui.journal().begin() + static_cast<std::ptrdiff_t>(journal_mark),
                        this->ui.journal().end(), "reorder 3: " + list_name),
              this->ui.journal().end());

    // The order is kept, and a filter narrows the list in it.
    const auto settings = this->saved_settings();
    // The last case, rating descending, is the order the settings keep.
    EXPECT_EQ(settings[std::string(S::kMember) + "_key"], "Rating");
    EXPECT_EQ(settings[std::string(S::kMember) + "_direction"], "Descending");
    this->ui.user_type(L::kFilterInput, "a");
    // "a" occurs in some field of every entry, so all three stay in rating order. "r" then drops
    // Zulu, whose title and artist hold no r.
    EXPECT_EQ(this->titles(), (Titles{"Yankee", "Zulu", "Xray"}));
    this->ui.user_type(L::kFilterInput, "r");
    EXPECT_EQ(this->titles(), (Titles{"Yankee", "Xray"}));

    this->choose(kService);
    // Choosing the service's order also empties the stored key.
    EXPECT_EQ(this->status(), "Sorted in Discogs order.");
    EXPECT_EQ(this->saved_settings()[std::string(S::kMember) + "_key"], "");
}

TYPED_TEST(ListSortTest, AKeptOrderIsUsedAtStartAndABadOneGivesTheServicesOrder) {
    using L = TypeParam;
    using S = SortOf<L>;
    const std::string member(S::kMember);
    const struct {
        std::string stored;
        Titles titles;
    } cases[] = {
        {R"("@_key": "Rating", "@_direction": "Descending")", {"Yankee", "Zulu", "Xray"}},
        {R"("@_key": "Year", "@_direction": "Ascending")", {"Zulu", "Yankee", "Xray"}},
        {R"("@_key": "Loudness", "@_direction": "Descending")", {"Zulu", "Yankee", "Xray"}},
        {R"("@_key": "Rating", "@_direction": "Sideways")", {"Zulu", "Yankee", "Xray"}},
        {R"("@_key": 5, "@_direction": ["Ascending"])", {"Zulu", "Yankee", "Xray"}},
        {R"("@_key": "Rating")", {"Zulu", "Yankee", "Xray"}},
    };
    // The window of a first start answers who "me" is; each case then starts the program again.
    this->open_signed_in();
    for (const auto& c : cases) {
        std::string stored = c.stored;
        // The search starts again from the beginning each time, which works because each
        // replacement removes the @ it found.
        for (auto at = stored.find('@'); at != std::string::npos; at = stored.find('@')) {
            stored.replace(at, 1, member);
        }
        // The token is written along with the sort members so the restarted app is signed in.
        this->write_settings_with_token("tok", stored);
        RecordingToolkit next;
        // The same platform is reused, so the new app reads the settings just written.
        auto started = start_app(this->platform, next, this->endpoints());
        ASSERT_TRUE(started);
        wait_for_saves(next, **started);
        next.run_message_loop();
        next.set_current_page(L::kPage);
        next.click(L::kRefresh);
        // titles_in reads the new window, not the fixture's.
        EXPECT_EQ(this->titles_in(next), c.titles) << stored;
        unbind_handlers(**started);
    }
}

}  // namespace
}  // namespace cw::test
