// A service that misbehaves ends a call with the defined error, in bounded time, and the next call works.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#ifndef _WIN32
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "core/client/discogs_client.hpp"
#include "support/fake_service.hpp"
#include "support/scoped_environment.hpp"
#include "support/test_data.hpp"

namespace cw {
namespace {

using namespace std::chrono_literals;
using test::CannedAnswer;
using test::gzip;
using test::json_answer;

// The limits shortened so that a stall shows within seconds; a trickle still moves faster than that.
const http::Limits kShortLimits{.connect_timeout = 1500ms, .stall_limit = 1500ms, .trusted_certificates = {}};

class HostileServiceTest : public test::FakeServiceTest {
  protected:
    HostileServiceTest() { service.answer("GET", "/fine", json_answer(R"({"fine": true})")); }

    // The next call on the same client is answered as usual.
    void expect_next_call_works() {
        auto next = hostile_client.request_json("GET", "fine");
        EXPECT_TRUE(next) << next.error().full_text();
    }

    DiscogsClient hostile_client{service.base_url(), kShortLimits};
};

TEST_F(HostileServiceTest, AnAnswerThatTricklesCompletes) {
    CannedAnswer trickle = json_answer(R"([1,2,3])");
    trickle.byte_interval = 300ms;  // the whole body takes longer than the stall limit
    service.answer("GET", "/trickle", trickle);
    auto answer = hostile_client.request_json("GET", "trickle");
    ASSERT_TRUE(answer) << answer.error().full_text();
    EXPECT_EQ(answer->dump(), "[1,2,3]");
}

TEST_F(HostileServiceTest, MisbehavingAnswersEndInTheirError) {
    std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    deep.insert(100'000, http::kMaxBodyBytes - deep.size(), ' ');

    CannedAnswer stall = json_answer(R"({"results": [1, 2, 3]})");
    stall.stall_after = 5;
    CannedAnswer stall_before_body = json_answer("{}");
    stall_before_body.stall_after = 0;
    CannedAnswer reset = json_answer("[" + std::string(200'000, ' ') + "]");
    reset.reset_after = 100'000;
    CannedAnswer bomb = json_answer(gzip(std::string(20 * 1024 * 1024, ' ')));
    bomb.headers = {{"Content-Encoding", "gzip"}};
    CannedAnswer big_header = json_answer("{}");
    big_header.headers = {{"X-Padding", std::string(1024 * 1024, 'a')}};
    CannedAnswer loop;
    loop.status = 302;
    loop.headers = {{"Location", "/loop"}};
    CannedAnswer other_scheme;
    other_scheme.status = 301;
    other_scheme.headers = {{"Location", "file:///etc/passwd"}};
    CannedAnswer too_many = json_answer(R"({"message": "You are making requests too quickly."})", 429);
    too_many.headers = {{"Retry-After", "60"}};

    const struct {
        const char* path;
        CannedAnswer answer;
        const char* message;
        std::vector<std::string_view> causes;  // how the cause's text may start
    } cases[] = {
        {"stall",
         stall,
         "Discogs request failed: stall",
         {"Operation too slow. No data received for 1500 milliseconds"}},
        {"silence", stall_before_body, "Discogs request failed: silence", {"Operation too slow"}},
        // A reset arrives as such, or under Wine as a connection closed early.
        {"reset",
         reset,
         "failed to read Discogs response body",
         {"Recv failure: Connection", "transfer closed with"}},
        {"bomb", bomb, "failed to read Discogs response body", {"response body exceeds 10485760 bytes"}},
        // libcurl refuses a header past its limit as if memory ran out.
        {"header", big_header, "Discogs request failed: header", {"Out of memory"}},
        {"loop", loop, "Discogs request failed: loop", {"Maximum (10) redirects followed"}},
        // A libcurl built for HTTP alone (the Windows build's) does not know the scheme at all.
        {"scheme",
         other_scheme,
         "Discogs request failed: scheme",
         {"Protocol \"file\" not supported", "URL using bad/illegal format"}},
        {"deep", json_answer(deep), "failed to parse Discogs response", {"nesting deeper than 128 levels"}},
        {"busy", too_many, "Discogs request failed: busy", {"HTTP status 429"}},
    };
    for (const auto& c : cases) {
        service.answer("GET", std::string("/") + c.path, c.answer);
        auto failed = hostile_client.request_json("GET", c.path);
        ASSERT_FALSE(failed) << c.path;
        EXPECT_EQ(failed.error().message(), c.message) << failed.error().full_text();
        ASSERT_NE(failed.error().cause(), nullptr) << c.path;
        EXPECT_FALSE(failed.error().cause()->message().empty()) << c.path;
        const std::string& cause = failed.error().cause()->message();
        EXPECT_TRUE(std::any_of(c.causes.begin(), c.causes.end(), [&](std::string_view start) {
            return cause.starts_with(start);
        })) << failed.error().full_text();
        expect_next_call_works();
    }
}

#ifndef _WIN32
// A port that takes connections (the system completes them) but never speaks: the TLS handshake never ends.
TEST(HostileService, AConnectionThatNeverStandsTimesOut) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);

    DiscogsClient client(
        "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/",
        http::Limits{.connect_timeout = 300ms, .stall_limit = 60s, .trusted_certificates = {}});
    auto failed = client.request_json("GET", "releases/1");
    close(listener);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "Discogs request failed: releases/1");
    ASSERT_NE(failed.error().cause(), nullptr);
    // curl says "Connection timed out after ..." or, during the handshake, "SSL connection timeout".
    const std::string& cause = failed.error().cause()->message();
    EXPECT_TRUE(cause.find("timed out") != std::string::npos || cause.find("timeout") != std::string::npos)
        << failed.error().full_text();
}

// A plain HTTP/1.1 service that keeps connections open after a GET and drops the connection, unanswered,
// when a POST arrives on it: the change may or may not have been carried out.
class DroppingService {
  public:
    DroppingService() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        listen(listener_, 8);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { accept_loop(); });
    }
    ~DroppingService() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        acceptor_.join();
        for (std::thread& connection : connections_) {
            connection.join();
        }
    }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int posts() const { return posts_; }
    int connections() const { return accepted_; }

  private:
    void accept_loop() {
        for (;;) {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            ++accepted_;
            connections_.emplace_back([this, connection] { serve(connection); });
        }
    }
    void serve(int connection) {
        std::string received;
        char buffer[4096];
        for (;;) {
            const auto end = received.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    break;
                }
                received.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            const std::string head = received.substr(0, end);
            received.erase(0, end + 4);
            if (head.starts_with("POST")) {
                ++posts_;
                break;
            }
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 8\r\n\r\n{\"ok\":1}";
            send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        close(connection);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> posts_{0};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

// curl sends a request again by itself when a kept connection turns out dead; a change goes out at most once,
// and a change that got no answer says that it may have been made.
TEST(HostileService, AChangeGoesOutAtMostOnceWhenItsConnectionIsDropped) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    DroppingService service;
    DiscogsClient client(service.base_url(), kShortLimits);
    ASSERT_TRUE(client.request_json("GET", "releases/1"));
    auto changed = client.request_change("POST", "users/me/collection/folders/1/releases/2");
    ASSERT_FALSE(changed);
    EXPECT_EQ(service.posts(), 1);
    EXPECT_EQ(changed.error().message(),
              std::string(kChangeUnconfirmedPrefix) + "users/me/collection/folders/1/releases/2");
    // Reading still goes through.
    EXPECT_TRUE(client.request_json("GET", "releases/1"));
}
#endif

// A wait callback that says stop ends the call at once: it returns while the service still holds its answer.
TEST(HostileService, ACancelledCallEndsWithoutWaitingForTheAnswer) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    test::FakeService service;
    std::atomic<bool> release{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> arrived{false};
    service.answer("GET", "/releases/1", [&](const test::RecordedRequest&) {
        arrived = true;
        for (int wait = 0; !release && wait < 1000; ++wait) {
            std::this_thread::sleep_for(10ms);
        }
        answered = true;
        return json_answer("{}");
    });
    // Stops once the request is with the service.
    DiscogsClient client(service.base_url(), {}, [&] { return !arrived.load(); });
    auto failed = client.request_json("GET", "releases/1");
    EXPECT_FALSE(answered.load()) << "the call waited for the answer";
    release = true;
    ASSERT_FALSE(failed);
    ASSERT_NE(failed.error().cause(), nullptr);
    EXPECT_EQ(failed.error().cause()->message(), http::kCancelledCause);
}

// A call whose wait callback says stop before it began sends nothing: a change cancelled first never reaches
// the service.
TEST(HostileService, ACallStoppedBeforeItBeganSendsNothing) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    test::FakeService service;
    service.answer_all([](const test::RecordedRequest&) { return json_answer("{}"); });
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
        SCOPED_TRACE(method);
        http::Session session({}, [] { return false; });
        http::Outcome outcome =
            session.send({.method = method, .url = service.base_url() + "x", .headers = {}});
        const auto* failure = std::get_if<http::Failure>(&outcome);
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->cause.message(), http::kCancelledCause);
        EXPECT_FALSE(failure->change_unconfirmed);
    }
    EXPECT_EQ(service.request_count(), 0u);
    EXPECT_EQ(service.connection_count(), 0u);
}

TEST(HostileService, TheProgramsLimitsAreThirtyAndSixtySeconds) {
    DiscogsClient client;
    EXPECT_EQ(client.limits().connect_timeout, 30s);
    EXPECT_EQ(client.limits().stall_limit, 60s);
}

}  // namespace
}  // namespace cw
