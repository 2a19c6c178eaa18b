#include "core/http/transport.hpp"

#include <curl/curl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/text/text.hpp"

namespace cw::http {
namespace {

void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_token_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (!is_token_char(c))
            return false;
    }
    return true;
}

// A line break or other control character would let a value end the header early.
bool is_header_value(std::string_view value) {
    for (unsigned char c : value) {
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return false;
    }
    return true;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

Failure build_failure(std::string reason) {
    return Failure{Stage::Build, Error(std::move(reason))};
}

// Checks the URL with curl's own parser, so that what passes here is what curl will send.
std::optional<std::string> url_problem(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed)
        return "out of memory";
    CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
    if (rc != CURLUE_OK)
        return std::string("invalid URL: ") + curl_url_strerror(rc);
    char* scheme = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return "invalid URL: no scheme";
    std::string s = scheme;
    curl_free(scheme);
    if (s != "http" && s != "https")
        return "unsupported URL scheme: " + s;
    return std::nullopt;
}

using Clock = std::chrono::steady_clock;

struct Transfer {
    CURL* handle = nullptr;
    std::string body;
    bool too_large = false;
    // When the last byte arrived (or the call began), and the raw body bytes counted by then.
    Clock::time_point last_byte = Clock::now();
    curl_off_t received = 0;
    Clock::duration stall_limit{};
    bool stalled = false;
    // The headers of the answer that is read (not a redirect or an interim answer) have all arrived.
    bool final_headers = false;
    bool block_has_location = false;
    // The header lines of the block being read; the last block's when the call ends.
    Headers headers;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t n = size * count;
    transfer->last_byte = Clock::now();
    if (n > kMaxBodyBytes - transfer->body.size()) {
        transfer->too_large = true;
        return 0;  // makes curl stop with CURLE_WRITE_ERROR
    }
    transfer->body.append(data, n);
    return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t n = size * count;
    transfer->last_byte = Clock::now();
    std::string_view line(data, n);
    if (line.substr(0, 5) == "HTTP/") {
        transfer->block_has_location = false;
        transfer->headers.clear();
    } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        if (text::ascii_iequals(line.substr(0, colon), "location"))
            transfer->block_has_location = true;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() &&
               (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        transfer->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    } else if (line == "\r\n" || line == "\n") {
        long code = 0;
        curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &code);
        bool interim = code >= 100 && code < 200;
        bool followed = code >= 300 && code < 400 && transfer->block_has_location;
        if (!interim && !followed)
            transfer->final_headers = true;
    }
    return n;
}

// curl's own low-speed check averages over a few seconds and would cut off an answer that trickles a byte
// a second; this ends a call only when nothing at all has arrived for the whole limit. Compressed bytes count
// even before they inflate to anything.
int on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    Clock::time_point now = Clock::now();
    if (downloaded != transfer->received) {
        transfer->received = downloaded;
        transfer->last_byte = now;
    }
    if (now - transfer->last_byte >= transfer->stall_limit) {
        transfer->stalled = true;
        return 1;
    }
    return 0;
}

std::string duration_text(std::chrono::milliseconds limit) {
    bool whole_seconds = limit.count() % 1000 == 0;
    long long count = whole_seconds ? limit.count() / 1000 : limit.count();
    std::string unit = whole_seconds ? " second" : " millisecond";
    return std::to_string(count) + unit + (count == 1 ? "" : "s");
}

long http_version() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info != nullptr && (info->features & CURL_VERSION_HTTP2) != 0)
        return CURL_HTTP_VERSION_2TLS;  // HTTP/2 over TLS when the server offers it, else HTTP/1.1
    return CURL_HTTP_VERSION_1_1;
}

// Schannel fails every request by default where the certificate revocation servers cannot be reached; a
// certificate that is known to be revoked still fails.
void set_revocation_mode([[maybe_unused]] CURL* handle) {
#ifdef _WIN32
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info != nullptr && info->ssl_version != nullptr &&
        std::string_view(info->ssl_version).find("Schannel") != std::string_view::npos) {
        curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
        curl_easy_setopt(handle, CURLOPT_PROXY_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
    }
#endif
}

