#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/client/product.hpp"
#include "core/http/transport.hpp"
#include "core/localization/localizer.hpp"

namespace cw {

// The program's own version.
inline constexpr std::string_view kCurrentVersion = product::kVersion;

// The update manifest document; a missing member is empty text or 0.
struct UpdateManifest {
    std::string version;
    std::string download_url;
    std::string package_url;
    std::string notes;
    std::string sha256;
    std::uint64_t file_size = 0;
    std::string released_at;

    bool operator==(const UpdateManifest&) const = default;
};

struct UpdateCheckResult {
    bool update_available = false;
    std::string message;       // a catalog sentence in the language of the check
    std::string details;       // up to four lines joined by CR LF, labelled by catalog texts
    std::string download_url;  // may be empty
};

// Reads one manifest object: members of the listed types (a null, negative or fractional file_size, or a
// number in place of a string, is an error), a known member at most once, other members skipped, nothing but
// white space after the object.
Result<UpdateManifest> parse_update_manifest(std::string_view text);

// The numbers of a dotted version text such as "0.10.2": each part one or more ASCII digits, optionally after
// one "+", below 2^32. None for a text that breaks the rule (blank, an empty part, a sign other than one
// leading "+", a letter, a space anywhere, a part too large).
std::optional<std::vector<std::uint32_t>> parse_version(std::string_view text);

// Compares dotted versions number by number, a missing number counting as 0: < 0, 0 or > 0.
int compare_versions(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// Reads the update manifest and compares its version with the program's. Never downloads anything.
class UpdateClient {
  public:
    // `while_waiting` runs while the request waits on the network (see http::WhileWaiting).
    explicit UpdateClient(std::string user_agent = product::user_agent(),
                          http::WhileWaiting while_waiting = {})
        : user_agent_(std::move(user_agent)), while_waiting_(std::move(while_waiting)) {}

    const std::string& user_agent() const { return user_agent_; }

    // One GET of `manifest_url` (as given, untrimmed); the outcome's texts are those of `words`. Errors,
    // outermost: "failed to request update manifest" (bad address, connection, TLS, redirects, status 400 to
    // 599), "failed to read update manifest" (body broken, not UTF-8 or over 10 MiB), "failed to parse update
    // manifest", "Invalid update manifest version.", each worded by its UpdateManifest... catalog text.
    Result<UpdateCheckResult> check_update(std::string_view manifest_url, const Localizer& words,
                                           std::string_view current_version = kCurrentVersion) const;

  private:
    std::string user_agent_;
    http::WhileWaiting while_waiting_;
};

// The outcome texts, in the language of `words`, for a manifest that passed the version check.
UpdateCheckResult update_check_result(const UpdateManifest& manifest, std::string_view current_version,
                                      const Localizer& words);

}  // namespace cw
