#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "core/client/discogs_client.hpp"
#include "core/client/search.hpp"
#include "core/details/entity_details.hpp"
#include "core/link_resolver/link_resolver.hpp"

namespace cw {

inline constexpr std::string_view kUnsupportedResultTypePrefix = "Unsupported Discogs result type: ";
inline constexpr std::string_view kUnsupportedLinkTargetMessage = "Unsupported link target.";

// Entity lookups: one GET each, no query parameters. Any answer shape succeeds (blank texts); only the
// request itself can fail, with the request layer's error chain unchanged. The record's words (line labels,
// kind, related-list title) are those of `words`.
Result<EntityDetails> fetch_release(const DiscogsClient& client, std::int64_t id, const AccessToken& token,
                                    const Localizer& words);
Result<EntityDetails> fetch_master(const DiscogsClient& client, std::int64_t id, const AccessToken& token,
                                   const Localizer& words);
Result<EntityDetails> fetch_artist(const DiscogsClient& client, std::int64_t id, const AccessToken& token,
                                   const Localizer& words);
Result<EntityDetails> fetch_label(const DiscogsClient& client, std::int64_t id, const AccessToken& token,
                                  const Localizer& words);
// `username` is used unchanged (callers trim it) and percent-encoded into one path segment.
Result<EntityDetails> fetch_user_profile(const DiscogsClient& client, std::string_view username,
                                         const AccessToken& token, const Localizer& words);

// The record of a lookup's answer, with the kind's label, web address, related list and release id.
EntityDetails release_details(const Json& answer, std::int64_t id, const Localizer& words);
EntityDetails master_details(const Json& answer, std::int64_t id, const Localizer& words);
EntityDetails artist_details(const Json& answer, std::int64_t id, const Localizer& words);
EntityDetails label_details(const Json& answer, std::int64_t id, const Localizer& words);
EntityDetails user_profile_details(const Json& answer, const Localizer& words);

// Opens a list item by its type label (the service's own type, compared in ASCII lower case, exactly; never
// the word shown for it); "user" opens the profile named by the title. Any other type fails without a
// request.
Result<EntityDetails> open_search_result(const DiscogsClient& client, const SearchResult& result,
                                         const AccessToken& token, const Localizer& words);

// Opens a resolved link; an absent id is requested as 0. Unsupported fails without a request.
Result<EntityDetails> open_link_target(const DiscogsClient& client, const LinkTarget& target,
                                       const AccessToken& token, const Localizer& words);

// "Have: <n>" CR LF "Want: <n>" (labels of `words`) from the release's statistics, falling back to the
// community counts.
Result<std::string> fetch_release_stats(const DiscogsClient& client, std::int64_t release_id,
                                        const AccessToken& token, const Localizer& words);
std::string release_stats_text(const Json& answer, const Localizer& words);

}  // namespace cw
