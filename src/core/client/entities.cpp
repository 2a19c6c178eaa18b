/*
 * Fetches single entities from the service and turns each answer into an EntityDetails record.
 * Each fetch function builds the entity's path, sends one GET and passes the answer to the
 * matching details function. The details function renders the record and adds the kind label and
 * web address, plus a related list path and title for masters, artists and labels.
 * open_search_result and open_link_target pick a fetcher by type or kind. Release statistics are
 * fetched and formatted separately as two labelled lines.
 */
#include "core/client/entities.hpp"

#include <utility>

#include "core/text/text.hpp"

namespace cw {

namespace {

// Kind "release" with id 42 gives the web origin followed by "/release/42".
std::string web_address(std::string_view kind_path, std::int64_t id) {
    return std::string(kDiscogsWebOrigin) + "/" + std::string(kind_path) + "/" + std::to_string(id);
}

// The answer's own page address when it gives one, else the address built from the id.
std::string given_or_built_web_url(const Json& answer, std::string_view kind_path, std::int64_t id) {
    std::string uri = json_text(json_member(answer, "uri"));
    // A blank or absent "uri" falls back to the built address.
    return text::is_blank(uri) ? web_address(kind_path, id) : uri;
}

// Shared by the four id-based fetches. A request error is returned unchanged, and the renderer
// runs only on a parsed answer.
Result<EntityDetails> lookup(const DiscogsClient& client, const std::string& path, const AccessToken& token,
                             EntityDetails (*details)(const Json&, std::int64_t, const Localizer&),
                             std::int64_t id, const Localizer& words) {
    auto answer = client.request_json("GET", path, {}, token);
    if (!answer)
        return answer.error();
    return details(*answer, id, words);
}

}  // namespace

EntityDetails release_details(const Json& answer, std::int64_t id, const Localizer& words) {
    EntityDetails d = render_release(answer, id, words);
    d.release_id = id;
    d.kind_label = words.text("KindRelease");
    // Releases and masters prefer the answer's own "uri"; artists and labels below always get the
    // built address.
    d.web_url = given_or_built_web_url(answer, "release", id);
    return d;
}

EntityDetails master_details(const Json& answer, std::int64_t id, const Localizer& words) {
    EntityDetails d = render_master(answer, id, words);
    d.master_id = id;
    d.kind_label = words.text("KindMaster");
    d.web_url = given_or_built_web_url(answer, "master", id);
    // A path relative to the API base: id 7 gives "masters/7/versions".
    d.related_path = "masters/" + std::to_string(id) + "/versions";
    d.related_title = words.text("RelatedMasterVersions");
    return d;
}

EntityDetails artist_details(const Json& answer, std::int64_t id, const Localizer& words) {
    EntityDetails d = render_artist(answer, id, words);
    d.kind_label = words.text("KindArtist");
    d.web_url = web_address("artist", id);
    d.related_path = "artists/" + std::to_string(id) + "/releases";
    d.related_title = words.text("RelatedArtistCatalog");
    return d;
}

EntityDetails label_details(const Json& answer, std::int64_t id, const Localizer& words) {
    EntityDetails d = render_label(answer, id, words);
    d.kind_label = words.text("KindLabel");
    d.web_url = web_address("label", id);
    d.related_path = "labels/" + std::to_string(id) + "/releases";
    d.related_title = words.text("RelatedLabelCatalog");
    return d;
}

EntityDetails user_profile_details(const Json& answer, const Localizer& words) {
    EntityDetails d = render_user_profile(answer, words);
    d.kind_label = words.text("KindUserProfile");
    // Taken as is and left empty when the answer has none, since no address is built from a
    // username.
    d.web_url = json_text(json_member(answer, "uri"));
    return d;
}

Result<EntityDetails> fetch_release(const DiscogsClient& client, std::int64_t id, const AccessToken& token,
                                    const Localizer& words) {
    return lookup(client, "releases/" + std::to_string(id), token, release_details, id, words);
}

Result<EntityDetails> fetch_master(const DiscogsClient& client, std::int64_t id, const AccessToken& token,
                                   const Localizer& words) {
    return lookup(client, "masters/" + std::to_string(id), token, master_details, id, words);
}

Result<EntityDetails> fetch_artist(const DiscogsClient& client, std::int64_t id, const AccessToken& token,
                                   const Localizer& words) {
    return lookup(client, "artists/" + std::to_string(id), token, artist_details, id, words);
}

Result<EntityDetails> fetch_label(const DiscogsClient& client, std::int64_t id, const AccessToken& token,
                                  const Localizer& words) {
    return lookup(client, "labels/" + std::to_string(id), token, label_details, id, words);
}

Result<EntityDetails> fetch_user_profile(const DiscogsClient& client, std::string_view username,
                                         const AccessToken& token, const Localizer& words) {
    // Encoded so that a "/" or space in the name stays inside one path segment: "a b" gives
    // "users/a%20b".
    auto answer = client.request_json("GET", "users/" + percent_encode(username), {}, token);
    if (!answer)
        return answer.error();
    return user_profile_details(*answer, words);
}

Result<EntityDetails> open_search_result(const DiscogsClient& client, const SearchResult& result,
                                         const AccessToken& token, const Localizer& words) {
    // Lower-casing lets "Release" and "release" match; any other spelling or language falls
    // through to the error.
    const std::string type = text::ascii_lower(result.type_label);
    if (type == "release")
        return fetch_release(client, result.id, token, words);
    if (type == "master")
        return fetch_master(client, result.id, token, words);
    if (type == "artist")
        return fetch_artist(client, result.id, token, words);
    if (type == "label")
        return fetch_label(client, result.id, token, words);
    if (type == "user")
        return fetch_user_profile(client, result.title, token, words);
    // Fails without any request being sent.
    return Error(std::string(kUnsupportedResultTypePrefix) + type)
        .worded("UnsupportedResultTypeTemplate", {type});
}

Result<EntityDetails> open_link_target(const DiscogsClient& client, const LinkTarget& target,
                                       const AccessToken& token, const Localizer& words) {
    // A missing id becomes 0 and is requested as such; user profiles go by name and ignore it.
    const std::int64_t id = target.id.value_or(0);
    switch (target.kind) {
        case EntityKind::Release:
            return fetch_release(client, id, token, words);
        case EntityKind::Master:
            return fetch_master(client, id, token, words);
        case EntityKind::Artist:
            return fetch_artist(client, id, token, words);
        case EntityKind::Label:
            return fetch_label(client, id, token, words);
        case EntityKind::UserProfile:
            return fetch_user_profile(client, target.name, token, words);
        case EntityKind::Unsupported:
            break;
    }
    // Reached for Unsupported and for any value the switch does not list.
    return Error(std::string(kUnsupportedLinkTargetMessage)).worded("UnsupportedLinkTargetMessage");
}

std::string release_stats_text(const Json& answer, const Localizer& words) {
    JsonRef community = json_member(answer, "community");
    std::int64_t have = json_integer(json_member(answer, "num_have"));
    // A top-level count of 0 falls back to the community figure: num_have 0 with
    // community.in_collection 12 reports 12.
    if (have == 0)
        have = json_integer(json_member(community, "in_collection"));
    std::int64_t want = json_integer(json_member(answer, "num_want"));
    if (want == 0)
        want = json_integer(json_member(community, "in_wantlist"));
    // The two lines are joined by kLineBreak, each written as its localized label, ": " and the
    // number.
    return words.text("InfoHave") + ": " + std::to_string(have) + std::string(kLineBreak) +
           words.text("InfoWant") + ": " + std::to_string(want);
}

Result<std::string> fetch_release_stats(const DiscogsClient& client, std::int64_t release_id,
                                        const AccessToken& token, const Localizer& words) {
    auto answer = client.request_json("GET", "releases/" + std::to_string(release_id) + "/stats", {}, token);
    if (!answer)
        return answer.error();
    return release_stats_text(*answer, words);
}

}  // namespace cw
