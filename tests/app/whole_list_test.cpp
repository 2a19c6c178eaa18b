#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "core/catalogue/catalogue_store.hpp"
#include "pages_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;
using catalogue::ListKind;

constexpr std::uint32_t VK_ESCAPE = 0x1B;
constexpr int kEntries = 250;
constexpr int kPerPage = 100;

// Entry n (1 to 250) of a collection folder or a wantlist: release n, titled "Record 001" and so on.
std::string entry(ListKind kind, int n) {
    char title[16];
    std::snprintf(title, sizeof title, "Record %03d", n);
    const std::string release = std::to_string(n);
    const std::string basic =
        R"({"id": )" + release + R"(, "title": ")" + title +
        R"(", "year": 1999, "artists": [{"name": "Band"}], "labels": [{"name": "L", "catno": "C)" + release +
        R"("}], "formats": [{"name": "Vinyl", "qty": "1"}]})";
    if (kind == ListKind::Collection) {
        return R"({"id": )" + release + R"(, "instance_id": )" + std::to_string(1000 + n) +
               R"(, "folder_id": 1, "rating": 0, "basic_information": )" + basic + "}";
    }
    return R"({"id": )" + release + R"(, "rating": 0, "notes": "", "basic_information": )" + basic + "}";
}

// The page the request asks for, of entries `first` to 250 in pages of 100.
CannedAnswer page_of(ListKind kind, const RecordedRequest& request, int first = 1) {
    int page = 1;
    if (auto asked = request.params.find("page"); asked != request.params.end()) {
        page = std::stoi(asked->second);
    }
    const int count = kEntries - first + 1;
    const int pages = (count + kPerPage - 1) / kPerPage;
    std::string json = R"({"pagination": {"per_page": 100, "pages": )" + std::to_string(pages) +
                       R"(, "page": )" + std::to_string(page) + R"(, "items": )" + std::to_string(count) +
                       R"(, "urls": {}}, ")" + (kind == ListKind::Collection ? "releases" : "wants") +
                       R"(": [)";
    const int from = first + (page - 1) * kPerPage;
    for (int n = from; n <= std::min(kEntries, from + kPerPage - 1); ++n) {
        json += (n > from ? ", " : "") + entry(kind, n);
    }
    return json_answer(json + "]}");
}

class WholeListTest : public SignedInTest {
  protected:
    // What was done to the rows of `list` since the journal held `mark` entries.
    std::vector<std::string> rows_changes(ControlId list, std::size_t mark) const {
        std::vector<std::string> changes;
        for (std::size_t i = mark; i < ui.journal().size(); ++i) {
            if (ui.journal()[i].ends_with(": " + std::string(control_name(list)))) {
                changes.push_back(ui.journal()[i]);
            }
        }
        return changes;
    }

  protected:
    void answer_folders() {
        service.answer("GET", "/users/me/collection/folders",
                       json_answer(R"({"folders": [{"id": 0, "count": 250, "name": "All"},
                                                   {"id": 1, "count": 250, "name": "Uncategorized"}]})"));
    }
};

