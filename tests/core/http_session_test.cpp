// Calls of one client share connections; each call keeps its own rules.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/client/discogs_client.hpp"
#include "core/update/update.hpp"
#include "support/fake_service.hpp"
#include "support/scoped_environment.hpp"

namespace cw {
namespace {

const Localizer english{"en"};

using test::CannedAnswer;
using test::FakeService;
using test::FakeServiceOptions;
using test::json_answer;

std::string outcome_text(const Result<Json>& result) {
    return result ? result->dump() : "error: " + result.error().full_text();
}

TEST(HttpSession, CallsInARowShareOneConnection) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    FakeService service;
    service.answer_all([](const test::RecordedRequest&) { return json_answer(R"({"n": 1})"); });
    DiscogsClient client(service.base_url());
    for (const char* path : {"database/search", "releases/1", "releases/1/versions", "users/a/wants"}) {
        EXPECT_EQ(outcome_text(client.request_json("GET", path)), R"({"n":1})") << path;
    }
    EXPECT_EQ(service.request_count(), 4u);
    EXPECT_EQ(service.connection_count(), 1u);
    // A change goes out on a connection of its own, which is not kept (curl would silently send it again
    // on a kept connection found closed); reading goes on on the kept one.
    EXPECT_EQ(client.request_change("DELETE", "users/a/wants/1").ok(), true);
    EXPECT_EQ(service.connection_count(), 2u);
    EXPECT_TRUE(client.request_json("GET", "releases/1"));
    EXPECT_EQ(service.connection_count(), 2u);

    // A copy of the client is the same session.
    DiscogsClient copy = client;
    EXPECT_TRUE(copy.request_json("GET", "releases/2"));
    EXPECT_EQ(service.connection_count(), 2u);

    // A client of its own starts its own connection.
    DiscogsClient other(service.base_url());
    EXPECT_TRUE(other.request_json("GET", "releases/3"));
    EXPECT_EQ(service.connection_count(), 3u);
}

// The fake service speaks TLS only where its library is built with OpenSSL, which the Windows build is not.
#ifndef _WIN32
TEST(HttpSession, TlsCallsShareOneConnectionAndOneHandshake) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    FakeService service(FakeServiceOptions{.tls = true});
    service.answer_all([](const test::RecordedRequest&) { return json_answer("[]"); });
    DiscogsClient client(service.base_url(),
                         http::Limits{.trusted_certificates = service.certificate_file()});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(outcome_text(client.request_json("GET", "releases/" + std::to_string(i))), "[]");
    EXPECT_EQ(service.connection_count(), 1u);
    EXPECT_EQ(service.handshake_count(), 1u);

    // Without the service's certificate among its roots a client refuses it.
    DiscogsClient untrusting(service.base_url());
    auto refused = untrusting.request_json("GET", "releases/1");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Discogs request failed: releases/1");
}
#endif

TEST(HttpSession, AServerThatDropsIdleConnectionsStillAnswersEveryCall) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    FakeService service(FakeServiceOptions{.close_after_each_answer = true});
    service.answer_all([](const test::RecordedRequest&) { return json_answer("{}"); });
    DiscogsClient client(service.base_url());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outcome_text(client.request_json("GET", "releases/" + std::to_string(i))), "{}") << i;
        // The next call finds the connection it keeps closed by the server.
        for (int wait = 0; wait < 1000 && service.open_connection_count() > 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(service.open_connection_count(), 0u);
    }
    EXPECT_EQ(service.request_count(), 4u);
    EXPECT_EQ(service.connection_count(), 4u);
}

TEST(HttpSession, AFailedCallDoesNotSpoilTheNext) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    FakeService service;
    service.answer("GET", "/good", json_answer(R"({"ok": true})"));
    service.answer("GET", "/missing", json_answer(R"({"message": "Release not found."})", 404));
    service.answer("GET", "/huge", json_answer(std::string(http::kMaxBodyBytes + 1, ' ')));
    service.answer("GET", "/latin1", json_answer("\"caf\xE9\""));
    CannedAnswer cut = json_answer(R"({"results": [)");
    cut.declared_length = 4096;
    service.answer("GET", "/cut", cut);
    service.answer("GET", "/broken", json_answer(R"({"results": )"));

    DiscogsClient client(service.base_url());
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"missing", "Discogs request failed: missing"},     {"huge", "failed to read Discogs response body"},
        {"latin1", "failed to read Discogs response body"}, {"cut", "failed to read Discogs response body"},
        {"broken", "failed to parse Discogs response"},
    };
    for (const auto& c : cases) {
        auto failed = client.request_json("GET", c.path);
        ASSERT_FALSE(failed) << c.path;
        EXPECT_EQ(failed.error().message(), c.message);
        EXPECT_EQ(outcome_text(client.request_json("GET", "good")), R"({"ok":true})") << "after " << c.path;
    }
}

