/*
 * Checks the CSV export end to end. It covers the quoting and formula neutering of a single cell,
 * the header and rows list_csv builds for a collection and for a wantlist, and writing the text to
 * a scratch folder, including the failure for a missing folder. It also checks the wording of the
 * finished message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalogue/csv_export.hpp"
#include "scratch_folder.hpp"

namespace cw::catalogue {
namespace {

// Every cell is quoted: a spreadsheet whose separator is ";" would split an unquoted "x;=cmd" into a formula.
TEST(CsvExport, CellsAreQuotedAsRfc4180SaysAndFormulasMadeInert) {
    // Quotes are doubled, CR and LF stay inside the quotes, and non-ASCII bytes pass through
    // unchanged. A leading =, +, -, @ or tab gets an apostrophe. A formula character anywhere but
    // first adds nothing, because the outer quotes already keep it in one cell.
    const struct {
        const char* value;
        const char* cell;
    } cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"Crosby, Stills & Nash", "\"Crosby, Stills & Nash\""},
        {"12\" single", "\"12\"\" single\""},
        {"first line\r\nsecond", "\"first line\r\nsecond\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"Łódź – Żółć 日本", "\"Łódź – Żółć 日本\""},
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"x;=HYPERLINK(\"http://x\")", "\"x;=HYPERLINK(\"\"http://x\"\")\""},
        {"+1 555", "\"'+1 555\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tTAB", "\"'\tTAB\""},
        {"a=b", "\"a=b\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csv_cell(c.value), c.cell) << c.value;
}

// A row as the export writes it: every cell quoted.
std::string row(const std::vector<std::string>& cells) {
    // The helper does no escaping, so expected cells are written already escaped, as in "'=cmd"
    // and the doubled quotes.
    std::string out;
    for (const std::string& cell : cells)
        out += (out.empty() ? "\"" : ",\"") + cell + "\"";
    return out + "\r\n";
}

TEST(CsvExport, AListBecomesAHeaderAndOneRowPerEntry) {
    const std::vector<CatalogueItem> collection = {
        {.release_id = 1001,
         .folder_name = "Jazz",
         .artist = "Night Shift, Day Crew",
         .title = "Static Rooms",
         .label = "Kreis",
         .catalog_number = "KR 007",
         .format = "Vinyl, 2, LP\r\nFile, MP3",
         .year = 1998,
         .fields = {{.id = 3, .name = "Notes", .value = "=cmd"},
                    {.id = 1, .name = "Media Condition", .value = "Mint (M)"}},
         .rating = 4,
         .date_added = "2014-07-16T15:03:59-07:00"},
        {.release_id = 1002, .folder_name = "Uncategorized", .artist = "Łona", .title = "Nic"},
    };
    // The text starts with the UTF-8 byte order mark. Each custom field adds a "Collection <name>"
    // column, and Media Condition (id 1) comes before Notes (id 3) although the item lists Notes
    // first. Multi-line formats are joined with " + ", and members left unset give empty cells.
    EXPECT_EQ(list_csv(ListKind::Collection, collection),
              "\xEF\xBB\xBF" +
                  row({"Catalog#", "Artist", "Title", "Label", "Format", "Rating", "Released", "release_id",
                       "CollectionFolder", "Date Added", "Collection Media Condition", "Collection Notes"}) +
                  row({"KR 007", "Night Shift, Day Crew", "Static Rooms", "Kreis", "Vinyl, 2, LP + File, MP3",
                       "4", "1998", "1001", "Jazz", "2014-07-16T15:03:59-07:00", "Mint (M)", "'=cmd"}) +
                  row({"", "Łona", "Nic", "", "", "", "", "1002", "Uncategorized", "", "", ""}));
    const std::vector<CatalogueItem> wantlist = {{.release_id = 5006,
                                                  .artist = "Radio Ghosts",
                                                  .title = "Second Signals",
                                                  .notes = "only \"first\" press",
                                                  .rating = 5}};
    // A wantlist swaps the folder and custom field columns for Notes and Date Added.
    EXPECT_EQ(list_csv(ListKind::Wantlist, wantlist),
              "\xEF\xBB\xBF" +
                  row({"Catalog#", "Artist", "Title", "Label", "Format", "Rating", "Released", "release_id",
                       "Notes", "Date Added"}) +
                  row({"", "Radio Ghosts", "Second Signals", "", "", "5", "", "5006",
                       "only \"\"first\"\" press", ""}));

    testing::ScratchFolder scratch;
    const auto file = scratch / "collection.csv";
    ASSERT_TRUE(write_csv_file(file, list_csv(ListKind::Wantlist, wantlist)));
    EXPECT_EQ(testing::read_file(file), list_csv(ListKind::Wantlist, wantlist));
    // The parent folder does not exist, so the write fails, and its error carries the
    // ExportFailedTemplate wording.
    auto failed = write_csv_file(scratch / "missing" / "x.csv", "a");
    ASSERT_FALSE(failed);
    ASSERT_NE(failed.error().wording(), nullptr);
    EXPECT_EQ(failed.error().wording()->key, "ExportFailedTemplate");
    // The file's name is said, not the folders leading to it.
    EXPECT_EQ(export_done_text(2, file, Localizer("en")), "Exported 2 rows to collection.csv.");
}

}  // namespace
}  // namespace cw::catalogue
