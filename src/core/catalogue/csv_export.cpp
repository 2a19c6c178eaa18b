/*
 * Turns a list of catalogue entries into the text of a CSV file and writes it out. list_csv builds
 * the header from the list's kind (for a collection, also from every custom field any entry
 * carries), then one row per entry, each row going cell by cell through csv_cell by way of
 * append_row. write_csv_file hands the finished text to replace_file_contents, and
 * export_done_text words the result for the status line.
 */
#include "core/catalogue/csv_export.hpp"

#include <map>

#include "core/json/json_helpers.hpp"
#include "core/text/text.hpp"
#include "os/file_replace.hpp"

namespace cw::catalogue {
namespace {

// Copies the path's UTF-8 bytes as they are, so a name outside ASCII reaches messages as UTF-8
// whatever the platform's narrow encoding.
std::string path_text(const std::filesystem::path& file) {
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRowEnd = "\r\n";

// Cells are joined by commas with none after the last; every cell, an empty one too, comes out
// quoted.
void append_row(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += ',';
        out += csv_cell(cells[i]);
    }
    out += kRowEnd;
}

// Splits at each kLineBreak and joins the non-empty lines with " + ": lines "LP" and "Album" give
// "LP + Album", and an empty line or a break at either end adds no extra separator.
std::string formats_text(const std::string& formats) {
    std::string out;
    for (std::size_t start = 0; start <= formats.size();) {
        std::size_t end = formats.find(kLineBreak, start);
        std::string_view line = std::string_view(formats).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) {
            if (!out.empty())
                out += " + ";
            out += line;
        }
        if (end == std::string::npos)
            break;
        start = end + kLineBreak.size();
    }
    return out;
}

// A year or rating of 0 becomes an empty cell rather than "0".
std::string number_or_blank(std::int64_t value) {
    return value != 0 ? std::to_string(value) : std::string();
}

}  // namespace

std::string csv_cell(std::string_view value) {
    std::string cell = "\"";
    // The apostrophe goes inside the quotes, so =1+1 is written as "'=1+1" and still parses as one
    // field.
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos)
        cell += '\'';
    for (char c : value) {
        // A quote inside is doubled: say "hi" is written as "say ""hi""".
        if (c == '"')
            cell += '"';
        cell += c;
    }
    cell += '"';
    return cell;
}

std::string list_csv(ListKind kind, const std::vector<CatalogueItem>& items) {
    std::string out(kByteOrderMark);
    std::vector<std::string> header = {"Catalog#", "Artist", "Title",    "Label",
                                       "Format",   "Rating", "Released", "release_id"};
    // Ordered by field id, so the custom columns keep one order in the header and in every row;
    // emplace keeps the first name seen for an id.
    std::map<std::int64_t, std::string> fields;
    if (kind == ListKind::Collection) {
        for (const CatalogueItem& item : items) {
            for (const FieldValue& field : item.fields)
                fields.emplace(field.id, field.name);
        }
        header.insert(header.end(), {"CollectionFolder", "Date Added"});
        // The file's column names are English, as the service's own export has them.
        for (const auto& [id, name] : fields)
            header.push_back("Collection " + (text::is_blank(name) ? "Field " + std::to_string(id) : name));
    } else {
        header.insert(header.end(), {"Notes", "Date Added"});
    }
    append_row(out, header);
    for (const CatalogueItem& item : items) {
        std::vector<std::string> row = {item.catalog_number,
                                        item.artist,
                                        item.title,
                                        item.label,
                                        formats_text(item.format),
                                        number_or_blank(item.rating),
                                        number_or_blank(item.year),
                                        std::to_string(item.release_id)};
        if (kind == ListKind::Collection) {
            row.insert(row.end(), {item.folder_name, item.date_added});
            // One cell per field id of the header, so every row has as many cells as the header;
            // an entry without the field gets an empty cell, and one holding the id twice gives
            // its last value.
            for (const auto& [id, name] : fields) {
                std::string value;
                for (const FieldValue& field : item.fields) {
                    if (field.id == id)
                        value = field.value;
                }
                row.push_back(std::move(value));
            }
        } else {
            row.insert(row.end(), {item.notes, item.date_added});
        }
        append_row(out, row);
    }
    return out;
}

Result<void> write_csv_file(const std::filesystem::path& file, std::string_view csv) {
    // The error keeps its cause and gains a wording made from a template with the path, for the
    // user.
    auto written = replace_file_contents(file, csv);
    if (!written)
        return Error::wrap("failed to write " + path_text(file), written.error())
            .worded("ExportFailedTemplate", {path_text(file)});
    return success();
}

std::string export_done_text(std::size_t rows, const std::filesystem::path& file, const Localizer& words) {
    return words.format_count("StatusExportedTemplate", rows,
                              {std::to_string(rows), path_text(file.filename())});
}

}  // namespace cw::catalogue
