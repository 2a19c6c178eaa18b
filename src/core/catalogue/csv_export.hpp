#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/catalogue/catalogue_item.hpp"
#include "core/localization/localizer.hpp"

namespace cw::catalogue {

// One CSV cell (RFC 4180), always quoted, quotes doubled: a spreadsheet whose separator is ";" (as in most
// languages but English) would otherwise split an unquoted "x;=HYPERLINK(...)" into a cell it runs as a
// formula. A cell a spreadsheet would run as a formula (starting with =, +, -, @, a tab or CR) gets a leading
// apostrophe, so it is shown as text.
std::string csv_cell(std::string_view value);

// A whole list as CSV: UTF-8 with a byte-order mark (so that spreadsheets read it as UTF-8), a header row,
// one row per entry, each row ended by CR LF. A collection's columns are those of Discogs' own export:
// Catalog#, Artist, Title, Label, Format, Rating, Released, release_id, CollectionFolder, Date Added, then
// one "Collection <field name>" column per custom field (by field id); a wantlist's: Catalog#, Artist, Title,
// Label, Format, Rating, Released, release_id, Notes, Date Added. Formats are joined by " + ".
std::string list_csv(ListKind kind, const std::vector<CatalogueItem>& items);

// Writes `csv` to `file` whole (a crash leaves the old file or the new one, never a part).
Result<void> write_csv_file(const std::filesystem::path& file, std::string_view csv);

// "Exported 1540 rows to collection.csv." (the file's name, not its folder) in the language of `words`.
std::string export_done_text(std::size_t rows, const std::filesystem::path& file, const Localizer& words);

}  // namespace cw::catalogue
