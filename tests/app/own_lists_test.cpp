/*
 * Typed tests check behaviour that the collection and the wantlist share, using fixtures that
 * supply the paths, controls, answers and cases where the two lists differ. Each test opens a list
 * against a fake service and acts through the recording toolkit or named actions. It then checks
 * the requests sent, the status texts, the lines and selection, and the saved settings. The cases
 * cover blank and refused users, removing with and without a question, failed and selection-less
 * changes, keeping the user's place, a language switch, opening and linking releases, limiting
 * changes to the signed-in user's list, empty lists, and emptied texts.
 */
#include <gtest/gtest.h>

#include "collection_fixture.hpp"
#include "wantlist_fixture.hpp"

// The signed-in user's own lists behave alike; each list's fixture carries where they differ.
namespace cw::test {
namespace {

// Adds nothing: helpers and constants come from the list fixture given as the type parameter.
template <class List>
class OwnListTest : public List {};

using OwnLists = ::testing::Types<CollectionTest, WantlistTest>;
TYPED_TEST_SUITE(OwnListTest, OwnLists);

TYPED_TEST(OwnListTest, BlankUserIsRefusedAndFailuresLeaveTheScreen) {
    using L = TypeParam;
    // The screen is captured once the list is shown, so later refusals and failures can be
    // compared with it.
    this->open_list();
    const auto before = this->screen();
    // A name of spaces alone and one with a tab both count as blank. Each sets the missing-user
    // message and sends no request.
    for (std::string_view blank : {"   ", " \t "}) {
        this->service.clear_requests();
        this->ui.user_type(L::kUserInput, std::string(blank));
        this->ui.click(L::kRefresh);
        EXPECT_EQ(this->status(), english(L::kUserMissingKey));
        EXPECT_EQ(this->service.request_count(), 0u);
    }

    const std::string path(L::kOtherUsersPath);
    // The service refuses the other user's path, and the error names that path without its leading
    // slash.
    this->service.answer("GET", path, refusal());
    this->ui.user_type(L::kUserInput, "someone/else");
    this->ui.click(L::kRefresh);
    EXPECT_EQ(this->service.last_request().path, path);
    EXPECT_EQ(this->status(), "Error: Discogs request failed: " + path.substr(1));
    EXPECT_EQ(this->screen(), before);
    // The stored user is still "me", so a failed refresh does not keep the typed name.
    EXPECT_EQ(this->saved_settings()[std::string(L::kBrowseUserSetting)], "me");
}

TYPED_TEST(OwnListTest, RemovingTheSelectionDeletesItThenRefreshes) {
    using L = TypeParam;
    this->service.answer("DELETE", std::string(L::kPathOfB), no_content());
    this->open_list();
    this->ui.user_select(L::kList, 1);
    // After the delete, the list path answers with line A alone, which is what the refresh will
    // read.
    this->service.answer("GET", std::string(L::kListPath), json_answer(L::list_of({L::first_three()[0]})));
    const auto mark = this->status_mark();
    this->service.clear_requests();
    this->ui.context_menu(L::kList);
    this->ui.choose(L::kRemoveItem);

    ASSERT_FALSE(this->service.requests().empty());
    EXPECT_EQ(this->service.requests()[0].method, "DELETE");
    EXPECT_EQ(this->service.requests()[0].path, L::kPathOfB);
    // The statuses arrive in order: removed, loading, then the loaded count of one.
    EXPECT_EQ(this->statuses_since(mark),
              (std::vector<std::string>{english("StatusRemoved"), english("StatusLoading"), L::loaded(1)}));
    EXPECT_EQ(this->ui.items_of(L::kList), std::vector<std::string>{std::string(L::kLineA)});
    // No message box is shown, because the settings do not set ask_before_removing.
    EXPECT_TRUE(this->ui.message_boxes().empty()) << "the question was turned off";
}

TYPED_TEST(OwnListTest, RemoveAsksFirstAndNoSendsNothing) {
    using L = TypeParam;
    this->service.answer("DELETE", std::string(L::kPathOfB), no_content());
    this->open_list(R"("ask_before_removing": true)");
    this->ui.user_select(L::kList, 1);
    const std::string line(L::kLineB);
    // The entry's text is the line up to its first ". ", which is how the question quotes it.
    const std::string entry = line.substr(0, line.find(". "));
    // No stands for Enter on the focused No and for Escape alike: the box answers no when closed.
    for (MessageBoxAnswer answer : {MessageBoxAnswer::no, MessageBoxAnswer::yes}) {
        this->service.clear_requests();
        this->ui.message_box_answers.push_back(answer);
        this->ui.context_menu(L::kList);
        this->ui.choose(L::kRemoveItem);
        // Each answer is queued before the choice. The box defaults to No, and only Yes sends the
        // delete.
        const auto& asked = this->ui.message_boxes().back();
        EXPECT_EQ(asked.buttons, MessageBoxButtons::yes_no_default_no);
        EXPECT_EQ(asked.title, "Remove entry");
        EXPECT_EQ(asked.text.rfind("Remove " + entry + " from your ", 0), 0u) << asked.text;
        EXPECT_EQ(this->service.request_count() > 0, answer == MessageBoxAnswer::yes);
    }
    // Two questions were asked, and the one recorded request is the DELETE sent after Yes.
    EXPECT_EQ(this->ui.message_boxes().size(), 2u);
    EXPECT_EQ(this->service.requests()[0].method, "DELETE");
}

TYPED_TEST(OwnListTest, FailedChangesShowTheErrorAndRefreshNothing) {
    this->open_list();
    // failing_changes pairs each change button with the status its failure must show.
    const auto cases = this->failing_changes();
    const auto before = this->screen();
    for (const auto& [button, expected] : cases) {
        this->service.clear_requests();
        this->ui.click(button);
        EXPECT_EQ(this->status(), expected);
        // The one request is the failed change itself; a second request would be a refresh.
        EXPECT_EQ(this->service.request_count(), 1u) << "no refresh after a failed change";
        EXPECT_EQ(this->screen(), before);
    }
}

TYPED_TEST(OwnListTest, ChangesWithoutASelectionDoNothing) {
    using L = TypeParam;
    this->open_list();
    // Clearing the selection empties the editor and puts each choice control back at its cleared
    // index.
    this->ui.user_select(L::kList, std::nullopt);
    EXPECT_EQ(this->text(L::kEditor), "");
    for (const auto& [choice, index] : L::cleared_choices()) {
        EXPECT_EQ(this->ui.selection_of(choice), index) << control_name(choice);
    }
    // The marker status shows that none of the clicks or the partial-selection change sets any
    // text.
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
    // Changes are answered with no content, so they succeed.
    this->service.answer_all([](const RecordedRequest&) { return no_content(); });
    this->open_signed_in();
    this->ui.set_current_page(L::kPage);
    for (const PlaceCase& c : L::place_cases()) {
        this->service.answer("GET", std::string(L::kListPath), json_answer(L::list_of(L::first_three())));
        this->ui.click(L::kRefresh);
        ASSERT_EQ(this->ui.selection_of(L::kList), 0u) << c.name << ": a refresh starts at line 1";
        this->ui.user_select(L::kList, c.selected);
        // This answer is the list that the refresh after the action reads, and c.expected is the
        // index where the selection must land in it.
        this->service.answer("GET", std::string(L::kListPath), json_answer(L::list_of(c.after)));
        this->ui.click(c.action);
        ASSERT_EQ(this->ui.items_of(L::kList).size(), c.after.size()) << c.name;
        // An empty list leaves no selection to expect.
        const auto expected = c.after.empty() ? std::nullopt : std::optional<std::size_t>(c.expected);
        EXPECT_EQ(this->ui.selection_of(L::kList), expected) << c.name;
        if (expected) {
            // The editor text and the selected line must agree in their first 20 characters.
            EXPECT_EQ(this->text(L::kEditor).substr(0, 20),
                      this->ui.items_of(L::kList)[*expected].substr(0, 20))
                << c.name << ": the editor shows the selected line";
        }
    }
}

TYPED_TEST(OwnListTest, ALanguageSwitchKeepsWhatTheUserHasNotSaved) {
    using L = TypeParam;
    this->open_list();
    for (const UnsavedEdit& edit : L::unsaved_edits()) {
        // An edit with empty text means a selection in a choice control; any other edit is typed.
        if (edit.text.empty()) {
            this->ui.user_select(edit.control, edit.choice);
        } else {
            this->ui.user_type(edit.control, edit.text);
        }
    }
    // The language is chosen on page 4, and entry 1 is the one whose saved status is checked in
    // Polish.
    this->ui.set_current_page(4);
    this->ui.user_select(ControlId::language_combo, 1);
    this->ui.click(ControlId::save_settings_button);

    EXPECT_EQ(this->status(), polish("StatusSettingsSaved"));
    for (const UnsavedEdit& edit : L::unsaved_edits()) {
        if (edit.text.empty()) {
            EXPECT_EQ(this->ui.selection_of(edit.control), edit.choice) << control_name(edit.control);
        } else {
            EXPECT_EQ(this->text(edit.control), edit.text) << control_name(edit.control);
        }
    }
    this->expect_texts_in_polish();
}

// Any way of opening shows the release; a failed open leaves the Details page and stays on the page shown.
TYPED_TEST(OwnListTest, OpeningALineShowsItsRelease) {
    using L = TypeParam;
    // Builds a minimal release answer that holds only the id and title of a line's release.
    const auto release = [](const ReleaseOfLine& r) {
        return json_answer(R"({"id": )" + std::string(r.id) + R"(, "title": ")" + std::string(r.title) +
                           R"("})");
    };
    const std::string first_path = "/releases/" + std::string(L::kReleases[0].id);
    const std::string second_path = "/releases/" + std::string(L::kReleases[1].id);
    this->service.answer("GET", first_path, release(L::kReleases[0]));
    this->open_list();
    this->service.clear_requests();
    this->ui.double_click(L::kList);
    EXPECT_EQ(this->service.requests().at(0).path, first_path);
    EXPECT_EQ(this->ui.current_page(), 1u);
    EXPECT_EQ(this->status(), english("StatusLoaded"));
    EXPECT_EQ(this->text(ControlId::details_title_label), L::kReleases[0].title);