TEST_F(WholeListTest, LoadAllFillsTheListPageByPageAndKeepsTheCopy) {
    const struct {
        ListKind kind;
        int page;
        std::string path;
        ControlId user_input, list, load_all_item;
        std::string progress, done;
        // The pages, and for a collection whose folders were not shown yet their names.
        std::size_t requests;
        std::string folder_name;
    } cases[] = {
        {ListKind::Collection, 2, "/users/me/collection/folders/0/releases", C::collection_user_input,
         C::collection_items_list, C::collection_load_all_item, "Loading collection: page 1 of 3.",
         "Loaded 250 collection items.", 4, "Uncategorized"},
        {ListKind::Wantlist, 3, "/users/me/wants", C::wantlist_user_input, C::wantlist_items_list,
         C::wantlist_load_all_item, "Loading wantlist: page 1 of 3.", "Loaded 250 wantlist items.", 3, ""},
    };
    answer_folders();
    service.answer("GET", cases[0].path,
                   [](const RecordedRequest& r) { return page_of(ListKind::Collection, r); });
    service.answer("GET", cases[1].path,
                   [](const RecordedRequest& r) { return page_of(ListKind::Wantlist, r); });
    open_signed_in();
    for (const auto& c : cases) {
        ui.set_current_page(static_cast<std::size_t>(c.page));
        ui.user_type(c.user_input, "me");
        const std::size_t requests_before = service.requests().size();
        const std::size_t mark = status_mark();
        const std::size_t journal_mark = ui.journal().size();
        ui.context_menu(c.list);
        ui.choose(c.load_all_item);
        // Each page after the first only adds its rows; the end of the read, which changes no line, sets
        // none.
        const std::string name(control_name(c.list));
        EXPECT_EQ(
            rows_changes(c.list, journal_mark),
            (std::vector<std::string>{"items 100: " + name, "append 100: " + name, "append 50: " + name}));

        EXPECT_EQ(service.requests().size() - requests_before, c.requests);
        const auto& lines = ui.items_of(c.list);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kEntries));
        EXPECT_NE(lines.front().find("Record 001"), std::string::npos) << lines.front();
        EXPECT_NE(lines.back().find("Record 250"), std::string::npos) << lines.back();
        // Heard: the start with the real number of pages, and the end; the pages between are only shown.
        EXPECT_EQ(statuses_since(mark), (std::vector<std::string>{c.progress, c.done}));
        std::string last_page = c.progress;
        last_page.replace(last_page.find("page 1"), 6, "page 3");
        EXPECT_NE(std::find(ui.journal().begin(), ui.journal().end(), "status (quiet): " + last_page),
                  ui.journal().end());

        catalogue::CatalogueStore store(catalogue::catalogue_file(platform.local_data_folder()));
        auto kept = store.read_list(catalogue::ListKey{.user = "me", .kind = c.kind, .folder_id = 0});
        ASSERT_TRUE(kept);
        ASSERT_TRUE(kept->has_value());
        EXPECT_EQ((*kept)->items.size(), static_cast<std::size_t>(kEntries));
        EXPECT_EQ((*kept)->items.front().folder_name, c.folder_name);
    }
}

TEST_F(WholeListTest, OwnChangesReachTheCopy) {
    // Once release 1 is removed, the service lists it no more.
    int first = 1;
    service.answer("GET", "/users/me/wants",
                   [&](const RecordedRequest& r) { return page_of(ListKind::Wantlist, r, first); });
    service.answer("DELETE", "/users/me/wants/1", [&](const RecordedRequest&) {
        first = 2;
        return no_content();
    });
    service.answer("POST", "/users/me/wants/2", no_content());
    open_signed_in();
    ui.set_current_page(3);
    act("load-all");
    ASSERT_EQ(ui.items_of(C::wantlist_items_list).size(), static_cast<std::size_t>(kEntries));

    ui.user_select(C::wantlist_items_list, 1);
    ui.user_type(C::wantlist_notes_box, "Sealed");
    ui.user_select(C::wantlist_rating_combo, 4);
    ui.click(C::save_wantlist_button);
    ui.user_select(C::wantlist_items_list, 0);
    ui.click(C::remove_wantlist_button);

    catalogue::CatalogueStore store(catalogue::catalogue_file(platform.local_data_folder()));
    auto kept = store.read_list(catalogue::ListKey{.user = "me", .kind = ListKind::Wantlist, .folder_id = 0});
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->has_value());
    const auto& items = (*kept)->items;
    ASSERT_EQ(items.size(), static_cast<std::size_t>(kEntries - 1));
    EXPECT_EQ(items[0].release_id, 2);
    EXPECT_EQ(items[0].notes, "Sealed");
    EXPECT_EQ(items[0].rating, 4);

    // A refresh brings the kept wantlist up to date with one request.
    const std::size_t before = service.requests().size();
    ui.click(C::refresh_wantlist_button);
    EXPECT_EQ(service.requests().size() - before, 1u);
    EXPECT_EQ(ui.items_of(C::wantlist_items_list).size(), static_cast<std::size_t>(kEntries - 1));
}