// Runs the transfer of `handle` to its end, as curl_easy_perform would, but waits on its sockets a slice at a
// time so that `while_waiting` can run in between and stop the call (`cancelled`). A failure of the multi
// interface itself goes to `error_text`.
CURLcode perform(CURL* handle, const WhileWaiting& while_waiting, char* error_text, bool& cancelled) {
    auto multi_failure = [&](CURLMcode code) {
        if (error_text[0] == '\0')
            std::snprintf(error_text, CURL_ERROR_SIZE, "%s", curl_multi_strerror(code));
        return CURLE_FAILED_INIT;
    };
    // A call cancelled before it began sends nothing: a change is checked here, after its job noted it as
    // sent, so that a cancel either stops it or is told that it may have gone out.
    if (while_waiting && !while_waiting()) {
        cancelled = true;
        return CURLE_ABORTED_BY_CALLBACK;
    }
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    if (CURLMcode added = curl_multi_add_handle(multi.get(), handle); added != CURLM_OK)
        return multi_failure(added);
    // Without anyone to call, wait as long as curl_easy_perform does between its checks.
    const int wait_ms = while_waiting ? static_cast<int>(kWaitSlice.count()) : 1000;
    Clock::time_point next_call = Clock::now() + kWaitSlice;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        CURLMcode performed = curl_multi_perform(multi.get(), &running);
        bool done = false;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (performed != CURLM_OK) {
            result = multi_failure(performed);
            break;
        }
        if (running == 0) {  // curl always reports the end of a transfer; never wait for nothing
            result = multi_failure(CURLM_INTERNAL_ERROR);
            break;
        }
        if (CURLMcode polled = curl_multi_poll(multi.get(), nullptr, 0, wait_ms, nullptr);
            polled != CURLM_OK) {
            result = multi_failure(polled);
            break;
        }
        if (while_waiting && Clock::now() >= next_call) {
            if (!while_waiting()) {
                cancelled = true;
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            next_call = Clock::now() + kWaitSlice;
        }
    }
    curl_multi_remove_handle(multi.get(), handle);
    return result;
}

}  // namespace

// The share handle with one lock per kind of data, so that threads may share a session.
struct Session::Shared {
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    Shared() {
        ensure_curl_initialised();
        share = curl_share_init();
        if (share == nullptr)
            return;
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Shared::lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    ~Shared() {
        if (share != nullptr)
            curl_share_cleanup(share);
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Shared*>(user)->locks.at(static_cast<size_t>(data)).lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<Shared*>(user)->locks.at(static_cast<size_t>(data)).unlock();
    }
};

std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
    for (const auto& [header, value] : headers) {
        if (text::ascii_iequals(header, name))
            return value;
    }
    return std::nullopt;
}

Session::Session(Limits limits, WhileWaiting while_waiting)
    : limits_(std::move(limits)), while_waiting_(std::move(while_waiting)) {}

Session::~Session() = default;

std::optional<std::string> process_environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

ProxyChoice proxy_for_url(std::string_view url, const EnvLookup& lookup) {
    auto first_set = [&](std::initializer_list<const char*> names) -> std::string {
        for (const char* name : names) {
            auto value = lookup(name);
            if (value && !text::is_blank(*value))
                return text::trim(*value);
        }
        return {};
    };
    ProxyChoice choice;
    if (url.substr(0, 8) == "https://") {
        choice.proxy = first_set({"https_proxy", "HTTPS_PROXY"});
    } else if (url.substr(0, 7) == "http://") {
        choice.proxy = first_set({"http_proxy", "HTTP_PROXY"});
    }
    if (choice.proxy.empty())
        choice.proxy = first_set({"all_proxy", "ALL_PROXY"});
    choice.no_proxy = first_set({"no_proxy", "NO_PROXY"});
    return choice;
}

Outcome send(const Request& request, WhileWaiting while_waiting) {
    Session session({}, std::move(while_waiting));
    return session.send(request);
}

