/*
 * Tests the request layer: percent-encoding, URL building from a base, a path and query
 * parameters, parsing one JSON value out of an answer body, and DiscogsClient::request_json and
 * request_change against a local FakeService. Most tests are tables walked in a loop, with the
 * failing input streamed into each assertion. The RequestJsonTest fixture supplies `service` and
 * `client`. Each test registers canned answers with service.answer, calls the client, then
 * inspects service.last_request() or request_count(). Failures are checked three ways: the English
 * message(), whether a cause() is attached, and the localized text that error_text gives.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/client/discogs_client.hpp"
#include "core/client/product.hpp"
#include "core/localization/localizer.hpp"
#include "support/fake_service.hpp"

namespace cw {
namespace {

using test::CannedAnswer;
using test::FakeService;
using test::json_answer;

// Only ASCII letters, digits and - . _ ~ pass through. Every other byte, including each byte of a
// multibyte sequence and the bytes 0x7F and 0xFF, becomes %XX in uppercase hex, one byte at a
// time: space gives %20, '/' gives %2F and '%' itself gives %25.
TEST(PercentEncode, KeepsUnreservedBytesAndEncodesTheRest) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"dj shadow/x", "dj%20shadow%2Fx"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"a+b&c=d?e#f%", "a%2Bb%26c%3Dd%3Fe%23f%25"},
        {"\n\x7F\xFF", "%0A%7F%FF"},
    };
    // Streaming c.in names the failing input, since a failure inside the loop otherwise reports
    // only the line of the EXPECT.
    for (const auto& c : cases)
        EXPECT_EQ(percent_encode(c.in), c.out) << c.in;
}

TEST(BuildRequestUrl, JoinsPathAndSortedNonBlankParameters) {
    const std::string base = "https://api.example/";
    const struct {
        const char* path;
        QueryParams query;
        const char* url;
    } cases[] = {
        {"database/search",
         {{"type", "release"}, {"q", "a b"}, {"per_page", "50"}},
         "https://api.example/database/search?per_page=50&q=a%20b&type=release"},
        {"database/search", {{"q", "   "}}, "https://api.example/database/search"},
        {"database/search", {{"q", " x "}}, "https://api.example/database/search?q=%20x%20"},
        {"database/search", {{"q", "\xE3\x80\x80"}, {"type", ""}}, "https://api.example/database/search"},
        {"/releases/1", {}, "https://api.example/releases/1"},
        {"//releases/1", {}, "https://api.example/releases/1"},
        {"releases/1", {}, "https://api.example/releases/1"},
        {"https://other.example/p?page=2",
         {{"per_page", "50"}},
         "https://other.example/p?page=2&per_page=50"},
        {"http://other.example/p", {{"b", "2"}, {"a", "1"}}, "http://other.example/p?a=1&b=2"},
        {"HTTPS://other.example/p", {}, "https://api.example/HTTPS://other.example/p"},
        {"x", {{"Z", "1"}, {"a", "2"}, {"_", "3"}}, "https://api.example/x?Z=1&_=3&a=2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(build_request_url(base, c.path, c.query), c.url) << c.path;
}

// A body passes when it holds exactly one JSON value of any type, with any surrounding whitespace.
// A "message" member that is blank or not a string leaves the object a plain answer rather than an
// error.
TEST(ParseAnswer, AcceptsOneValueOfAnyType) {
    const struct {
        const char* body;
        Json value;
    } cases[] = {
        {"[]", Json::array()},
        {" 42 \r\n\t", Json(42)},
        {"\"x\"", Json("x")},
        {"null", Json(nullptr)},
        {R"({"message": "  "})", Json{{"message", "  "}}},
        {R"({"message": 404, "id": 1})", Json{{"message", 404}, {"id", 1}}},
        {R"({"message": ["x"]})", Json{{"message", {"x"}}}},
    };
    for (const auto& c : cases) {
        auto parsed = parse_answer(c.body);
        // ASSERT leaves the whole test on the first unparsed body, so the dereference on the next
        // line never reads an error result.
        ASSERT_TRUE(parsed) << c.body << ": " << parsed.error().full_text();
        EXPECT_EQ(*parsed, c.value) << c.body;
    }
}

TEST(ParseAnswer, RejectsWhatIsNotExactlyOneJsonValue) {
    // The bodies are empty, whitespace only, truncated, a value followed by text, two values,
    // single-quoted keys, a misspelt literal and an unterminated string. Each must give the same
    // parse message and keep the parser's own error as cause.
    for (const char* body : {"", "  ", "[1,", "{} x", "[] []", "{'a': 1}", "nul", "\"unterminated"}) {
        auto parsed = parse_answer(body);
        ASSERT_FALSE(parsed) << body;
        EXPECT_EQ(parsed.error().message(), "failed to parse Discogs response") << body;
        EXPECT_NE(parsed.error().cause(), nullptr);
    }
}

// A non-blank string "message" turns an otherwise valid body into a ServiceMessage error. The text
// is copied untrimmed after "Discogs API: ", hence the double space, and no cause is attached.
TEST(ParseAnswer, NonBlankServiceMessageIsAnError) {
    auto parsed = parse_answer(R"({"id": 1, "message": " Release not found. "})");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message(), "Discogs API:  Release not found. ");
    EXPECT_EQ(parsed.error().kind(), ErrorKind::ServiceMessage);
    EXPECT_EQ(parsed.error().cause(), nullptr);
}

// Every opened array or object counts as one level. 128 brackets pass and 129 fail. Each object
// layer adds one and the inner [] adds one, so 127 objects reach exactly 128 and 128 objects reach
// 129.
TEST(ParseAnswer, NestingIsLimitedTo128Levels) {
    // Builds depth copies of open, then inner, then depth copies of close; for example nested(2,
    // "[", "", "]") gives "[[]]".
    auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += open;
        s += inner;
        for (int i = 0; i < depth; ++i)
            s += close;
        return s;
    };
    EXPECT_TRUE(parse_answer(nested(128, "[", "", "]")));
    EXPECT_TRUE(parse_answer(nested(127, "{\"a\":", "[]", "}")));
    // Brackets inside strings, escaped quotes included, are text, not nesting.
    EXPECT_TRUE(parse_answer(nested(127, "[", "\"\\\"[[[[[[[[[[\"", "]")));
    // The 200 '[' characters sit inside one string, so the depth stays at 1.
    EXPECT_TRUE(parse_answer("[\"" + std::string(200, '[') + "\"]"));

    for (const std::string& body :
         {nested(129, "[", "", "]"), nested(128, "{\"a\":", "[]", "}"), nested(1000000, "[", "", "]")}) {
        auto parsed = parse_answer(body);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message(), "failed to parse Discogs response");
    }
}

// The empty subclass only gives these tests their own fixture name; service and client come from
// FakeServiceTest.
class RequestJsonTest : public test::FakeServiceTest {};

// No FakeService is involved here. CRATEWISE_VERSION is a string-literal macro, joined to its
// neighbours by adjacent-literal concatenation at compile time.
TEST(DiscogsClient, DefaultsToTheServiceApiOrigin) {
    EXPECT_EQ(DiscogsClient().base_url(), "https://api.discogs.com/");
    EXPECT_EQ(product::user_agent(), "CratewiseClient/" CRATEWISE_VERSION " (+https://cratewise.example)");
    EXPECT_EQ(product::default_manifest_url(), "https://cratewise.example/cratewise/latest.json");
}

// The target carries the same sorted, encoded query that build_request_url produces. With no token
// argument, no Authorization header is sent.
TEST_F(RequestJsonTest, SendsTheBuiltUrlAndTheProductUserAgent) {
    service.answer("GET", "/database/search", json_answer(R"({"results": []})"));
    auto answer = client.request_json("GET", "/database/search",
                                      {{"type", "release"}, {"q", "a b"}, {"per_page", "50"}});
    ASSERT_TRUE(answer) << answer.error().full_text();
    EXPECT_EQ(*answer, Json::parse(R"({"results": []})"));

    auto request = service.last_request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/database/search?per_page=50&q=a%20b&type=release");
    EXPECT_EQ(request.header("User-Agent"),
              "CratewiseClient/" CRATEWISE_VERSION " (+https://cratewise.example)");
    EXPECT_FALSE(request.header("Authorization"));
}

TEST_F(RequestJsonTest, AbsolutePathIgnoresTheBaseUrl) {
    service.answer("GET", "/labels/1/releases", json_answer("[]"));
    // The client's own base goes unused: a full http URL as path sends the request to the fake
    // service. per_page is joined to the existing page=2 with &.
    DiscogsClient elsewhere("http://192.0.2.1/unused/");
    auto answer =
        elsewhere.request_json("GET", service.base_url() + "labels/1/releases?page=2", {{"per_page", "50"}});
    ASSERT_TRUE(answer) << answer.error().full_text();
    EXPECT_EQ(service.last_request().target, "/labels/1/releases?page=2&per_page=50");
}

// The token is trimmed before forming "Discogs token=<token>". A missing, empty or whitespace-only
// token sends no Authorization header at all.
TEST_F(RequestJsonTest, AuthorizationCarriesTheTrimmedTokenOnlyWhenNotBlank) {
    service.answer("GET", "/oauth/identity", json_answer(R"({"username": "a"})"));
    const struct {
        AccessToken token;
        std::optional<std::string> header;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"abc123", "Discogs token=abc123"},
        {"  abc123 \t", "Discogs token=abc123"},
    };
    for (const auto& c : cases) {
        // One registered answer serves every case, so each iteration differs only in the header
        // the fake records.
        ASSERT_TRUE(client.request_json("GET", "oauth/identity", {}, c.token));
        EXPECT_EQ(service.last_request().header("Authorization"), c.header) << c.token.value_or("(none)");
    }
}

// A token containing LF, CR LF or a NUL byte, and a method containing a space, cannot form a
// request. Each fails with the build message, and request_count() of zero after all four attempts
// shows nothing reached the service.
TEST_F(RequestJsonTest, UnsendableRequestsFailToBuildBeforeAnythingIsSent) {
    for (const std::string& token :
         {std::string("abc\ndef"), std::string("abc\r\nX-Injected: 1"), std::string("a\0b", 3)}) {
        auto answer = client.request_json("GET", "oauth/identity", {}, token);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().message(), "failed to build Discogs request");
        EXPECT_NE(answer.error().cause(), nullptr);
    }
    auto bad_method = client.request_json("GE T", "oauth/identity");
    ASSERT_FALSE(bad_method);
    EXPECT_EQ(bad_method.error().message(), "failed to build Discogs request");
    // message() stays English, while error_text looks the stage up in the Polish catalog.
    EXPECT_EQ(error_text(bad_method.error(), Localizer("pl")),
              "nie udało się przygotować żądania do Discogs");
    EXPECT_EQ(service.request_count(), 0u);
}

// Each answer targets one stage. A 404 status fails the send stage. A body of 10'485'761 bytes and
// a body that is not valid UTF-8 fail the read stage. An empty 204 body, trailing data or a NUL
// fail the parse stage. A non-blank "message" fails as a service message, the only case without a
// cause.
TEST_F(RequestJsonTest, EachFailingStageHasItsOwnMessage) {
    service.answer("GET", "/releases/404", json_answer(R"({"message": "Release not found."})", 404));
    service.answer("GET", "/big", json_answer(std::string(10'485'761, ' ')));
    service.answer("GET", "/latin1", json_answer("{\"title\": \"Caf\xE9\"}"));
    CannedAnswer no_content;
    no_content.status = 204;
    service.answer("DELETE", "/users/a/wants/1", no_content);
    service.answer("GET", "/trailing", json_answer("{} {}"));
    // The length of 5 keeps the NUL and the text after it in the body.
    service.answer("GET", "/nul", json_answer(std::string("{}\0 {}", 5)));
    service.answer("GET", "/message", json_answer(R"({"message": "You are making requests too quickly."})"));

    // The message stays English; the user hears the stage's catalog text, with the path kept.
    const Localizer german("de");
    const struct {
        const char* method;
        const char* path;
        const char* message;
        bool has_cause;
        const char* heard;
    } cases[] = {
        {"GET", "/releases/404", "Discogs request failed: /releases/404", true,
         "Discogs-Anfrage fehlgeschlagen: /releases/404"},
        {"GET", "//releases/404", "Discogs request failed: //releases/404", true,
         "Discogs-Anfrage fehlgeschlagen: //releases/404"},
        {"GET", "big", "failed to read Discogs response body", true,
         "Die Antwort von Discogs konnte nicht gelesen werden"},
        {"GET", "latin1", "failed to read Discogs response body", true,
         "Die Antwort von Discogs konnte nicht gelesen werden"},
        {"DELETE", "users/a/wants/1", "failed to parse Discogs response", true,
         "Die Antwort von Discogs konnte nicht ausgewertet werden"},
        {"GET", "trailing", "failed to parse Discogs response", true,
         "Die Antwort von Discogs konnte nicht ausgewertet werden"},
        {"GET", "nul", "failed to parse Discogs response", true,
         "Die Antwort von Discogs konnte nicht ausgewertet werden"},
        {"GET", "message", "Discogs API: You are making requests too quickly.", false,
         "Discogs-API: You are making requests too quickly."},
    };
    for (const auto& c : cases) {
        // per_page is passed to show that only the path as given, leading slashes included,
        // appears in the failure text, never the query.
        auto answer = client.request_json(c.method, c.path, {{"per_page", "50"}});
        ASSERT_FALSE(answer) << c.path;
        EXPECT_EQ(answer.error().message(), c.message) << c.path;
        EXPECT_EQ(answer.error().cause() != nullptr, c.has_cause) << c.path;
        EXPECT_EQ(error_text(answer.error(), german), c.heard) << c.path;
    }
    // The status failure keeps "HTTP status 404" as its cause, even though the body also carries a
    // "message".
    auto status = client.request_json("GET", "releases/404");
    ASSERT_FALSE(status);
    ASSERT_NE(status.error().cause(), nullptr);
    EXPECT_EQ(status.error().cause()->message(), "HTTP status 404");
}

// The inner block destroys the FakeService, so its base URL no longer has a server behind it and
// the send stage fails.
TEST_F(RequestJsonTest, SendFailureWithoutAServer) {
    std::string base;
    {
        FakeService gone;
        base = gone.base_url();
    }
    auto answer = DiscogsClient(base).request_json("GET", "database/search", {{"q", "x"}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message(), "Discogs request failed: database/search");
}

// request_change accepts an empty body with status 200 or 204, or any JSON value. It still rejects
// non-JSON text, a service message and an error status. Every case sends the query and the token
// header.
TEST_F(RequestJsonTest, ChangesAcceptAnEmptyAnswerButNothingElseThatIsNotJson) {
    CannedAnswer no_content;
    no_content.status = 204;
    service.answer("POST", "/empty204", no_content);
    service.answer("POST", "/empty200", json_answer(""));
    service.answer("POST", "/object", json_answer(R"({"id": 1})"));
    service.answer("POST", "/garbage", json_answer("<html>"));
    service.answer("POST", "/message", json_answer(R"({"message": "Insufficient permissions."})"));
    service.answer("POST", "/notfound", json_answer("", 404));

    const struct {
        const char* path;
        const char* error;  // nullptr: success
    } cases[] = {
        {"empty204", nullptr},
        {"empty200", nullptr},
        {"object", nullptr},
        {"garbage", "failed to parse Discogs response"},
        {"message", "Discogs API: Insufficient permissions."},
        {"notfound", "Discogs request failed: notfound"},
    };
    for (const auto& c : cases) {
        auto result = client.request_change("POST", c.path, {{"rating", "3"}}, "tok");
        if (c.error == nullptr) {
            // The streamed error text is only evaluated when the expectation fails, so error() is
            // never read from a successful result.
            EXPECT_TRUE(result) << c.path << ": " << result.error().full_text();
        } else {
            ASSERT_FALSE(result) << c.path;
            EXPECT_EQ(result.error().message(), c.error) << c.path;
        }
        // The request is checked in failing cases too, which shows each call reached the service
        // before it failed.
        auto request = service.last_request();
        EXPECT_EQ(request.target, std::string("/").append(c.path).append("?rating=3"));
        EXPECT_EQ(request.header("Authorization"), "Discogs token=tok");
    }
}

}  // namespace
}  // namespace cw
