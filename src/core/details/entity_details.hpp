#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_helpers.hpp"
#include "core/localization/localizer.hpp"

namespace cw {

// One release, master release, artist, label or user profile as ready-made texts. A field with nothing to
// say is empty; an all-empty record stands for "nothing shown yet".
struct EntityDetails {
    // Present only for a release: the collection, wantlist and statistics actions need it.
    std::optional<std::int64_t> release_id;
    // Present only for a master release, so that the user hears whether they own a version of it.
    std::optional<std::int64_t> master_id;
    std::string kind_label;
    std::string title;
    std::string subtitle;
    std::string summary;
    std::string tracklist;
    std::string credits;
    std::string identifiers;
    std::string notes;
    std::string raw_json;
    std::string web_url;
    std::string related_path;
    std::string related_title;
    std::string stats;

    friend bool operator==(const EntityDetails&, const EntityDetails&) = default;
};

// Line renderers for one element of an answer's array; a non-object element reads as an empty object.
std::string track_line(const Json& track);
std::string credit_line(const Json& credit);
std::string identifier_line(const Json& identifier);
std::string video_line(const Json& video);
std::string format_line(const Json& format);

// The non-empty lines of `render` over the array `list`, in order, joined by CR LF; "" when not an array.
std::string list_section(JsonRef list, std::string (*render)(const Json&));

// Entity renderers: fill title, subtitle, summary, stats, tracklist, credits, identifiers, notes and
// raw_json from a lookup's answer. `id` is the id that was requested. Any answer shape is accepted. Line
// labels are the "Info..." texts of `words`; profiles and notes are read through plain_markup.
EntityDetails render_release(const Json& answer, std::int64_t id, const Localizer& words);
EntityDetails render_master(const Json& answer, std::int64_t id, const Localizer& words);
EntityDetails render_artist(const Json& answer, std::int64_t id, const Localizer& words);
EntityDetails render_label(const Json& answer, std::int64_t id, const Localizer& words);
EntityDetails render_user_profile(const Json& answer, const Localizer& words);

// The whole answer pretty-printed: two-space indent, LF line breaks, members sorted by name.
std::string raw_json(const Json& answer);

// The details tab's main text: the non-blank sections under their localized headings, blank line between.
std::string compose_details_text(const EntityDetails& details, const Localizer& localizer);

}  // namespace cw
