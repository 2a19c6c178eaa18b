#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "core/client/rate_limit.hpp"
#include "core/http/transport.hpp"
#include "core/json/json_helpers.hpp"

namespace cw {

// The service API origin followed by one "/"; every relative path is appended to it directly.
inline constexpr std::string_view kDiscogsApiBaseUrl = "https://api.discogs.com/";
// The service's web pages (no trailing slash).
inline constexpr std::string_view kDiscogsWebOrigin = "https://www.discogs.com";

// Query parameters; std::string orders keys by their bytes, which is the order they go out in.
using QueryParams = std::map<std::string, std::string>;

// The personal access token as stored (may carry surrounding white space); none or blank sends no
// "Authorization" header.
using AccessToken = std::optional<std::string>;

// Percent-encodes every UTF-8 byte except A-Z, a-z, 0-9, "-", ".", "_" and "~" (a space is "%20").
std::string percent_encode(std::string_view text);

// `path` is either an absolute http:// or https:// URL or is appended to `base_url` after its leading
// slashes are removed. Pairs with a blank value are skipped; the rest go out encoded, in key order.
std::string build_request_url(std::string_view base_url, std::string_view path, const QueryParams& query);

// Parses an answer body as exactly one JSON value (white space may follow), at most 128 levels deep,
// and turns an object's non-blank "message" string into "Discogs API: <message>".
Result<Json> parse_answer(std::string_view body);

// The outermost messages of request failures, one per stage; each error is worded for the user by a catalog
// text (RequestBuildFailedMessage, RequestFailedTemplate with the path, ResponseReadFailedMessage,
// ResponseParseFailedMessage, ServiceMessageTemplate with the service's own message).
inline constexpr std::string_view kBuildFailedMessage = "failed to build Discogs request";
inline constexpr std::string_view kRequestFailedPrefix = "Discogs request failed: ";
inline constexpr std::string_view kReadFailedMessage = "failed to read Discogs response body";
inline constexpr std::string_view kParseFailedMessage = "failed to parse Discogs response";
inline constexpr std::string_view kServiceMessagePrefix = "Discogs API: ";
// A change that went out and got no answer: the user must not be led to send it again blindly.
inline constexpr std::string_view kChangeUnconfirmedPrefix =
    "No answer came from Discogs; the change may already have been made: ";

// The Discogs service client. It holds no token and no cached answer; its calls share connections, TLS
// sessions and DNS answers for its whole life (copies share them too), so that a request after the first
// costs one round trip.
class DiscogsClient {
  public:
    DiscogsClient() : DiscogsClient(std::string(kDiscogsApiBaseUrl)) {}
    // Another origin, e.g. a loopback test server; give it with its trailing "/". Tests shorten the limits.
    // `while_waiting` runs while a request waits on the network (see http::WhileWaiting).
    explicit DiscogsClient(std::string base_url, http::Limits limits = {},
                           http::WhileWaiting while_waiting = {})
        : base_url_(std::move(base_url)),
          session_(std::make_shared<http::Session>(std::move(limits), std::move(while_waiting))) {}

    const std::string& base_url() const { return base_url_; }
    const http::Limits& limits() const { return session_->limits(); }

    // From now on every request of this client and of its later copies waits first as `pacer` says, and a
    // read the service refuses for coming too fast (429) waits and goes again, up to kMaxRefusals times; a
    // change is never sent again. Waiting stops, as the transfer does, when the wait callback says so.
    void pace_with(std::shared_ptr<RatePacer> pacer) { pacer_ = std::move(pacer); }
    // A copy that tells `reporter` of each wait the service asked for after refusing a read (a job's own
    // progress line).
    DiscogsClient reporting_waits(WaitReporter reporter) const {
        DiscogsClient copy = *this;
        copy.wait_reporter_ = std::move(reporter);
        return copy;
    }
    // A copy whose reads go in the background, beside the user's: paced further so that they take at most a
    // third of the limit and never the room the user's requests need (RatePacer::background_turn).
    DiscogsClient in_background() const {
        DiscogsClient copy = *this;
        copy.background_ = true;
        return copy;
    }
    static constexpr int kMaxRefusals = 5;

    // One request, no body; every parameter travels in the query string. Returns the parsed JSON value
    // or an error chain whose outermost message names the failing stage (see the messages above).
    Result<Json> request_json(std::string_view method, std::string_view path, const QueryParams& query = {},
                              const AccessToken& token = std::nullopt) const;

    // For changes whose answer is not used: as `request_json`, but a successful answer with an empty
    // body (the service answers some changes with 204 No Content) succeeds too.
    Result<void> request_change(std::string_view method, std::string_view path, const QueryParams& query = {},
                                const AccessToken& token = std::nullopt) const;

  private:
    Result<Json> request(std::string_view method, std::string_view path, const QueryParams& query,
                         const AccessToken& token, bool empty_body_ok) const;

    http::Outcome send_paced(const http::Request& request, bool signed_in) const;
    // Waits `wait`, a slice at a time; false when the wait callback ended it.
    bool wait_for(std::chrono::milliseconds wait) const;

    std::string base_url_;
    std::shared_ptr<http::Session> session_;
    std::shared_ptr<RatePacer> pacer_;
    WaitReporter wait_reporter_;
    bool background_ = false;
};

}  // namespace cw
