#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "core/client/discogs_client.hpp"
#include "core/client/paging.hpp"
#include "core/json/json_helpers.hpp"
#include "core/localization/localizer.hpp"

namespace cw {

// The nine search modes; the value is also the position in the mode list.
enum class SearchMode { All, Release, Master, Artist, Label, Track, CatalogNumber, Barcode, UserProfile };

inline constexpr std::array<SearchMode, 9> kSearchModes = {
    SearchMode::All,           SearchMode::Release, SearchMode::Master,
    SearchMode::Artist,        SearchMode::Label,   SearchMode::Track,
    SearchMode::CatalogNumber, SearchMode::Barcode, SearchMode::UserProfile,
};

// The variant name, as stored in the settings ("All", ..., "UserProfile").
std::string_view search_mode_name(SearchMode mode);
std::optional<SearchMode> search_mode_from_name(std::string_view name);
// The message-catalog key of the mode's display name ("SearchModeLabelType" for Label).
std::string_view search_mode_display_key(SearchMode mode);
// A list position; anything outside 0 to 8 (or none, -1) counts as All.
SearchMode search_mode_from_index(int index);

// One fact of a search hit or related item: the catalog key of its label ("Info..."; empty for a fact that
// reads without a label) and its value, never blank.
struct ResultFact {
    std::string_view label_key;
    std::string value;

    bool operator==(const ResultFact&) const = default;
};

// One search hit or one item of a related list. Its words are put in the user's language only when it is
// shown, so that a list reads in the language chosen last.
struct SearchResult {
    std::string
        type_label;  // the service's type: "Release", "Master", "Artist", "Label", "User"; may be empty
    std::string title;
    std::vector<ResultFact> summary;
    std::string uri;
    std::string resource_url;
    std::int64_t id = 0;

    bool operator==(const SearchResult&) const = default;
};

// The word shown for a result's type: the catalog's Type... text for the five types the program opens, the
// service's own word for any other.
std::string type_word(std::string_view type_label, const Localizer& words);

// The facts as "Label: value" lines joined by CR LF, labels in the language of `words`.
std::string summary_text(const SearchResult& result, const Localizer& words);

// "Type. Title. Summary", or "Type. Title" when there is no summary; the type as type_word gives it.
std::string result_line(const SearchResult& result, const Localizer& words);

// The facts of `pairs` (label key, value) whose value is not blank, in order.
std::vector<ResultFact> result_facts(std::initializer_list<std::pair<std::string_view, std::string>> pairs);

// The parameters of a database search (every mode but UserProfile), including "per_page" = "50".
QueryParams search_params(std::string_view query, SearchMode mode);

// One database search hit; never fails, whatever the hit's shape.
SearchResult search_result_from_hit(const Json& hit);
// Every element of the answer's "results" array, in order; empty when there is no such array.
std::vector<SearchResult> search_results_from_answer(const Json& answer);

// Searches with the query as typed (the caller refuses a blank one). UserProfile is no database search:
// it looks up the trimmed query as an exact user name and yields exactly one result or an error.
Result<std::vector<SearchResult>> search(const DiscogsClient& client, std::string_view query, SearchMode mode,
                                         const AccessToken& token);
// One page of 50 hits with its pagination; page 1 is the request above. A user profile is one result on
// one page, without pagination.
Result<Paged<SearchResult>> search_results_page(const DiscogsClient& client, std::string_view query,
                                                SearchMode mode, std::int64_t page, const AccessToken& token);

}  // namespace cw
