#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "app/activity.hpp"
#include "collection_fixture.hpp"
#include "wantlist_fixture.hpp"

// The Filter input above the collection and wantlist lists.
namespace cw::test {
namespace {

template <class List>
class ListFilterTest : public List {
  protected:
    // The list as the service gives it now, signed in as "me".
    void open_list_of_three() {
        this->open_signed_in();
        this->ui.set_current_page(List::kPage);
        this->ui.click(List::kRefresh);
        ASSERT_EQ(this->status(), List::loaded(3));
    }

    // The list with entries A, B and C, line B selected.
    void open_three() {
        this->service.answer("GET", std::string(List::kListPath),
                             json_answer(List::list_of(List::first_three())));
        this->open_list_of_three();
        this->ui.user_select(List::kList, 1);
    }

    void expect_titles(const std::vector<std::string>& titles, const std::string& context) {
        const auto& lines = this->ui.items_of(List::kList);
        ASSERT_EQ(lines.size(), titles.size()) << context;
        for (std::size_t i = 0; i < titles.size(); ++i) {
            EXPECT_NE(lines[i].find(titles[i]), std::string::npos) << context << ": " << lines[i];
        }
    }
};

using OwnLists = ::testing::Types<CollectionTest, WantlistTest>;
TYPED_TEST_SUITE(ListFilterTest, OwnLists);

TYPED_TEST(ListFilterTest, NarrowsByEveryFieldWithoutRegardToCaseOrAccents) {
    using L = TypeParam;
    this->open_three();
    for (const FilterCase& c : L::filter_cases()) {
        this->ui.user_type(L::kFilterInput, c.query);
        this->expect_titles(c.titles, c.query);
        EXPECT_EQ(this->status(), c.titles.empty() ? "No entries match \"" + c.query + "\"."
                                                   : std::to_string(c.titles.size()) + " of 3 shown.")
            << c.query;
        // Line B stays selected while it is shown; otherwise the first line stands in for it.
        std::optional<std::size_t> expected;
        if (!c.titles.empty()) {
            const auto b = std::find(c.titles.begin(), c.titles.end(), L::kReleases[1].title);
            expected = b != c.titles.end() ? static_cast<std::size_t>(b - c.titles.begin()) : 0;
        }
        EXPECT_EQ(this->ui.selection_of(L::kList), expected) << c.query;
    }
}

TYPED_TEST(ListFilterTest, ClearingRestoresTheListAndTheSelection) {
    using L = TypeParam;
    this->open_three();
    const auto whole = this->ui.items_of(L::kList);
    const std::string editor = this->text(L::kEditor);
    // Line B is left out, then nothing matches at all, then the filter is cleared.
    for (const std::string query : {"Mingus", "Ming", "no such record", "  "}) {
        this->ui.user_type(L::kFilterInput, query);
    }
    EXPECT_EQ(this->ui.items_of(L::kList), whole);
    EXPECT_EQ(this->ui.selection_of(L::kList), 1u);
    EXPECT_EQ(this->text(L::kEditor), editor);
    EXPECT_EQ(this->status(), "3 of 3 shown.");

    // A line the user moves to in the filtered list is the one kept.
    this->ui.user_type(L::kFilterInput, "Mingus");
    this->ui.user_select(L::kList, 0);
    this->ui.user_type(L::kFilterInput, "");
    EXPECT_EQ(this->ui.selection_of(L::kList), 2u);
}

TYPED_TEST(ListFilterTest, AChangeOnAFilteredListActsOnTheEntryShownAndTheFilterStays) {
    using L = TypeParam;
    this->service.answer("DELETE", std::string(L::kPathOfB), no_content());
    this->open_three();
    this->ui.user_select(L::kList, 0);
    const std::string title_b(L::kReleases[1].title);
    this->ui.user_type(L::kFilterInput, title_b);
    ASSERT_EQ(this->ui.items_of(L::kList).size(), 1u);
    this->act("copy-link");
    EXPECT_EQ(this->ui.clipboard().back(), L::kReleases[1].web_page);

    this->service.answer("GET", std::string(L::kListPath),
                         json_answer(L::list_of({L::first_three()[0], L::first_three()[2]})));
    this->service.clear_requests();
    this->ui.context_menu(L::kList);
    this->ui.choose(L::kRemoveItem);
    ASSERT_FALSE(this->service.requests().empty());
    EXPECT_EQ(this->service.requests()[0].method, "DELETE");
    EXPECT_EQ(this->service.requests()[0].path, L::kPathOfB);
    // The reload keeps the filter: B is gone, and nothing else holds its title.
    EXPECT_TRUE(this->ui.items_of(L::kList).empty());
    EXPECT_EQ(this->status(), L::loaded(2) + " 0 of 2 shown.");
}

TYPED_TEST(ListFilterTest, TheListNarrowsOnceTheTypingPauses) {
    using L = TypeParam;
    this->open_three();
    const auto whole = this->ui.items_of(L::kList);
    const auto mark = this->status_mark();
    this->ui.auto_settle = false;
    for (const std::string typed : {"M", "Mi", "Min"}) {
        this->ui.user_type(L::kFilterInput, typed);
        EXPECT_EQ(this->ui.next_timer_due(), std::chrono::milliseconds(150)) << typed;
    }
    EXPECT_EQ(this->ui.items_of(L::kList), whole) << "nothing narrows while typing goes on";
    this->ui.auto_settle = true;
    this->ui.settle();
    EXPECT_EQ(this->ui.items_of(L::kList).size(), 1u);
    EXPECT_EQ(this->statuses_since(mark), std::vector<std::string>{"1 of 3 shown."}) << "said once";
    // Nothing matches: that is said, not a count of none.
    this->ui.user_type(L::kFilterInput, "Zappa");
    EXPECT_TRUE(this->ui.items_of(L::kList).empty());
    EXPECT_EQ(this->status(), "No entries match \"Zappa\".");
}

// Escape in a Filter with text clears it (the list shows all again) and leaves the running activity alone;
// in the empty Filter it cancels the activity.
TYPED_TEST(ListFilterTest, EscapeClearsTheFilterBeforeItCancels) {
    using L = TypeParam;
    constexpr std::uint32_t kEscape = 0x1B;
    this->open_three();
    const auto whole = this->ui.items_of(L::kList);
    this->ui.user_type(L::kFilterInput, "Mingus");
    ASSERT_NE(this->ui.items_of(L::kList), whole);
    // An activity that never ends by itself: nothing may wait for it.
    this->ui.auto_settle = false;
    ASSERT_TRUE(begin_activity(*this->app, "Working."));

    this->ui.press_key(L::kFilterInput, kEscape);
    this->ui.run_timers();
    EXPECT_EQ(this->text(L::kFilterInput), "");
    EXPECT_EQ(this->ui.items_of(L::kList), whole);
    EXPECT_TRUE(this->app->activity.has_value()) << "the activity was cancelled too";

    this->ui.press_key(L::kFilterInput, kEscape);
    EXPECT_FALSE(this->app->activity.has_value());
    EXPECT_EQ(this->status(), "Cancelled.");
    this->ui.auto_settle = true;
}

}  // namespace
}  // namespace cw::test