// A removal that may or may not have been made leaves its entry marked; the next refresh reads the entry
// again and the copy takes the service's answer, instead of keeping an entry the service may no longer hold.
struct UnclearChange {
    const char* what;
    ListKind kind;
    int status;  // the removal's answer; the service removed the entry unless it refused it (4xx)
    std::size_t refresh_requests;
    std::size_t kept;
};

class UnclearChangeTest : public WholeListTest, public testing::WithParamInterface<UnclearChange> {};

TEST_P(UnclearChangeTest, IsReadAgainAtTheNextRefresh) {
    const UnclearChange& c = GetParam();
    const bool wantlist = c.kind == ListKind::Wantlist;
    int first = 1;
    const std::string list_path = wantlist ? "/users/me/wants" : "/users/me/collection/folders/0/releases";
    const std::string reread_path = "/users/me/collection/releases/1";
    service.answer("GET", list_path, [&](const RecordedRequest& r) { return page_of(c.kind, r, first); });
    answer_folders();
    service.answer(
        "DELETE", wantlist ? "/users/me/wants/1" : "/users/me/collection/folders/1/releases/1/instances/1001",
        [&](const RecordedRequest&) {
            if (c.status >= 500) {
                first = 2;
            }
            return json_answer(R"({"message": "Not now."})", c.status);
        });
    service.answer("GET", reread_path, json_answer(R"({"releases": []})"));
    open_signed_in();
    ui.set_current_page(wantlist ? 3 : 2);
    ui.user_type(wantlist ? C::wantlist_user_input : C::collection_user_input, "me");
    act("load-all");
    const ControlId list = wantlist ? C::wantlist_items_list : C::collection_items_list;
    ASSERT_EQ(ui.items_of(list).size(), static_cast<std::size_t>(kEntries));
    ui.user_select(list, 0);
    ui.click(wantlist ? C::remove_wantlist_button : C::remove_from_collection_button);

    const std::size_t before = service.requests().size();
    ui.click(wantlist ? C::refresh_wantlist_button : C::refresh_collection_button);
    std::size_t list_requests = 0;
    const auto requests = service.requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
        const std::string& path = requests[i].path;
        list_requests += path == list_path || path == reread_path ? 1 : 0;
    }
    EXPECT_EQ(list_requests, c.refresh_requests);
    EXPECT_EQ(ui.items_of(list).size(), c.kept);
    catalogue::CatalogueStore store(catalogue::catalogue_file(platform.local_data_folder()));
    auto kept = store.read_list(catalogue::ListKey{.user = "me", .kind = c.kind, .folder_id = 0});
    ASSERT_TRUE(kept && *kept);
    EXPECT_EQ((*kept)->items.size(), c.kept);
    EXPECT_TRUE(store.read_unsure("me", c.kind).value().empty());
}

// The wantlist's entry is looked for from where the copy puts it (these entries carry no date, so every
// page); the collection's is read with the instances of its release.
INSTANTIATE_TEST_SUITE_P(
    WholeList, UnclearChangeTest,
    testing::Values(UnclearChange{"WantlistServerFailure", ListKind::Wantlist, 503, 4, kEntries - 1},
                    UnclearChange{"WantlistRefused", ListKind::Wantlist, 404, 1, kEntries},
                    UnclearChange{"CollectionServerFailure", ListKind::Collection, 502, 2, kEntries - 1}),
    [](const testing::TestParamInfo<UnclearChange>& info) { return std::string(info.param.what); });