    this->ui.set_current_page(L::kPage);
    this->ui.user_select(L::kList, 1);
    // A 404 for the second release: the status names the path, the list page stays shown, and
    // Details keeps the first title.
    this->service.answer("GET", second_path, json_answer(R"({"message": "Release not found."})", 404));
    this->ui.context_menu(L::kList);
    this->ui.choose(L::kOpenDetailsItem);
    EXPECT_EQ(this->status(), "Error: Discogs request failed: " + second_path.substr(1));
    EXPECT_EQ(this->ui.current_page(), L::kPage);
    EXPECT_EQ(this->text(ControlId::details_title_label), L::kReleases[0].title);

    this->service.answer("GET", second_path, release(L::kReleases[1]));
    this->service.clear_requests();
    // Once the second release is answered, the named action opens it and shows the Details page.
    this->act("open-selection");
    EXPECT_EQ(this->service.requests().at(0).path, second_path);
    EXPECT_EQ(this->ui.current_page(), 1u);
    EXPECT_EQ(this->text(ControlId::details_title_label), L::kReleases[1].title);
    EXPECT_EQ(this->status(), english("StatusLoaded"));
}

// A line's API address is no page a browser can show: the release's web page is given instead.
TYPED_TEST(OwnListTest, CopyAndBrowserUseTheSelectedReleasesWebPage) {
    using L = TypeParam;
    this->open_list();
    this->act("copy-link");
    EXPECT_EQ(this->ui.clipboard().back(), L::kReleases[0].web_page);
    EXPECT_EQ(this->status(), english("StatusLinkCopied"));
    this->ui.user_select(L::kList, 1);
    // The status is emptied, so the second copy must set it again.
    this->ui.set_text(ControlId::status_label, "");
    this->act("copy-link");
    EXPECT_EQ(this->ui.clipboard().back(), L::kReleases[1].web_page);
    EXPECT_EQ(this->status(), english("StatusLinkCopied"));
    this->act("open-in-browser");
    // open-in-browser hands the platform the same web page rather than the line's API address.
    ASSERT_FALSE(this->platform.opened_urls.empty());
    EXPECT_EQ(this->platform.opened_urls.back(), L::kReleases[1].web_page);

    // Without a selection the pasted link is the fallback.
    this->ui.user_select(L::kList, std::nullopt);
    // With no line selected, copy-link takes the address from the link box.
    this->ui.user_type(ControlId::link_input, "https://www.discogs.com/release/7");
    this->act("copy-link");
    EXPECT_EQ(this->ui.clipboard().back(), "https://www.discogs.com/release/7");
}