Outcome Session::send(const Request& request) {
    ensure_curl_initialised();

    if (!is_token(request.method))
        return build_failure("invalid HTTP method: " + request.method);
    if (auto problem = url_problem(request.url))
        return build_failure(*problem);

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto add_header = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (next == nullptr)
            return false;
        headers.release();
        headers.reset(next);
        return true;
    };
    for (const auto& [name, value] : request.headers) {
        if (!is_token(name))
            return build_failure("invalid header name: " + name);
        if (!is_header_value(value))
            return build_failure("invalid value for header " + name);
        // "Name;" is curl's way to send a header with an empty value ("Name:" would remove it).
        if (!add_header(value.empty() ? name + ";" : name + ": " + value))
            return build_failure("out of memory");
    }

    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        return build_failure("failed to create HTTP handle");
    CURL* h = handle.get();

    std::call_once(shared_made_, [this] { shared_ = std::make_unique<Shared>(); });
    Transfer transfer;
    transfer.handle = h;
    transfer.stall_limit = limits_.stall_limit;
    char error_text[CURL_ERROR_SIZE] = {};
    ProxyChoice proxy = proxy_for_url(request.url, process_environment);

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (shared_->share != nullptr)
        curl_easy_setopt(h, CURLOPT_SHARE, shared_->share);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, http_version());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A name lookup that hangs must not hold a cancelled call: curl leaves its resolver thread to finish
    // alone instead of waiting for it.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.proxy.c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, proxy.no_proxy.c_str());
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    if (!limits_.trusted_certificates.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, limits_.trusted_certificates.c_str());
    set_revocation_mode(h);

    if (request.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        // curl sends a request again, unasked, when a kept connection turns out to have been closed; a
        // change must go out at most once, so it goes on a connection of its own, which is not kept.
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
        if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
            // An empty body with "Content-Length: 0", which some servers insist on for these methods;
            // curl's default form content type is dropped, as no body is attached.
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
            if (!add_header("Content-Type:"))
                return build_failure("out of memory");
        }
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    bool cancelled = false;
    CURLcode code = perform(h, while_waiting_, error_text, cancelled);
    const bool read_only = request.method == "GET" || request.method == "HEAD";
    long new_connections = 0;
    curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &new_connections);
    if (!cancelled && read_only && new_connections == 0 && transfer.received == 0 &&
        !transfer.final_headers &&
        (code == CURLE_GOT_NOTHING || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR)) {
        // A kept connection the server had closed before the request reached it (curl does not always see
        // that in time, on Windows least of all): a read goes again, once, on a new connection.
        transfer.body.clear();
        transfer.headers.clear();
        transfer.last_byte = Clock::now();
        error_text[0] = '\0';
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
        code = perform(h, while_waiting_, error_text, cancelled);
    }
    if (cancelled) {
        return Failure{Stage::Send, Error(std::string(kCancelledCause))};
    }
    long sent_bytes = 0;
    curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &sent_bytes);
    const bool unconfirmed =
        request.method != "GET" && request.method != "HEAD" && sent_bytes > 0 && !transfer.final_headers;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);

    auto curl_cause = [&] { return Error(error_text[0] != '\0' ? error_text : curl_easy_strerror(code)); };
    if (transfer.stalled) {
        Failure failure{Stage::Send, Error("Operation too slow. No data received for " +
                                           duration_text(limits_.stall_limit))};
        failure.change_unconfirmed = unconfirmed;
        return failure;
    }
    switch (code) {
        case CURLE_OK:
            break;
        case CURLE_HTTP_RETURNED_ERROR:
            return Failure{.stage = Stage::Send,
                           .cause = Error::http_status(status),
                           .status = status,
                           .headers = std::move(transfer.headers)};
        case CURLE_WRITE_ERROR:
            if (transfer.too_large) {
                return Failure{Stage::Read,
                               Error("response body exceeds " + std::to_string(kMaxBodyBytes) + " bytes")};
            }
            return Failure{Stage::Read, curl_cause()};
        case CURLE_PARTIAL_FILE:
        case CURLE_BAD_CONTENT_ENCODING:
            return Failure{Stage::Read, curl_cause()};
        default: {
            Failure failure{transfer.final_headers ? Stage::Read : Stage::Send, curl_cause()};
            failure.change_unconfirmed = unconfirmed;
            return failure;
        }
    }
    if (status >= 400) {
        return Failure{.stage = Stage::Send,
                       .cause = Error::http_status(status),
                       .status = status,
                       .headers = std::move(transfer.headers)};
    }
    if (!text::is_valid_utf8(transfer.body)) {
        return Failure{Stage::Read, Error("response body is not valid UTF-8")};
    }
    return Response{
        .status = status, .body = std::move(transfer.body), .headers = std::move(transfer.headers)};
}

}  // namespace cw::http