// A Load all cut short keeps what arrived as a part, says so, and Load more and Load all go on from there.
TEST_F(WholeListTest, ALoadAllCutShortKeepsAPartAndSaysWhatIsKept) {
    auto gate = std::make_shared<std::atomic<int>>(0);  // 1: page 2 asked for; 2: let it go
    bool fail = false;
    service.answer("GET", "/users/me/wants", [&, gate](const RecordedRequest& r) {
        if (r.params.count("page") != 0 && r.params.find("page")->second == "2" && *gate == 0) {
            *gate = 1;
            for (int wait = 0; *gate == 1 && wait < 2000; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (fail) {
                return json_answer(R"({"message": "Not found."})", 404);
            }
        }
        return page_of(ListKind::Wantlist, r);
    });
    open_signed_in();
    ui.set_current_page(3);
    ui.user_type(C::wantlist_user_input, "me");
    ui.save_dialog_answers.push_back(platform.app_data_folder() / "part.csv");
    const auto held_at_page_2 = [&] {
        ui.auto_settle = false;
        run_action(*app, "load-all");
        for (int wait = 0; *gate != 1 && wait < 2000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ui.run_posted();
        }
        ASSERT_EQ(*gate, 1);
        ui.run_posted(std::chrono::milliseconds(50));
        ASSERT_EQ(ui.items_of(C::wantlist_items_list).size(), 100u);
    };

    // Cancelled with page 2 on its way; "Still working" meanwhile quotes the page reached.
    held_at_page_2();
    ui.click(C::refresh_wantlist_button);
    EXPECT_EQ(status(), "Still working: Loading wantlist: page 1 of 3. Press Escape to cancel.");
    ui.press_key(C::wantlist_items_list, VK_ESCAPE);
    EXPECT_EQ(status(), "Cancelled. 100 of 250 entries loaded.");
    *gate = 2;
    ui.auto_settle = true;
    ui.settle();
    EXPECT_EQ(ui.items_of(C::wantlist_items_list).size(), 100u);
    std::size_t before = service.requests().size();
    act("load-more");
    EXPECT_EQ(service.requests().size() - before, 1u) << "page 2 alone";
    EXPECT_EQ(ui.items_of(C::wantlist_items_list).size(), 200u);

    // Failed: said with the page it stopped at; Export says the list is a part.
    ui.user_type(C::wantlist_user_input, "me");
    ui.click(C::refresh_wantlist_button);
    ASSERT_EQ(ui.items_of(C::wantlist_items_list).size(), 100u);
    *gate = 0;
    fail = true;
    held_at_page_2();
    *gate = 2;
    ui.auto_settle = true;
    ui.settle();
    EXPECT_EQ(status(),
              "Stopped at page 2 of 3: Discogs request failed: users/me/wants. 100 of 250 entries loaded.");
    ui.context_menu(C::wantlist_items_list);
    ui.choose(C::wantlist_export_item);
    EXPECT_EQ(status(), "100 of 250 entries written; the list is not loaded whole.");

    // Load all reads only the pages not read.
    before = service.requests().size();
    act("load-all");
    EXPECT_EQ(service.requests().size() - before, 2u);
    EXPECT_EQ(ui.items_of(C::wantlist_items_list).size(), static_cast<std::size_t>(kEntries));
    EXPECT_EQ(status(), "Loaded 250 wantlist items.");
    catalogue::CatalogueStore store(catalogue::catalogue_file(platform.local_data_folder()));
    EXPECT_EQ(store.read_list({.user = "me", .kind = ListKind::Wantlist}).value()->items.size(),
              static_cast<std::size_t>(kEntries));
}

TEST_F(WholeListTest, ARefreshIsFollowedByABackgroundCheckThatFindsWhatChangedElsewhere) {
    // Titles changed on the web site after the list was kept whole. The service's limit is high, so that the
    // background's pacing (a third of it) takes milliseconds here; its reads (in the service's order, where a
    // refresh reads newest first) wait while `hold` is set.
    std::set<int> renamed;
    std::atomic<bool> hold{false};
    service.answer("GET", "/users/me/wants", [&](const RecordedRequest& r) {
        while (hold && r.params.find("sort") == r.params.end()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        CannedAnswer answer = page_of(ListKind::Wantlist, r);
        for (int n : renamed) {
            char title[16];
            std::snprintf(title, sizeof title, "Record %03d", n);
            const std::string from = std::string("\"") + title + "\"";
            if (auto at = answer.body.find(from); at != std::string::npos) {
                answer.body.replace(at, from.size(), std::string("\"") + title + " (remastered)\"");
            }
        }
        answer.headers.emplace_back("X-Discogs-Ratelimit", "6000");
        return answer;
    });
    open_signed_in(R"("keep_copy_fresh": true)");
    ui.set_current_page(3);
    act("load-all");
    ASSERT_EQ(ui.items_of(C::wantlist_items_list).size(), static_cast<std::size_t>(kEntries));
    renamed = {10, 20};
    platform.clock += std::chrono::hours(48);

    // The refresh shows the copy and says its age; the user moves in the list while the check reads every
    // page beside it.
    std::size_t mark = status_mark();
    hold = true;
    ui.auto_settle = false;
    ui.click(C::refresh_wantlist_button);
    for (int i = 0; i < 400 && app->activity; ++i) {
        ui.run_posted(std::chrono::milliseconds(50));
    }
    ui.user_select(C::wantlist_items_list, 4);
    const std::size_t rows_mark = ui.journal().size();
    const auto focus = ui.focus();
    hold = false;
    ui.auto_settle = true;
    ui.settle();
    EXPECT_EQ(statuses_since(mark),
              (std::vector<std::string>{"Loading data...",
                                        "Loaded 250 wantlist items. The local copy was last read whole on "
                                        "2024-03-01.",
                                        "2 entries changed since your copy of 2024-03-01."}));
    const auto& lines = ui.items_of(C::wantlist_items_list);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kEntries));
    EXPECT_NE(lines[9].find("Record 010 (remastered)"), std::string::npos) << lines[9];
    EXPECT_NE(lines[19].find("Record 020 (remastered)"), std::string::npos) << lines[19];
    EXPECT_EQ(ui.selection_of(C::wantlist_items_list), 4u);
    EXPECT_EQ(ui.focus(), focus);
    // Only the two lines that changed are set again.
    EXPECT_EQ(
        rows_changes(C::wantlist_items_list, rows_mark),
        (std::vector<std::string>{"set item 9: wantlist_items_list", "set item 19: wantlist_items_list"}));

    // Nothing changed since: the check says nothing, and the copy is no longer old.
    mark = status_mark();
    ui.click(C::refresh_wantlist_button);
    EXPECT_EQ(statuses_since(mark),
              (std::vector<std::string>{"Loading data...", "Loaded 250 wantlist items."}));
}

