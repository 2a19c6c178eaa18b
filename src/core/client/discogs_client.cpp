/*
 * Builds request addresses, sends requests through a shared http::Session and turns the answers
 * into JSON values or layered errors. request_json and request_change both go through request.
 * request adds the User-Agent header and an optional token header, then sends either directly or
 * through send_paced when a pacer is set. It maps each failure stage to its outermost message and
 * hands the body to parse_answer. send_paced loops through background turns, the pacer's wait, the
 * send, feeding the rate headers to the pacer, and a wait and resend for refused reads. Every wait
 * goes through wait_for, so the session's wait callback can cancel it.
 */
#include "core/client/discogs_client.hpp"

#include <thread>
#include <variant>

#include "core/client/product.hpp"
#include "core/http/transport.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

// Deepest bracket nesting parse_answer accepts; opening a 129th level makes nesting_within_limit
// fail.
constexpr int kMaxNesting = 128;

bool is_unreserved(unsigned char c) {
    // The unreserved characters of RFC 3986; percent_encode copies only these bytes unchanged.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool starts_with(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's size, so a text shorter than the prefix compares unequal instead
    // of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

bool is_json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// An empty body counts as blank, which lets request_change accept an answer with no bytes at all.
bool is_json_blank(std::string_view body) {
    for (char c : body) {
        if (!is_json_space(c))
            return false;
    }
    return true;
}

// The JSON parser has no depth limit of its own, so brackets outside strings are counted first. On text
// that is not JSON the count may be off, but the parser rejects such text anyway.
bool nesting_within_limit(std::string_view body) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so an escaped quote does not end the string; a
                // backslash at the very end moves i past the size and ends the loop.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                // Only openings are checked, and closings lower the depth again, so sibling
                // containers never add up: 128 nested "[" pass, and the 129th makes depth 129 and
                // fails.
                if (++depth > kMaxNesting)
                    return false;
                break;
            case ']':
            case '}':
                --depth;
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

// Each byte outside the unreserved set becomes "%" plus two upper-case hex digits, high nibble
// first: a space, byte 0x20, gives "%20". A multibyte UTF-8 character is encoded byte by byte.
std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (is_unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string build_request_url(std::string_view base_url, std::string_view path, const QueryParams& query) {
    std::string url;
    // An absolute address is used whole and base_url is ignored; query pairs are still appended to
    // it.
    if (starts_with(path, "http://") || starts_with(path, "https://")) {
        url = path;
    } else {
        // base_url ends in "/", so "/releases/1" and "releases/1" both give the same address.
        while (!path.empty() && path.front() == '/')
            path.remove_prefix(1);
        url.reserve(base_url.size() + path.size());
        url += base_url;
        url += path;
    }
    std::string query_text;
    for (const auto& [key, value] : query) {
        // A pair with a blank value is dropped entirely, not sent as "key=".
        if (text::is_blank(value))
            continue;
        if (!query_text.empty())
            query_text += '&';
        query_text += percent_encode(key);
        query_text += '=';
        query_text += percent_encode(value);
    }
    if (!query_text.empty()) {
        // When the path already carries a query, e.g. "search?q=x", the new pairs join it with "&"
        // instead of a second "?".
        url += url.find('?') == std::string::npos ? '?' : '&';
        url += query_text;
    }
    return url;
}

Result<Json> parse_answer(std::string_view body) {
    // Every failure to read the body as JSON gets the same outer message and catalog text, with
    // the specific reason as its cause.
    auto unreadable = [](Error cause) {
        return Error::wrap(std::string(kParseFailedMessage), std::move(cause))
            .worded("ResponseParseFailedMessage");
    };
    // The parser takes a NUL byte for the end of the text and would pass over whatever follows it.
    if (body.find('\0') != std::string_view::npos) {
        return unreadable(Error("NUL byte in the answer"));
    }
    // Checked before parsing, so an overly deep body fails here and never reaches the parser.
    if (!nesting_within_limit(body)) {
        return unreadable(Error("nesting deeper than " + std::to_string(kMaxNesting) + " levels"));
    }
    Json value;
    try {
        value = Json::parse(body.begin(), body.end());
    } catch (const Json::exception& e) {
        // The parser's own description of the error becomes the cause text.
        return unreadable(Error(e.what()));
    }
    // An object carrying a non-blank string "message" is treated as an error report from the
    // service, whatever the status was. A blank or non-string message leaves the value to be
    // returned as parsed.
    if (value.is_object()) {
        auto it = value.find("message");
        if (it != value.end() && it->is_string()) {
            const auto& message = it->get_ref<const std::string&>();
            if (!text::is_blank(message))
                return Error(std::string(kServiceMessagePrefix) + message)
                    .of_kind(ErrorKind::ServiceMessage)
                    .worded("ServiceMessageTemplate", {message});
        }
    }
    return value;
}

// Sleeps in slices no longer than http::kWaitSlice and asks the wait callback before each one, so
// a cancellation takes effect within one slice. A zero wait skips the loop. The final check also
// catches a callback that turned false during the last slice. With no callback set, it returns
// true.
bool DiscogsClient::wait_for(std::chrono::milliseconds wait) const {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + wait;
    const http::WhileWaiting& keep_waiting = session_->while_waiting();
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        if (keep_waiting && !keep_waiting())
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, http::kWaitSlice));
    }
    return !keep_waiting || keep_waiting();
}

