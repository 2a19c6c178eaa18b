#include <gtest/gtest.h>

#include "collection_fixture.hpp"
#include "wantlist_fixture.hpp"

// The signed-in user's own lists behave alike; each list's fixture carries where they differ.
namespace cw::test {
namespace {

template <class List>
class OwnListTest : public List {};

using OwnLists = ::testing::Types<CollectionTest, WantlistTest>;
TYPED_TEST_SUITE(OwnListTest, OwnLists);

TYPED_TEST(OwnListTest, RemovingTheSelectionDeletesItThenRefreshes) {
    using L = TypeParam;
    this->service.answer("DELETE", std::string(L::kPathOfB), no_content());
    this->open_list();
    this->ui.user_select(L::kList, 1);
    this->service.answer("GET", std::string(L::kListPath), json_answer(L::list_of({L::first_three()[0]})));
    const auto mark = this->status_mark();
    this->service.clear_requests();
    this->ui.context_menu(L::kList);
    this->ui.choose(L::kRemoveItem);

    ASSERT_FALSE(this->service.requests().empty());
    EXPECT_EQ(this->service.requests()[0].method, "DELETE");
    EXPECT_EQ(this->service.requests()[0].path, L::kPathOfB);
    EXPECT_EQ(this->statuses_since(mark),
              (std::vector<std::string>{english("StatusRemoved"), english("StatusLoading"), L::loaded(1)}));
    EXPECT_EQ(this->ui.items_of(L::kList), std::vector<std::string>{std::string(L::kLineA)});
}

TYPED_TEST(OwnListTest, FailedChangesShowTheErrorAndRefreshNothing) {
    this->open_list();
    const auto cases = this->failing_changes();
    const auto before = this->screen();
    for (const auto& [button, expected] : cases) {
        this->service.clear_requests();
        this->ui.click(button);
        EXPECT_EQ(this->status(), expected);
        EXPECT_EQ(this->service.request_count(), 1u) << "no refresh after a failed change";
        EXPECT_EQ(this->screen(), before);
    }
}

TYPED_TEST(OwnListTest, ChangesWithoutASelectionDoNothing) {
    using L = TypeParam;
    this->open_list();
    this->ui.user_select(L::kList, std::nullopt);
    EXPECT_EQ(this->text(L::kEditor), "");
    for (const auto& [choice, index] : L::cleared_choices()) {
        EXPECT_EQ(this->ui.selection_of(choice), index) << control_name(choice);
    }
    this->ui.set_text(ControlId::status_label, "before");
    this->service.clear_requests();
    for (ControlId button : L::selection_buttons()) {
        this->ui.click(button);
    }
    this->change_with_a_partial_selection();

    EXPECT_EQ(this->status(), "before");
    EXPECT_EQ(this->service.request_count(), 0u);
}

TYPED_TEST(OwnListTest, ChangesKeepTheUsersPlace) {
    using L = TypeParam;
    this->service.answer_all([](const RecordedRequest&) { return no_content(); });
    this->open_signed_in();
    this->ui.set_current_page(L::kPage);
    for (const PlaceCase& c : L::place_cases()) {
        this->service.answer("GET", std::string(L::kListPath), json_answer(L::list_of(L::first_three())));
        this->ui.click(L::kRefresh);
        ASSERT_EQ(this->ui.selection_of(L::kList), 0u) << c.name << ": a refresh starts at line 1";
        this->ui.user_select(L::kList, c.selected);
        this->service.answer("GET", std::string(L::kListPath), json_answer(L::list_of(c.after)));
        this->ui.click(c.action);
        ASSERT_EQ(this->ui.items_of(L::kList).size(), c.after.size()) << c.name;
        const auto expected = c.after.empty() ? std::nullopt : std::optional<std::size_t>(c.expected);
        EXPECT_EQ(this->ui.selection_of(L::kList), expected) << c.name;
        if (expected) {
            EXPECT_EQ(this->text(L::kEditor).substr(0, 20),
                      this->ui.items_of(L::kList)[*expected].substr(0, 20))
                << c.name << ": the editor shows the selected line";
        }
    }
}

}  // namespace
}  // namespace cw::test
