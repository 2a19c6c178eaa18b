/*
 * Checks that every bindable shortcut action has an effect of its own. SetUp scripts the fake
 * service, binds the actions of kShortcutActions to F1, F2, … in their order and opens a signed-in
 * window. For each case, the test runs the case's preparation and takes a Mark of the request
 * count, opened addresses, clipboard and status history. It then presses the action's key and
 * compares the first new effect with the expected text. The helpers searched, release_shown,
 * collection_shown and wantlist_shown leave the window with something selected for an action to
 * act on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/catalogue/csv_export.hpp"
#include "core/shortcuts/shortcuts.hpp"
#include "pages_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;

// The virtual-key code of F1; the later function keys follow it one by one, so the action at index
// i is pressed as VK_F1 + i.
constexpr std::uint32_t VK_F1 = 0x70;

// Builds a two-page search answer with one hit per page: page 1 holds release 1001, any other page
// master 2002, so a "load-more" request shows up by its page=2 query.
std::string search_page(int page) {
    const std::string results =
        page == 1 ? hit(1001, "release", "Quiet Harbour") : hit(2002, "master", "Tides");
    return R"({"pagination": {"page": )" + std::to_string(page) +
           R"(, "pages": 2, "per_page": 50, "items": 2, "urls": {}}, "results": [)" + results + "]}";
}

// Every bindable action, bound to a function key (F1 for the first action in the Settings list, and so on)
// and pressed in a window where it has something to act on. Each must do what only it does: the request it
// sends, else the address it opens or copies, else the status it sets.
class ActionsTest : public SignedInTest {
  protected:
    void SetUp() override {
        service.answer("GET", "/database/search", [](const RecordedRequest& request) {
            // A request with any "page" parameter gets page 2 and one without gets page 1; the
            // parameter's value is not read.
            return json_answer(search_page(request.params.count("page") != 0 ? 2 : 1));
        });
        service.answer("GET", "/releases/1001", json_answer(R"({"id": 1001, "title": "Quiet Harbour",
                                       "uri": "https://www.discogs.com/release/1001-Quiet-Harbour"})"));
        service.answer("GET", "/releases/1001/stats", json_answer(R"({"num_have": 12, "num_want": 3})"));
        service.answer("GET", "/labels/9", json_answer(R"({"id": 9, "name": "Nine"})"));
        service.answer("GET", "/users/me/collection/folders",
                       json_answer(R"({"folders": [{"id": 0, "count": 1, "name": "All"},
                                                   {"id": 1, "count": 1, "name": "Uncategorized"}]})"));
        service.answer("GET", "/users/me/collection/fields",
                       json_answer(R"({"fields": [{"name": "Notes", "id": 3, "type": "textarea",
                                                   "position": 1, "public": false}]})"));
        service.answer("GET", "/users/me/collection/value",
                       json_answer(R"({"minimum": "$1.00", "median": "$2.00", "maximum": "$3.00"})"));
        service.answer(
            "GET", "/users/me/collection/folders/0/releases",
            json_answer(R"({"releases": [{"id": 1001, "instance_id": 11, "folder_id": 1, "rating": 3,
                                       "basic_information": {"id": 1001, "title": "Quiet Harbour",
                                           "resource_url": "https://api.discogs.com/releases/1001"}}]})"));
        service.answer("GET", "/users/me/wants",
                       json_answer(R"({"wants": [{"id": 1867708, "rating": 4, "notes": "Mint",
                                       "resource_url": "https://api.discogs.com/users/me/wants/1867708",
                                       "basic_information": {"id": 1867708, "title": "Year Zero"}}]})"));
        service.answer("GET", "/cratewise/latest.json",
                       json_answer(R"({"version": "99.0.0", "download_url": "https://cratewise.example/get",
                                       "notes": "New."})"));
        // Every change succeeds.
        service.answer_all([](const RecordedRequest& request) {
            // Requests that reach this catch-all are answered by method: a GET gets a 404 with a
            // not-found message, and POST, PUT and DELETE get no content.
            return request.method == "GET"
                       ? json_answer(R"({"message": "The requested resource was not found."})", 404)
                       : no_content();
        });
        // Builds the body of the keyboard_shortcuts setting; with two actions "a" and "b" it
        // becomes "a": "F1", "b": "F2", with the comma written before every entry but the first.
        std::string shortcuts;
        for (std::size_t i = 0; i < kShortcutActions.size(); ++i) {
            shortcuts += (i > 0 ? ", \"" : "\"") + std::string(kShortcutActions[i].id) + "\": \"F" +
                         std::to_string(i + 1) + "\"";
        }
        // The fragment is spliced into the stored settings, so every binding is in place before
        // the window is built.
        open_signed_in(R"("keyboard_shortcuts": {)" + shortcuts + "}");
    }

    // The function key bound to `action`, pressed where the focus is.
    void press(std::string_view action) {
        // The action's index in kShortcutActions is also its function-key offset; an id not in the
        // list records a test failure and presses nothing.
        for (std::size_t i = 0; i < kShortcutActions.size(); ++i) {
            if (kShortcutActions[i].id == action) {
                // Pressed at the focused control, or at the tabs when nothing has focus.
                ui.press_key(ui.focus().value_or(C::tabs), VK_F1 + static_cast<std::uint32_t>(i));
                return;
            }
        }
        ADD_FAILURE() << "no such action: " << action;
    }

    // Searches "quiet" on page 0 and requires the first hit, release 1001, to be selected, so
    // actions on the results list have a target.
    void searched() {
        ui.set_current_page(0);
        ui.user_type(C::search_query_input, "quiet");
        ui.click(C::search_button);
        ASSERT_EQ(ui.selection_of(C::results_list), 0u) << status();
    }
    // Page 1 is where the opened release is shown; failing to get there stops the case with the
    // current status.
    void release_shown() {
        searched();
        ui.click(C::search_open_details_button);
        ASSERT_EQ(ui.current_page(), 1u) << status();
    }
    void collection_shown() {
        ui.set_current_page(2);
        ui.user_type(C::collection_user_input, "me");
        ui.click(C::refresh_collection_button);
        ASSERT_EQ(ui.selection_of(C::collection_items_list), 0u) << status();
    }
    // Loads the wantlist of "me" on page 3 and requires its one item, id 1867708, to be selected.
    void wantlist_shown() {
        ui.set_current_page(3);
        ui.user_type(C::wantlist_user_input, "me");
        ui.click(C::refresh_wantlist_button);
        ASSERT_EQ(ui.selection_of(C::wantlist_items_list), 0u) << status();
    }

    // What the action did: its first request, else the address it opened or copied, else the status.
    struct Mark {
        std::size_t requests, opened, copied, statuses;
    };
    // The counts before the press; effect_since reports only what grew past them.
    Mark mark() const {
        return {service.request_count(), platform.opened_urls.size(), ui.clipboard().size(),
                ui.text_history_of(C::status_label).size()};
    }
    // The effects are checked in a fixed order: a request wins over an opened address, which wins
    // over a copy, which wins over a status. An action that both sends a request and sets a status
    // is therefore reported by its request, e.g. "GET /database/search?per_page=50&q=quiet", with
    // the query only when there is one.
    std::string effect_since(const Mark& before) const {
        const auto requests = service.requests();
        if (requests.size() > before.requests) {
            const RecordedRequest& first = requests[before.requests];
            return first.method + " " + first.path + (first.query.empty() ? "" : "?" + first.query);
        }
        if (platform.opened_urls.size() > before.opened) {
            // back() is the latest address; the first new one is not looked for, so this assumes
            // one address per press.
            return "open " + platform.opened_urls.back();
        }
        if (ui.clipboard().size() > before.copied) {
            return "copy " + ui.clipboard().back();
        }
        if (ui.text_history_of(C::status_label).size() > before.statuses) {
            // The history only shows that the status was set; the text reported is the current
            // status.
            return "status " + status();
        }
        return "nothing";
    }
};

TEST_F(ActionsTest, EveryBindableActionHasItsOwnEffect) {
    struct Case {
        std::string_view action;
        std::function<void()> prepare;
        std::string effect;
    };
    // Kept in the program's data folder; the export cases queue it as the answer of the save
    // dialog.
    const std::filesystem::path export_file = platform.app_data_folder() / "export.csv";
    // The cases run in one window one after another, each preparing from whatever state the one
    // before left, and must be listed in the same order as kShortcutActions.
    const std::vector<Case> cases{
        {"search",
         [&] {
             ui.set_current_page(0);
             ui.user_type(C::search_query_input, "quiet");
         },
         "GET /database/search?per_page=50&q=quiet"},
        {"open-link",
         [&] {
             ui.set_current_page(0);
             ui.user_type(C::link_input, "https://www.discogs.com/label/9");
         },
         "GET /labels/9"},
        {"open-in-browser", [&] { searched(); }, "open https://www.discogs.com/release/1001"},
        {"open-selection", [&] { searched(); }, "GET /releases/1001"},
        {"add-to-collection", [&] { searched(); }, "POST /users/me/collection/folders/1/releases/1001"},
        {"add-to-wantlist", [&] { searched(); }, "PUT /users/me/wants/1001?rating=0"},
        {"copy-link", [&] { searched(); }, "copy https://www.discogs.com/release/1001"},
        {"refresh-release-stats", [&] { release_shown(); }, "GET /releases/1001/stats"},
        {"refresh-collection",
         [&] {
             ui.set_current_page(2);
             ui.user_type(C::collection_user_input, "me");
         },
         "GET /users/me/collection/folders"},
        {"save-collection-field",
         [&] {
             collection_shown();
             ui.user_type(C::field_value_box, "Clean");
         },
         "POST /users/me/collection/folders/1/releases/1001/instances/11/fields/3?value=Clean"},
        {"save-collection-rating",
         [&] {
             collection_shown();
             ui.user_select(C::collection_rating_combo, 5);
         },
         "POST /users/me/collection/folders/1/releases/1001/instances/11?folder_id=1&rating=5"},
        {"remove-collection-item", [&] { collection_shown(); },
         "DELETE /users/me/collection/folders/1/releases/1001/instances/11"},
        {"refresh-wantlist",
         [&] {
             ui.set_current_page(3);
             ui.user_type(C::wantlist_user_input, "me");
         },
         "GET /users/me/wants?per_page=100"},
        {"save-wantlist",
         [&] {
             wantlist_shown();
             ui.user_type(C::wantlist_notes_box, "Sealed");
         },
         "POST /users/me/wants/1867708?notes=Sealed&rating=4"},
        {"remove-wantlist-item", [&] { wantlist_shown(); }, "DELETE /users/me/wants/1867708"},
        {"validate-token",
         [&] {
             ui.set_current_page(4);
             ui.user_type(C::token_input, "other");
         },
         "GET /oauth/identity"},
        {"check-updates", [&] { ui.set_current_page(4); }, "GET /cratewise/latest.json"},
        {"save-settings", [&] { ui.set_current_page(4); }, "status " + english("StatusSettingsSaved")},
        {"load-more", [&] { searched(); }, "GET /database/search?page=2&per_page=50&q=quiet"},
        {"load-all", [&] { collection_shown(); }, "GET /users/me/collection/folders/0/releases?per_page=100"},
        {"export-collection",
         [&] {
             collection_shown();
             // The queued answer is what the save dialog returns, so the export writes this file
             // instead of waiting on a dialog.
             ui.save_dialog_answers.push_back(export_file);
         },
         "status " + catalogue::export_done_text(1, export_file, Localizer("en"))},
        {"export-wantlist",
         [&] {
             wantlist_shown();
             ui.save_dialog_answers.push_back(export_file);
         },
         "status " + catalogue::export_done_text(1, export_file, Localizer("en"))},
        {"repeat-last-status",
         [&] {
             ui.set_current_page(4);
             // Saving first gives a known last status; repeating it sets the same text again, so
             // the status history grows and the effect is that text.
             press("save-settings");
         },
         "status " + english("StatusSettingsSaved")},
    };

    // The table covers every action the Settings list offers, in its order.
    ASSERT_EQ(cases.size(), kShortcutActions.size());
    // Also checks the order, since press and the binding both go by index.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].action, kShortcutActions[i].id);
    }

    // A case's failure is labelled with its action, and the loop goes on to the next case.
    for (const Case& c : cases) {
        c.prepare();
        const Mark before = mark();
        press(c.action);
        EXPECT_EQ(effect_since(before), c.effect) << c.action;
    }
}

}  // namespace
}  // namespace cw::test