http::Outcome DiscogsClient::send_paced(const http::Request& request, bool signed_in) const {
    // Only GET and HEAD are resent after a 429; a change may already have been applied, so it is
    // never sent again.
    const bool read = request.method == "GET" || request.method == "HEAD";
    // Only a wait the service asked for is told: the pacing's own waits are the program's choice, and telling
    // them would only interrupt a screen reader.
    auto wait = [&](std::chrono::milliseconds pause, bool refused) {
        if (refused && wait_reporter_)
            wait_reporter_(std::chrono::ceil<std::chrono::seconds>(pause));
        return wait_for(pause);
    };
    auto cancelled = [] {
        return http::Failure{http::Stage::Send, Error(std::string(http::kCancelledCause))};
    };
    for (int refusals = 0;; ++refusals) {
        // A background copy may wait several turns in a row; a zero turn means it may go now.
        while (background_) {
            const std::chrono::milliseconds turn =
                pacer_->background_turn(RatePacer::Clock::now(), signed_in);
            if (turn == std::chrono::milliseconds(0))
                break;
            if (!wait_for(turn))
                return cancelled();
        }
        if (!wait(pacer_->wait_before_request(RatePacer::Clock::now(), signed_in), false))
            return cancelled();
        http::Outcome outcome = session_->send(request);
        const http::Headers* headers = nullptr;
        long status = 0;
        if (auto* response = std::get_if<http::Response>(&outcome)) {
            headers = &response->headers;
            status = response->status;
        } else if (auto* failure = std::get_if<http::Failure>(&outcome); failure->status != 0) {
            headers = &failure->headers;
            status = failure->status;
        }
        if (headers == nullptr)
            return outcome;
        const auto answered = RatePacer::Clock::now();
        // Every answer, refused or not, updates the pacer before any resend is decided.
        pacer_->note_answer(answered, read_rate_limit(*headers), signed_in);
        // With kMaxRefusals at 5, a read is sent at most six times (refusals 0 to 5), and the
        // sixth 429 is returned to the caller.
        if (status != 429 || !read || refusals >= kMaxRefusals)
            return outcome;
        // The service's Retry-After header, as read_retry_after gives it, goes to the pacer, which
        // decides the actual pause.
        if (!wait(pacer_->wait_after_refusal(answered, read_retry_after(*headers)), true))
            return cancelled();
    }
}

Result<Json> DiscogsClient::request_json(std::string_view method, std::string_view path,
                                         const QueryParams& query, const AccessToken& token) const {
    return request(method, path, query, token, false);
}

Result<void> DiscogsClient::request_change(std::string_view method, std::string_view path,
                                           const QueryParams& query, const AccessToken& token) const {
    auto answer = request(method, path, query, token, true);
    if (!answer)
        return answer.error();
    return success();
}

Result<Json> DiscogsClient::request(std::string_view method, std::string_view path, const QueryParams& query,
                                    const AccessToken& token, bool empty_body_ok) const {
    http::Request request;
    request.method = method;
    request.url = build_request_url(base_url_, path, query);
    request.headers.emplace_back("User-Agent", product::user_agent());
    // A blank token sends no header; the token is trimmed because it is stored as the user entered
    // it.
    if (token && !text::is_blank(*token)) {
        request.headers.emplace_back("Authorization", "Discogs token=" + text::trim(*token));
    }

    // The same test decides whether the pacer counts this request against the signed-in or the
    // anonymous limit.
    const bool signed_in = token && !text::is_blank(*token);
    http::Outcome outcome = pacer_ ? send_paced(request, signed_in) : session_->send(request);
    if (auto* failure = std::get_if<http::Failure>(&outcome)) {
        // Checked before the stage, so an unanswered change says it may already have been made
        // instead of giving a plain send failure.
        if (failure->change_unconfirmed) {
            return Error::wrap(std::string(kChangeUnconfirmedPrefix) + std::string(path), failure->cause);
        }
        switch (failure->stage) {
            case http::Stage::Build:
                return Error::wrap(std::string(kBuildFailedMessage), failure->cause)
                    .worded("RequestBuildFailedMessage");
            case http::Stage::Send:
                return Error::wrap(std::string(kRequestFailedPrefix) + std::string(path), failure->cause)
                    .worded("RequestFailedTemplate", {std::string(path)});
            case http::Stage::Read:
                return Error::wrap(std::string(kReadFailedMessage), failure->cause)
                    .worded("ResponseReadFailedMessage");
        }
    }
    const std::string& body = std::get<http::Response>(outcome).body;
    // Only request_change allows this; request_json parses even an empty body and fails on it.
    if (empty_body_ok && is_json_blank(body))
        return Json();
    return parse_answer(body);
}

}  // namespace cw
