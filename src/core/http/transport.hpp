#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.hpp"

// One synchronous HTTP exchange over libcurl. Every call sets up its own handle with its own options
// (redirects, proxies, limits); what a session keeps from one call to the next is only its connections,
// TLS sessions and DNS answers, never a cookie or a cached answer. HTTP/2 where libcurl and the server
// offer it, else HTTP/1.1; up to 10 redirects, gzip answers decoded, the platform's TLS roots, proxies from
// the standard environment variables. No request body is ever sent; parameters belong in the URL.
namespace cw::http {

// The largest body that is read; one byte more fails the read.
inline constexpr std::size_t kMaxBodyBytes = 10'485'760;

struct Request {
    std::string method = "GET";  // any HTTP method token; anything else fails the build stage
    std::string url;             // absolute http:// or https:// URL, already encoded
    std::vector<std::pair<std::string, std::string>> headers;  // sent as given, in order
};

// An answer's header lines as (name, value), in the order they came, without the line ends.
using Headers = std::vector<std::pair<std::string, std::string>>;

// The value of the first header `name` (compared without regard to case); none when absent.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

struct Response {
    long status = 0;
    std::string body;      // well-formed UTF-8, at most kMaxBodyBytes (may be empty, e.g. for 204)
    Headers headers = {};  // of the answer read, not of a redirect or an interim answer
};

// Where an exchange failed, so that callers can put their own message outermost.
enum class Stage {
    Build,  // method, URL or a header not valid (e.g. a control character in a header value); nothing sent
    Send,   // name resolution, connection, TLS, too many redirects, or an answer status of 400 or more
    Read,   // broken transfer, bad compression, body over kMaxBodyBytes, or body not UTF-8
};

struct Failure {
    Stage stage;
    Error cause;      // curl's own text, "HTTP status N", or the reader's reason
    long status = 0;  // the answer's status for a status failure, else 0
    // A change (any method but GET and HEAD) that went out but got no answer: it may have been carried out.
    bool change_unconfirmed = false;
    // The headers of a refused answer (status failure), e.g. Retry-After; empty otherwise.
    Headers headers = {};
};

using Outcome = std::variant<Response, Failure>;

// Called on the calling thread before a call sends anything and while it waits on the network, about every
// kWaitSlice; returning false ends the call at once with a Send failure whose cause is kCancelledCause (the
// user cancelled, or the program is closing); false before the call began means nothing was sent. It must
// not send on the session that called it.
using WhileWaiting = std::function<bool()>;
inline constexpr std::chrono::milliseconds kWaitSlice{20};
inline constexpr std::string_view kCancelledCause = "request cancelled";

// How long a call may wait. A call that moves, however slowly, is never cut off.
struct Limits {
    // From the start of a call until the connection (with its TLS handshake) stands.
    std::chrono::milliseconds connect_timeout{30'000};
    // The longest time without one byte received; ends a call that the other side has left hanging.
    std::chrono::milliseconds stall_limit{60'000};
    // A PEM file of certificates to trust instead of the platform's roots, for a loopback test service;
    // empty in the program.
    std::string trusted_certificates;
};

// Calls that share connections, TLS sessions and DNS answers. Not copyable; calls on one session may come
// from several threads, one at a time or at once.
class Session {
  public:
    explicit Session(Limits limits = {}, WhileWaiting while_waiting = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Limits& limits() const { return limits_; }
    const WhileWaiting& while_waiting() const { return while_waiting_; }

    // Sends `request` and reads the whole answer. Blocks the calling thread.
    Outcome send(const Request& request);

  private:
    struct Shared;
    Limits limits_;
    WhileWaiting while_waiting_;
    // Made by the first call, so that a client costs nothing at start-up (libcurl and its TLS library
    // initialise then too).
    std::once_flag shared_made_;
    std::unique_ptr<Shared> shared_;
};

// One call on a session of its own that ends with it: nothing is kept.
Outcome send(const Request& request, WhileWaiting while_waiting = {});

// The proxy choice for one URL, as `send` makes it from the environment.
struct ProxyChoice {
    std::string proxy;     // empty: connect directly
    std::string no_proxy;  // hosts that bypass the proxy, handed to curl as NO_PROXY is
};

// Looks up one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// ALL_PROXY, HTTPS_PROXY, HTTP_PROXY and NO_PROXY in lower or upper case (lower case wins): the
// scheme's own variable first, then ALL_PROXY. curl alone would ignore upper-case HTTP_PROXY.
// Blank values count as unset.
ProxyChoice proxy_for_url(std::string_view url, const EnvLookup& lookup);

// The process environment, for `proxy_for_url`.
std::optional<std::string> process_environment(const char* name);

}  // namespace cw::http
