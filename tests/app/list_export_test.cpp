/*
 * Tests exporting the collection and the wantlist to CSV files from each list's context menu. The
 * fixture signs in against a fake service that answers one entry per list, including the year and
 * the date added. Each test then refreshes a list, answers the save dialog through
 * save_dialog_answers, and compares the written file byte for byte along with the status. A
 * cancelled dialog and a folder that does not exist are checked for what they say and for sending
 * no request.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/catalogue/csv_export.hpp"
#include "pages_fixture.hpp"

namespace cw::test {
namespace {

using C = ControlId;

// Each expected file begins with these bytes, ahead of the header line.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// One entry in each list, with what only the local copy keeps of it: the year and the date added.
class ListExportTest : public SignedInTest {
  protected:
    void SetUp() override {
        // Folder 0 holds the entries, and folder 1 is named by the entry's folder_id. That is why
        // the exported CollectionFolder cell reads Uncategorized.
        service.answer("GET", "/users/me/collection/folders",
                       json_answer(R"({"folders": [{"id": 0, "count": 1, "name": "All"},
                                                   {"id": 1, "count": 1, "name": "Uncategorized"}]})"));
        service.answer("GET", "/users/me/collection/fields", json_answer(R"({"fields": []})"));
        service.answer("GET", "/users/me/collection/value", json_answer(R"({"median": "$2.00"})"));
        // The title holds a comma, which must stay inside one quoted cell.
        service.answer(
            "GET", "/users/me/collection/folders/0/releases",
            json_answer(std::string(kPagination) + R"(, "releases": [{"id": 1001, "instance_id": 11,
            "folder_id": 1, "rating": 3, "date_added": "2014-07-16T16:20:21-07:00",
            "basic_information": {"id": 1001, "title": "Quiet, Harbour", "year": 2006,
                "artists": [{"name": "Band"}], "labels": [{"name": "L", "catno": "C1"}],
                "formats": [{"name": "CDr", "qty": "1"}]}}]})"));
        service.answer("GET", "/users/me/wants",
                       json_answer(std::string(kPagination) + R"(, "wants": [{"id": 1867708, "rating": 4,
            "notes": "Mint", "date_added": "2015-01-02T03:04:05Z",
            "basic_information": {"id": 1867708, "title": "Year Zero", "year": 2007,
                "artists": [{"name": "Band"}]}}]})"));
        open_signed_in();
    }

    // This prefix opens the JSON object without closing it. Each answer appends its list and the
    // closing brace.
    static constexpr std::string_view kPagination =
        R"({"pagination": {"page": 1, "pages": 1, "per_page": 100, "items": 1, "urls": {}})";

    // Exported files are written under the platform's app data folder.
    std::filesystem::path file(std::string_view name) { return platform.app_data_folder() / name; }

    static std::string contents(const std::filesystem::path& path) {
        // Binary mode keeps the \r\n line ends and the leading bytes exactly as they were written.
        std::ifstream in(path, std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        return read.str();
    }

    struct ListCase {
        std::size_t page;
        ControlId user_input, refresh_button, list, load_all_item, export_item;
    };
    static constexpr ListCase kCollection{2,
                                          C::collection_user_input,
                                          C::refresh_collection_button,
                                          C::collection_items_list,
                                          C::collection_load_all_item,
                                          C::collection_export_item};
    static constexpr ListCase kWantlist{3,
                                        C::wantlist_user_input,
                                        C::refresh_wantlist_button,
                                        C::wantlist_items_list,
                                        C::wantlist_load_all_item,
                                        C::wantlist_export_item};

    // The typed user's list must show exactly one line before any menu item is chosen. If it does
    // not, the status is printed to explain the failure.
    void show(const ListCase& list) {
        ui.set_current_page(list.page);
        ui.user_type(list.user_input, "me");
        ui.click(list.refresh_button);
        ASSERT_EQ(ui.items_of(list.list).size(), 1u) << status();
    }
    void choose(const ListCase& list, ControlId item) {
        ui.context_menu(list.list);
        ui.choose(item);
    }
};

// The entries themselves are written (the year and the date added too), whether the list was read a page at a
// time or kept whole, every cell quoted.
TEST_F(ListExportTest, WritesTheEntriesShownWholeWhetherReadByPageOrKeptWhole) {
    // Lines end in \r\n and every cell is quoted. The format cell joins the format's name and
    // quantity, which gives "CDr, 1".
    const std::string collection_csv =
        "\"Catalog#\",\"Artist\",\"Title\",\"Label\",\"Format\",\"Rating\",\"Released\",\"release_id\","
        "\"CollectionFolder\",\"Date Added\"\r\n"
        "\"C1\",\"Band\",\"Quiet, Harbour\",\"L\",\"CDr, 1\",\"3\",\"2006\",\"1001\",\"Uncategorized\","
        "\"2014-07-16T16:20:21-07:00\"\r\n";
    // The wanted entry has no labels or formats, so Catalog#, Label and Format are empty quoted
    // cells. Notes takes the place of CollectionFolder.
    const std::string wantlist_csv =
        "\"Catalog#\",\"Artist\",\"Title\",\"Label\",\"Format\",\"Rating\",\"Released\",\"release_id\","
        "\"Notes\",\"Date Added\"\r\n"
        "\"\",\"Band\",\"Year "
        "Zero\",\"\",\"\",\"4\",\"2007\",\"1867708\",\"Mint\",\"2015-01-02T03:04:05Z\"\r\n";
    const struct {
        std::string name;
        ListCase list;
        bool load_all;
        std::string csv;
    } cases[] = {
        {"collection lines", kCollection, false, collection_csv},
        {"collection kept whole", kCollection, true, collection_csv},
        {"wantlist lines", kWantlist, false, wantlist_csv},
        {"wantlist kept whole", kWantlist, true, wantlist_csv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.list);
        // Load-all keeps the whole list before the export; the file must match the one written
        // from the paged read.
        if (c.load_all) {
            choose(c.list, c.list.load_all_item);
        }
        const std::filesystem::path chosen = file(c.name + ".csv");
        // The answer is queued before the menu choice, so the save dialog that opens returns this
        // path.
        ui.save_dialog_answers.push_back(chosen);
        choose(c.list, c.list.export_item);

        EXPECT_EQ(contents(chosen), std::string(kBom) + c.csv);
        // The done message is built from the count of 1 and the chosen path.
        EXPECT_EQ(status(), catalogue::export_done_text(1, chosen, Localizer("en")));
    }
    // The first dialog came from the collection cases and the last from the wantlist cases.
    EXPECT_EQ(ui.save_dialogs().front().default_name, "collection.csv");
    EXPECT_EQ(ui.save_dialogs().front().title, english("ShortcutExportCollectionAction"));
    EXPECT_EQ(ui.save_dialogs().back().default_name, "wantlist.csv");
    EXPECT_EQ(ui.save_dialogs().back().type_name, english("ExportFileType"));
    EXPECT_EQ(ui.save_dialogs().back().extension, "csv");
}

TEST_F(ListExportTest, ACancelledDialogDoesNothingAndAFailedWriteIsSaid) {
    show(kWantlist);
    const std::size_t mark = status_mark();
    const std::size_t requests = service.request_count();
    // No answer is queued, so the dialog is cancelled. Nothing is said and no busy state is left
    // behind.
    choose(kWantlist, C::wantlist_export_item);
    EXPECT_EQ(ui.save_dialogs().size(), 1u);
    EXPECT_EQ(statuses_since(mark), std::vector<std::string>{});
    EXPECT_FALSE(ui.busy());

    // A folder that is not there cannot take the file; the user hears which file failed.
    const std::filesystem::path nowhere = file("missing") / "wantlist.csv";
    ui.save_dialog_answers.push_back(nowhere);
    choose(kWantlist, C::wantlist_export_item);
    EXPECT_EQ(status(), english("ErrorPrefix") + ": " +
                            Localizer("en").format("ExportFailedTemplate", {nowhere.string()}));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // The request count is taken before the first choice, so it covers both export attempts.
    EXPECT_EQ(service.request_count(), requests) << "an export reads nothing from the service";
}

}  // namespace
}  // namespace cw::test