// Changes go only to the signed-in user's own list, whatever way the user asks for them.
TYPED_TEST(OwnListTest, ChangesNeedTheSignedInUsersOwnList) {
    using L = TypeParam;
    this->service.answer("POST", std::string(L::kPathOfA), no_content());
    this->open_list();
    // The same user, written differently: allowed, and the signed-in name goes into the path.
    this->ui.user_type(L::kUserInput, std::string(L::kOwnNameRetyped));
    const auto mark = this->status_mark();
    this->service.clear_requests();
    // The request goes to line A's path under the signed-in name, even though the name was
    // retyped.
    this->save_the_selection();
    ASSERT_FALSE(this->service.requests().empty());
    EXPECT_EQ(this->service.requests()[0].path, L::kPathOfA);
    EXPECT_EQ(this->statuses_since(mark).at(0), english("StatusSaved"));

    // Another user's list shown: refused before anything is sent, by the buttons and the bound keys.
    this->show_another_owner();
    this->service.clear_requests();
    for (ControlId button : L::change_buttons()) {
        this->ui.set_text(ControlId::status_label, "");
        this->ui.click(button);
        EXPECT_EQ(this->status(), english("NotSignedIn")) << control_name(button);
    }
    this->ui.context_menu(L::kList);
    // The same refusal must come from each named change action, run while the menu is open.
    for (std::string_view action : L::change_actions()) {
        this->ui.set_text(ControlId::status_label, "");
        run_action(*this->app, action);
        EXPECT_EQ(this->status(), english("NotSignedIn")) << action;
    }
    EXPECT_EQ(this->service.request_count(), 0u);
    // The menu offers no change either.
    this->ui.context_menu(L::kList);
    // Each item's enabled state in the last menu shown must match the fixture's expectation for
    // another owner's list.
    EXPECT_EQ(this->ui.shown_menus().back().enabled, L::menu_of_another_owners_list());
}

