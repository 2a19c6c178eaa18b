#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace cw {

// The bare registrable domain of the service's web site; a pasted link's host must contain it.
inline constexpr std::string_view kServiceWebDomain = "discogs.com";

// What a link or a list result points to. The resolver never produces Unsupported; dispatchers handle it.
enum class EntityKind { Release, Master, Artist, Label, UserProfile, Unsupported };

struct LinkTarget {
    EntityKind kind = EntityKind::Unsupported;
    // Absent for user profiles and when the link's digits do not form a signed 64-bit number.
    std::optional<std::int64_t> id;
    // The user name for UserProfile; empty otherwise.
    std::string name;

    friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};

// The messages of a link that cannot be resolved; the user hears them worded by the Link... catalog texts.
inline constexpr std::string_view kMissingUrlMessage = "Missing URL.";
inline constexpr std::string_view kInvalidUrlMessage = "Invalid URL.";
inline constexpr std::string_view kNotDiscogsUrlMessage = "This is not a Discogs URL.";
inline constexpr std::string_view kUnsupportedLinkMessage = "Unsupported Discogs link format.";

// Turns the address of a page of the service's web site into the entity it shows, from the text alone.
// Holds the three compiled patterns for the whole run; resolving keeps no state between calls.
class LinkResolver {
  public:
    // Compiles the patterns; fails only if a fixed pattern does not compile.
    static Result<LinkResolver> create();

    // The target of `link`, or an error whose message is one of the four messages above.
    Result<LinkTarget> resolve(std::string_view link) const;

    struct Pattern;
    struct PatternDeleter {
        void operator()(Pattern* pattern) const;
    };
    using PatternPtr = std::unique_ptr<Pattern, PatternDeleter>;

  private:
    LinkResolver(PatternPtr entity, PatternPtr sell, PatternPtr user);

    PatternPtr entity_;
    PatternPtr sell_;
    PatternPtr user_;
};

// Decodes "%XX" escapes byte by byte; a "%" without two hex digits stays, "+" stays. Decoded bytes that are
// not UTF-8 become U+FFFD, so the name is always valid text.
std::string percent_decode_name(std::string_view captured);

}  // namespace cw
