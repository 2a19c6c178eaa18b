/*
 * Turns the service's JSON entries for collection instances and wants into CatalogueItem records,
 * and converts those into the collection and wantlist item types. Both readers share
 * read_basic_information for the release fields. The collection reader adds instance, folder and
 * custom field values. Both turn date_added into seconds since the epoch through
 * seconds_since_epoch. item_key chooses the id an entry is known by in each kind of list, and
 * assign_folder_names fills in folder names once the items are read.
 */
#include "core/catalogue/catalogue_item.hpp"

#include <charconv>
#include <unordered_map>

#include "core/details/entity_details.hpp"
#include "core/text/text.hpp"

namespace cw::catalogue {
namespace {

void read_basic_information(JsonRef basic, CatalogueItem& item) {
    item.release_id = json_integer(json_member(basic, "id"));
    item.master_id = json_integer(json_member(basic, "master_id"));
    item.title = json_text(json_member(basic, "title"));
    // Artists, labels and catalogue numbers are each joined from their arrays by
    // join_distinct_field; formats go through list_section with format_line.
    item.artist = join_distinct_field(json_member(basic, "artists"), "name");
    item.label = join_distinct_field(json_member(basic, "labels"), "name");
    item.catalog_number = join_distinct_field(json_member(basic, "labels"), "catno");
    item.format = list_section(json_member(basic, "formats"), format_line);
    item.year = json_integer(json_member(basic, "year"));
}

void read_field_values(JsonRef notes, CatalogueItem& item) {
    // A null or non-array notes member adds no fields.
    if (notes == nullptr || !notes->is_array())
        return;
    for (const Json& note : *notes) {
        // The id comes from field_id, else from id, and a note is dropped when both give 0; its
        // name likewise falls back from field_name to name when blank.
        std::int64_t id = json_integer(json_member(note, "field_id"));
        if (id == 0)
            id = json_integer(json_member(note, "id"));
        if (id == 0)
            continue;
        std::string name = json_text(json_member(note, "field_name"));
        if (text::is_blank(name))
            name = json_text(json_member(note, "name"));
        item.fields.push_back(
            FieldValue{.id = id, .name = std::move(name), .value = json_text(json_member(note, "value"))});
    }
}

bool read_number(std::string_view text, std::size_t at, std::size_t length, int& out) {
    // Succeeds only when the span fits inside text and from_chars consumes all of it, so "2a" in a
    // two-digit slot fails rather than reading 2.
    if (at + length > text.size())
        return false;
    const char* first = text.data() + at;
    auto [end, error] = std::from_chars(first, first + length, out);
    return error == std::errc() && end == first + length;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
    // Counting years from March puts the leap day last. era counts 400-year cycles of 146097 days,
    // floored for negative years by subtracting 399. Trace for 1970-01-01: year becomes 1969, era
    // 4, year_of_era 369, day_of_year 306, day_of_era 135080, and 4*146097+135080-719468 gives 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::int64_t item_key(ListKind kind, const CatalogueItem& item) {
    // Collection entries are keyed by instance id; every other kind uses the release id.
    return kind == ListKind::Collection ? item.instance_id : item.release_id;
}

CatalogueItem catalogue_item_from_instance(const Json& instance) {
    CatalogueItem item;
    JsonRef basic = json_member(instance, "basic_information");
    read_basic_information(basic, item);
    // When basic_information gave release id 0, the instance's own id is used.
    if (item.release_id == 0)
        item.release_id = json_integer(json_member(instance, "id"));
    item.resource_url = json_text(json_member(basic, "resource_url"));
    item.instance_id = json_integer(json_member(instance, "instance_id"));
    item.folder_id = json_integer(json_member(instance, "folder_id"));
    item.rating = json_integer(json_member(instance, "rating"));
    item.date_added = json_text(json_member(instance, "date_added"));
    item.added_seconds = seconds_since_epoch(item.date_added);
    read_field_values(json_member(instance, "notes"), item);
    return item;
}

CatalogueItem catalogue_item_from_want(const Json& want) {
    CatalogueItem item;
    read_basic_information(json_member(want, "basic_information"), item);
    // The entry's own id is the release's, as the wantlist page reads it.
    item.release_id = json_integer(json_member(want, "id"));
    item.resource_url = json_text(json_member(want, "resource_url"));
    // Only wants read a notes text; collection entries read custom field values instead.
    item.notes = json_text(json_member(want, "notes"));
    item.rating = json_integer(json_member(want, "rating"));
    item.date_added = json_text(json_member(want, "date_added"));
    item.added_seconds = seconds_since_epoch(item.date_added);
    return item;
}

std::int64_t seconds_since_epoch(std::string_view t) {
    // Accepts YYYY-MM-DD, then T or a space, then HH:MM:SS, an optional fraction, and then Z,
    // nothing or ±HH:MM. Any other shape gives 0, as does a failed range check. The checks are
    // loose: day 31 passes in any month, and second 60 is allowed. Example:
    // "1970-01-01T01:00:00+01:00" gives 0 days plus 3600 seconds minus an offset of 3600, so 0.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (t.size() < 19 || t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != ' ') || t[13] != ':' ||
        t[16] != ':' || !read_number(t, 0, 4, year) || !read_number(t, 5, 2, month) ||
        !read_number(t, 8, 2, day) || !read_number(t, 11, 2, hour) || !read_number(t, 14, 2, minute) ||
        !read_number(t, 17, 2, second)) {
        return 0;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return 0;
    std::string_view zone = t.substr(19);
    if (!zone.empty() && zone.front() == '.') {  // fractions of a second do not count
        // Starts at 1 to step over the dot; all following digits are dropped.
        std::size_t digits = 1;
        while (digits < zone.size() && zone[digits] >= '0' && zone[digits] <= '9')
            ++digits;
        zone.remove_prefix(digits);
    }
    std::int64_t offset = 0;
    if (zone == "Z" || zone.empty()) {
        offset = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int zone_hours = 0, zone_minutes = 0;
        if (!read_number(zone, 1, 2, zone_hours) || !read_number(zone, 4, 2, zone_minutes))
            return 0;
        // A negative zone makes the offset negative, so subtracting it adds time: -08:00 gives
        // -28800, and the result is 8 hours past the local clock time.
        offset = (zone_hours * 60 + zone_minutes) * 60 * (zone[0] == '-' ? -1 : 1);
    } else {
        return 0;
    }
    return days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
}

void assign_folder_names(std::vector<CatalogueItem>& items, const std::vector<CollectionFolder>& folders) {
    // The map points at names inside folders, which outlives the map because the map ends with
    // this function. With duplicate folder ids, emplace keeps the first; items whose folder is not
    // found keep the folder_name they had.
    std::unordered_map<std::int64_t, const std::string*> names;
    for (const CollectionFolder& folder : folders)
        names.emplace(folder.id, &folder.name);
    for (CatalogueItem& item : items) {
        auto found = names.find(item.folder_id);
        if (found != names.end())
            item.folder_name = *found->second;
    }
}

CollectionItem to_collection_item(const CatalogueItem& item) {
    CollectionItem out{.title = item.title,
                       .artists = item.artist,
                       .labels = item.label,
                       .catalog_numbers = item.catalog_number,
                       .formats = item.format,
                       .resource_url = item.resource_url,
                       .release_id = item.release_id,
                       .instance_id = item.instance_id,
                       .folder_id = item.folder_id,
                       .rating = item.rating,
                       .field_values = {},
                       .field_names = {}};
    // When two fields share an id, the last one's value and name are kept.
    for (const FieldValue& field : item.fields) {
        out.field_values[field.id] = field.value;
        out.field_names[field.id] = field.name;
    }
    return out;
}

// Folder, instance and custom field values are not carried into the wantlist item.
WantlistItem to_wantlist_item(const CatalogueItem& item) {
    return WantlistItem{.title = item.title,
                        .artists = item.artist,
                        .notes = item.notes,
                        .resource_url = item.resource_url,
                        .release_id = item.release_id,
                        .rating = item.rating};
}

}  // namespace cw::catalogue