// A Load all cut short by the program's end goes on at the next start from the first page not read, unless
// the service's count says the list changed meanwhile.
TEST_F(WholeListTest, ALoadAllOfAnEarlierRunGoesOnWhereItStopped) {
    const struct {
        const char* what;
        std::int64_t kept_total;
        std::size_t requests;
    } cases[] = {
        {"the same count", kEntries, 2},
        {"a changed count", kEntries + 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<catalogue::CatalogueItem> first_page;
        for (int n = 1; n <= kPerPage; ++n) {
            first_page.push_back(
                catalogue::catalogue_item_from_want(nlohmann::json::parse(entry(ListKind::Wantlist, n))));
        }
        catalogue::CatalogueStore seed(catalogue::catalogue_file(platform.local_data_folder()));
        ASSERT_TRUE(seed.keep_pages({.user = "me", .kind = ListKind::Wantlist}, first_page, 1, 3,
                                    c.kept_total, true));
        service.answer("GET", "/users/me/wants",
                       [](const RecordedRequest& r) { return page_of(ListKind::Wantlist, r); });
        if (!app) {
            open_signed_in();
            ui.set_current_page(3);
        }
        ui.user_type(C::wantlist_user_input, "me");
        service.clear_requests();
        act("load-all");
        EXPECT_EQ(service.requests().size(), c.requests);
        const auto& lines = ui.items_of(C::wantlist_items_list);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kEntries));
        EXPECT_NE(lines.back().find("Record 250"), std::string::npos) << lines.back();
        EXPECT_EQ(status(), "Loaded 250 wantlist items.");
        EXPECT_FALSE(seed.read_partial({.user = "me", .kind = ListKind::Wantlist}).value());
    }
}