TEST(HttpSession, ProxiesAreChosenAgainForEveryCall) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    FakeService service;
    FakeService proxy;
    service.answer_all([](const test::RecordedRequest&) { return json_answer(R"("direct")"); });
    proxy.answer_all([](const test::RecordedRequest&) { return json_answer(R"("proxy")"); });
    DiscogsClient client(service.base_url());
    const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());

    EXPECT_EQ(outcome_text(client.request_json("GET", "a")), R"("direct")");
    env.set("HTTP_PROXY", proxy_url);
    EXPECT_EQ(outcome_text(client.request_json("GET", "b")), R"("proxy")");
    EXPECT_EQ(proxy.last_request().target, service.base_url() + "b");
    env.set("no_proxy", "127.0.0.1");
    EXPECT_EQ(outcome_text(client.request_json("GET", "c")), R"("direct")");
    env.unset("no_proxy");
    EXPECT_EQ(outcome_text(client.request_json("GET", "d")), R"("proxy")");
    env.unset("HTTP_PROXY");
    EXPECT_EQ(outcome_text(client.request_json("GET", "e")), R"("direct")");

    EXPECT_EQ(service.request_count(), 3u);
    EXPECT_EQ(proxy.request_count(), 2u);
    // The direct connection is kept across the calls that went through the proxy, and so is the proxy's.
    EXPECT_EQ(service.connection_count(), 1u);
    EXPECT_EQ(proxy.connection_count(), 1u);
}

// A window's thread that waits on a request keeps being called back, and what it is then given is what
// it would be given without the callback: answers and failures alike, for the service and for updates.
TEST(HttpSession, WhileWaitingRunsUntilTheAnswerComesAndChangesNothing) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    FakeService service;
    std::atomic<int> calls{0};
    std::atomic<bool> gated{true};
    std::atomic<bool> answered_early{false};
    // While gated, an answer waits until the caller was called three more times (a callback that is never
    // called runs into the safety limit and fails the check below rather than hanging).
    auto after_calls = [&](CannedAnswer answer) {
        return [&, answer](const test::RecordedRequest&) {
            const int target = calls.load() + 3;
            for (int wait = 0; gated && wait < 500 && calls.load() < target; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (gated && calls.load() < target)
                answered_early = true;
            return answer;
        };
    };
    service.answer("GET", "/releases/1", after_calls(json_answer(R"({"title": "Quiet Harbour", "n": [1]})")));
    service.answer("GET", "/releases/2",
                   after_calls(json_answer(R"({"message": "Release not found."})", 404)));
    service.answer("GET", "/latest.json", after_calls(json_answer(R"({"version": "9.0.0"})")));

    DiscogsClient waiting(service.base_url(), {}, [&] {
        ++calls;
        return true;
    });
    DiscogsClient plain(service.base_url());
    for (const char* path : {"releases/1", "releases/2"}) {
        gated = true;
        const std::string with_callback = outcome_text(waiting.request_json("GET", path));
        gated = false;
        EXPECT_EQ(with_callback, outcome_text(plain.request_json("GET", path))) << path;
    }
    gated = true;
    EXPECT_EQ(outcome_text(waiting.request_json("GET", "releases/1")),
              R"({"n":[1],"title":"Quiet Harbour"})");

    const int before_update = calls.load();
    auto update = UpdateClient("test-agent", [&] {
                      ++calls;
                      return true;
                  }).check_update(service.base_url() + "latest.json", english, "1.0");
    ASSERT_TRUE(update) << update.error().full_text();
    EXPECT_TRUE(update->update_available);
    EXPECT_GE(calls.load(), before_update + 3);
    EXPECT_FALSE(answered_early.load());
}

}  // namespace
}  // namespace cw