// An empty list, from the start and after a full one, shows and keeps nothing.
TYPED_TEST(OwnListTest, AnEmptyListShowsNothingAndCountsZero) {
    using L = TypeParam;
    // The first pass loads the empty answer directly. The second pass first loads a full list of
    // two and then empties it.
    this->service.answer("GET", std::string(L::kEmptyingPath), json_answer(std::string(L::kEmptyAnswer)));
    this->open_signed_in();
    this->ui.set_current_page(L::kPage);
    for (const bool after_a_full_list : {false, true}) {
        if (after_a_full_list) {
            this->service.answer("GET", std::string(L::kEmptyingPath), json_answer(L::full_answer()));
            this->ui.click(L::kRefresh);
            ASSERT_EQ(this->status(), L::loaded(2));
            // The empty answer is put back before the refresh that must empty the full list.
            this->service.answer("GET", std::string(L::kEmptyingPath),
                                 json_answer(std::string(L::kEmptyAnswer)));
        }
        this->ui.click(L::kRefresh);
        EXPECT_EQ(this->status(), L::loaded(0));
        EXPECT_TRUE(this->ui.items_of(L::kList).empty());
        // There is no selection and the editor is empty, so nothing from the earlier full list is
        // kept.
        EXPECT_EQ(this->ui.selection_of(L::kList), std::nullopt);
        EXPECT_EQ(this->text(L::kEditor), "");
        this->expect_the_rest_empty();
    }
}

// A blank text is never sent (the service would keep the old one): the user hears that nothing changed.
TYPED_TEST(OwnListTest, EmptyingATextSendsNothingAndSaysSo) {
    using L = TypeParam;
    this->service.answer("POST", std::string(L::kPathOfA), no_content());
    this->open_list();
    for (const EmptiedText& c : L::emptied_texts()) {
        // Each case chooses the text to empty again before typing into it.
        this->choose_a_text_to_empty();
        this->ui.user_type(L::kEmptiedBox, c.text);
        // Some cases also set a choice control beside the text.
        if (c.beside) {
            this->ui.user_select(c.beside->first, c.beside->second);
        }
        const auto mark = this->status_mark();
        this->service.clear_requests();
        this->ui.click(L::kSaveEmptied);
        EXPECT_EQ(this->statuses_since(mark), c.statuses) << c.query;
        const auto requests = this->service.requests();
        // An empty expected query means nothing is sent and the typed text stays in the box.
        // Otherwise one POST to line A's path carries exactly that query.
        if (c.query.empty()) {
            EXPECT_TRUE(requests.empty());
            EXPECT_EQ(this->text(L::kEmptiedBox), c.text) << "what the user typed stays";
        } else {
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests[0].method, "POST");
            EXPECT_EQ(requests[0].path, L::kPathOfA);
            EXPECT_EQ(requests[0].query, c.query);
        }
    }
}

}  // namespace
}  // namespace cw::test