TEST_F(WholeListTest, ARefusedPageWaitsAsAskedAndGoesOn) {
    int answers = 0;
    service.answer("GET", "/users/me/wants", [&](const RecordedRequest& r) {
        if (++answers == 2) {
            CannedAnswer refused = json_answer(R"({"message": "You are making requests too quickly."})", 429);
            refused.headers.push_back({"Retry-After", "1"});
            return refused;
        }
        return page_of(ListKind::Wantlist, r);
    });
    open_signed_in();
    ui.set_current_page(3);
    ui.user_type(C::wantlist_user_input, "me");
    act("load-all");

    EXPECT_EQ(ui.items_of(C::wantlist_items_list).size(), static_cast<std::size_t>(kEntries));
    EXPECT_EQ(status(), "Loaded 250 wantlist items.");
    const auto& said = ui.text_history_of(C::status_label);
    EXPECT_NE(std::find(said.begin(), said.end(), "Discogs asks to wait; going on in 1 second."), said.end());
}

TEST_F(WholeListTest, AFilterSetBeforeLoadAllAndLoadMoreStaysApplied) {
    answer_folders();
    service.answer("GET", "/users/me/collection/folders/0/releases",
                   [](const RecordedRequest& r) { return page_of(ListKind::Collection, r); });
    open_signed_in();
    ui.set_current_page(2);
    ui.user_type(C::collection_user_input, "me");
    ui.user_type(C::collection_filter_input, "record 24");
    act("load-all");
    const auto& lines = ui.items_of(C::collection_items_list);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_NE(lines.front().find("Record 240"), std::string::npos) << lines.front();
    EXPECT_EQ(status(), "Loaded 250 collection items. 10 of 250 shown.");

    // Pages read one by one narrow the same way.
    service.answer("GET", "/users/me/wants",
                   [](const RecordedRequest& r) { return page_of(ListKind::Wantlist, r); });
    ui.set_current_page(3);
    ui.user_type(C::wantlist_filter_input, "record 1");
    ui.user_type(C::wantlist_user_input, "me");
    ui.click(C::refresh_wantlist_button);
    EXPECT_EQ(ui.items_of(C::wantlist_items_list).size(), 1u) << "Record 100";
    const std::size_t mark = ui.journal().size();
    act("load-more");
    EXPECT_EQ(ui.items_of(C::wantlist_items_list).size(), 100u) << "Record 100 to 199";
    // The page's matches follow the lines shown.
    EXPECT_EQ(rows_changes(C::wantlist_items_list, mark),
              (std::vector<std::string>{"append 99: wantlist_items_list"}));
    EXPECT_TRUE(status().ends_with(" 100 of 200 shown.")) << status();
}

TEST_F(WholeListTest, LoadAllWithoutAUserAsksForOne) {
    open_signed_in();
    ui.set_current_page(3);
    ui.user_type(C::wantlist_user_input, " ");
    const std::size_t requests_before = service.requests().size();
    act("load-all");
    EXPECT_EQ(status(), english("WantlistUserMissingMessage"));
    EXPECT_EQ(service.requests().size(), requests_before);
}

}  // namespace
}  // namespace cw::test
