// Any answer the service could send, through every reader of records and every renderer of details.
// Readers never fail on the shape of an answer, and text built from valid text stays valid text.
#include <cstdint>
#include <string>
#include <vector>

#include "core/client/collection.hpp"
#include "core/client/discogs_client.hpp"
#include "core/client/entities.hpp"
#include "core/client/related.hpp"
#include "core/client/search.hpp"
#include "core/client/wantlist.hpp"
#include "core/details/entity_details.hpp"
#include "core/details/markup.hpp"
#include "core/localization/localizer.hpp"
#include "core/text/text.hpp"
#include "fuzz_check.hpp"

using namespace cw;

namespace {

// Every text a reader or renderer returns passes through here; invalid UTF-8 aborts the run with
// the failed condition printed, so libFuzzer keeps the input.
void check_text(const std::string& text) {
    FUZZ_CHECK(text::is_valid_utf8(text));
}

// Checks the four text fields of one search or related result, then each summary fact, which must
// be non-blank as well as valid, then the two texts composed from the result in the chosen
// language.
void check_result(const SearchResult& result, const Localizer& words) {
    for (const std::string* text : {&result.type_label, &result.title, &result.uri, &result.resource_url}) {
        check_text(*text);
    }
    for (const ResultFact& fact : result.summary) {
        check_text(fact.value);
        FUZZ_CHECK(!text::is_blank(fact.value));
    }
    check_text(summary_text(result, words));
    check_text(result_line(result, words));
}

// An entity's summary opens with the id that was asked for ("Release ID: 1" in English), and its raw JSON
// reads back as the answer.
void check_entity(const EntityDetails& details, const Json& answer, std::string_view id_key, std::int64_t id,
                  const Localizer& words) {
    // The expected first line is the localized key, a colon and the id in decimal, e.g. "Release
    // ID: 1"; a negative id from the input bytes prints with its minus sign.
    const std::string first = words.text(id_key) + ": " + std::to_string(id);
    // The summary is exactly that line or that line followed by kLineBreak, so an id of 12 never
    // passes as the start of "...: 123".
    FUZZ_CHECK(details.summary == first || details.summary.starts_with(first + std::string(kLineBreak)));
    // Reading raw_json back through the request layer's own parser must give a value equal to the
    // answer.
    auto again = parse_answer(details.raw_json);
    FUZZ_CHECK(again && *again == answer);
}

// The fields were rendered in one language, but the composed text is checked in every supported
// one.
void check_details(const EntityDetails& details, const std::vector<Localizer>& localizers) {
    for (const std::string* text :
         {&details.kind_label, &details.title, &details.subtitle, &details.summary, &details.tracklist,
          &details.credits, &details.identifiers, &details.notes, &details.raw_json, &details.web_url,
          &details.related_path, &details.related_title, &details.stats}) {
        check_text(*text);
    }
    for (const Localizer& localizer : localizers) {
        check_text(compose_details_text(details, localizer));
    }
}

// The element readers, on one value that may sit anywhere in an answer.
void read_element(const Json& element, const Localizer& words) {
    // Both readers get the same value whatever its shape, object, array, string or number, and
    // must still return valid text.
    check_result(search_result_from_hit(element), words);
    check_result(related_item_from_json(element), words);

    const CollectionFolder folder = collection_folder_from_json(element);
    check_text(folder.name);
    check_text(folder_label(folder));
    check_text(collection_field_from_json(element).name);
    const CollectionItem item = collection_item_from_json(element);
    check_text(collection_item_line(item, words));
    check_text(item.formats);
    for (const auto& [id, value] : item.field_values) {
        check_text(value);
    }
    for (const auto& [id, name] : item.field_names) {
        check_text(name);
    }
    const WantlistItem want = wantlist_item_from_json(element);
    check_text(wantlist_item_line(want, words));

    // Each line renderer is called on the bare element, as it would be on one entry of a list.
    for (auto render : {track_line, credit_line, identifier_line, video_line, format_line}) {
        check_text(render(element));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    // Built once per process, one Localizer per supported language.
    static const std::vector<Localizer> localizers = [] {
        std::vector<Localizer> all;
        for (const auto& language : kSupportedLanguages) {
            all.emplace_back(language.code);
        }
        return all;
    }();
    // Fewer than eight bytes cannot hold the id, so such inputs are skipped.
    if (size < 8) {
        return 0;
    }
    // The first eight bytes are the id that was requested; the rest is the answer body.
    std::int64_t id = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        // Big-endian: bytes 00 00 00 00 00 00 01 02 give 258; shifting as unsigned lets a first
        // byte of 0x80 or more turn into a negative id without signed overflow.
        id = static_cast<std::int64_t>((static_cast<std::uint64_t>(id) << 8) | data[i]);
    }
    const std::string_view body = fuzz::as_text(data + 8, size - 8);
    // A body that is not UTF-8 is dropped here, as the transport drops it before parsing.
    if (!text::is_valid_utf8(body)) {
        return 0;
    }
    // Only what the request layer accepts reaches the readers.
    auto answer = parse_answer(body);
    if (!answer) {
        return 0;
    }
    const Json& json = *answer;
    // Each input is read in one of the six languages.
    const Localizer& words = localizers[static_cast<std::uint64_t>(id) % localizers.size()];
    // plain_markup gets the raw body text, not the parsed value.
    check_text(plain_markup(body, words));

    for (const SearchResult& result : search_results_from_answer(json)) {
        check_result(result, words);
    }
    for (const SearchResult& result : related_items_from_answer(json)) {
        check_result(result, words);
    }
    const Identity identity = identity_from_answer(json);
    check_text(identity.display_name);
    check_text(collection_value_text(collection_value_from_json(json), words));
    check_text(release_stats_text(json, words));
    check_text(raw_json(json));

    // Each kind is built both by its details function and by its render function from the same
    // answer and id, and both must pass the same checks, opening with the key paired here.
    const struct {
        EntityDetails looked_up;
        EntityDetails rendered;
        std::string_view id_key;
    } entities[] = {
        {release_details(json, id, words), render_release(json, id, words), "InfoReleaseId"},
        {master_details(json, id, words), render_master(json, id, words), "InfoMasterId"},
        {artist_details(json, id, words), render_artist(json, id, words), "InfoArtistId"},
        {label_details(json, id, words), render_label(json, id, words), "InfoLabelId"},
    };
    for (const auto& entity : entities) {
        for (const EntityDetails* details : {&entity.looked_up, &entity.rendered}) {
            check_details(*details, localizers);
            check_entity(*details, json, entity.id_key, id, words);
        }
    }
    // A user profile takes no id, so only its texts and the raw JSON round trip are checked.
    for (const EntityDetails& profile :
         {user_profile_details(json, words), render_user_profile(json, words)}) {
        check_details(profile, localizers);
        auto again = parse_answer(profile.raw_json);
        FUZZ_CHECK(again && *again == json);
    }

    // Element readers see the top-level value, each of its members and each member's members;
    // deeper values reach only the answer-level readers above.
    read_element(json, words);
    if (json.is_structured()) {
        for (const Json& element : json) {
            read_element(element, words);
            if (element.is_structured()) {
                for (const Json& inner : element) {
                    read_element(inner, words);
                }
            }
        }
    }
    for (auto render : {track_line, credit_line, identifier_line, video_line, format_line}) {
        // list_section is given a pointer to the whole answer and one renderer per call.
        check_text(list_section(&json, render));
    }
    return 0;
}
