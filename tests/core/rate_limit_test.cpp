#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/client/discogs_client.hpp"
#include "core/client/paging.hpp"
#include "core/client/rate_limit.hpp"
#include "support/fake_service.hpp"

namespace cw {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Clock = RatePacer::Clock;

RateLimitReading reading(int limit, int used) {
    return RateLimitReading{.limit = limit, .used = used, .remaining = limit - used};
}

TEST(RatePacer, WaitsOnlyWhenTheWindowRunsShort) {
    // `remaining` after our own answers 100 ms apart; the wait asked right after the last answer.
    const struct {
        int remaining;
        milliseconds wait;
    } cases[] = {
        {60, 0ms},
        {59, 0ms},
        {30, 0ms},
        {16, 0ms},
        // A quarter left: one request per second.
        {15, 1000ms},
        {8, 1000ms},
        {2, 1000ms},
        // The last one is kept: wait until the first of the 59 leaves the window.
        {1, 60'000ms - 5'800ms},
    };
    for (const auto& c : cases) {
        RatePacer pacer;
        const Clock::time_point start{};
        Clock::time_point now = start;
        const int answers = 60 - c.remaining;
        for (int i = 1; i <= answers; ++i) {
            now = start + (i - 1) * 100ms;
            pacer.note_answer(now, reading(60, i), true);
        }
        EXPECT_EQ(pacer.wait_before_request(now, true), c.wait) << c.remaining;
    }
}

TEST(RatePacer, CountsOtherProgramsAndTheLimitWithoutAToken) {
    const Clock::time_point start{};
    {
        // Another program on the same token used 58 of 60: wait until the service has surely forgotten them.
        RatePacer pacer;
        pacer.note_answer(start, reading(60, 59), true);
        EXPECT_EQ(pacer.wait_before_request(start + 1s, true), 59s);
        EXPECT_EQ(pacer.wait_before_request(start + 61s, true), 0ms);
    }
    {
        // Without a token and before any answer, the smaller limit holds: a quarter is left after 19.
        RatePacer pacer;
        for (int i = 0; i < 19; ++i)
            pacer.note_answer(start + i * 10ms, {}, false);
        EXPECT_EQ(pacer.wait_before_request(start + 180ms, false), 2400ms);
        for (int i = 19; i < 24; ++i)
            pacer.note_answer(start + i * 10ms, {}, false);
        EXPECT_EQ(pacer.wait_before_request(start + 230ms, false), 60s - 230ms);
    }
}

TEST(RatePacer, ARefusalWaitsAsTheServiceSaysElseUntilTheWindowHasPassed) {
    const Clock::time_point start{};
    const struct {
        const char* what;
        http::Headers headers;
        bool answered_before;
        milliseconds wait;
    } cases[] = {
        {"Retry-After 7", {{"Retry-After", "7"}}, true, 7s},
        {"Retry-After 0", {{"retry-after", " 0 "}}, true, 1s},
        {"a date", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}, true, 60s - 2s},
        {"none", {}, true, 60s - 2s},
        {"none, nothing counted", {}, false, 60s},
    };
    for (const auto& c : cases) {
        RatePacer pacer;
        if (c.answered_before)
            pacer.note_answer(start, read_rate_limit(c.headers), true);
        EXPECT_EQ(pacer.wait_after_refusal(start + 2s, read_retry_after(c.headers)), c.wait) << c.what;
    }
}

TEST(RatePacer, ALongLoadNeverMeetsTheLimitOfAMovingWindow) {
    // The service counts arrivals over the last minute; another program already made 10 requests.
    RatePacer pacer;
    Clock::time_point now{};
    std::deque<Clock::time_point> counted;
    for (int i = 0; i < 10; ++i)
        counted.push_back(now + i * 1s);
    now += 10s;
    for (int request = 0; request < 200; ++request) {
        now += pacer.wait_before_request(now, true);
        const Clock::time_point arrival = now + 75ms;
        while (!counted.empty() && arrival - counted.front() >= 60s)
            counted.pop_front();
        ASSERT_LT(counted.size(), 60u) << "refused at request " << request;
        counted.push_back(arrival);
        now += 150ms;
        pacer.note_answer(now, reading(60, static_cast<int>(counted.size())), true);
    }
    // 210 requests counted at up to 59 a minute need a little over three minutes of simulated time; the
    // pacing must not make it much more than that.
    EXPECT_LT(now - Clock::time_point{}, 240s);
}

TEST(RatePacer, TheBackgroundTakesAThirdAndTheUserGoesFirst) {
    // Ten simulated minutes in 100 ms steps: the background asks for a turn whenever it may; the user reads
    // at `user_every` (none: not at all). Every answer is counted over the moving minute.
    const struct {
        std::optional<milliseconds> user_every;
        std::size_t most_background_a_minute;
        std::size_t least_background_total;
    } cases[] = {
        {std::nullopt, 20, 190},  // alone: a third of 60
        {3000ms, 20, 190},        // a user reading 20 a minute leaves the background its share
        {2000ms, 20, 50},         // 30 a minute: the background gives way before the user nears the limit
    };
    for (const auto& c : cases) {
        RatePacer pacer;
        Clock::time_point now{};
        std::deque<Clock::time_point> background;
        std::deque<Clock::time_point> counted;
        std::size_t background_total = 0;
        milliseconds longest_user_wait{0};
        Clock::time_point next_user = now;
        const auto answer = [&](Clock::time_point at) {
            while (!counted.empty() && at - counted.front() >= 60s)
                counted.pop_front();
            ASSERT_LT(counted.size(), 60u);
            counted.push_back(at);
            pacer.note_answer(at, reading(60, static_cast<int>(counted.size())), true);
        };
        for (; now < Clock::time_point{} + 10min; now += 100ms) {
            if (c.user_every && now >= next_user) {
                const milliseconds wait = pacer.wait_before_request(now, true);
                longest_user_wait = std::max(longest_user_wait, wait);
                answer(now + wait);
                next_user = now + wait + *c.user_every;
            }
            if (pacer.background_turn(now, true) == 0ms) {
                while (!background.empty() && now - background.front() >= 60s)
                    background.pop_front();
                background.push_back(now);
                ASSERT_LE(background.size(), c.most_background_a_minute);
                ++background_total;
                answer(now);
            }
        }
        // A user request waits at most one step of the pacing (a second at 60 a minute).
        EXPECT_LE(longest_user_wait, 1000ms);
        EXPECT_GE(background_total, c.least_background_total);
    }
}

TEST(RateLimitHeaders, AreReadAsNumbersOrNotAtAll) {
    EXPECT_EQ(read_rate_limit({{"X-Discogs-Ratelimit", "60"},
                               {"x-discogs-ratelimit-used", "3"},
                               {"X-Discogs-Ratelimit-Remaining", "57"}}),
              (RateLimitReading{.limit = 60, .used = 3, .remaining = 57}));
    EXPECT_EQ(read_rate_limit({{"X-Discogs-Ratelimit", "lots"}, {"X-Discogs-Ratelimit-Remaining", "-1"}}),
              RateLimitReading{});
}

class PacedClientTest : public test::FakeServiceTest {
  protected:
    PacedClientTest() { client.pace_with(std::make_shared<RatePacer>()); }
};

TEST_F(PacedClientTest, ARefusedReadWaitsAndGoesOnAndAChangeIsNeverSentAgain) {
    auto refused = test::json_answer(R"({"message": "You are making requests too quickly."})", 429);
    refused.headers = {{"Retry-After", "1"}, {"X-Discogs-Ratelimit-Remaining", "0"}};
    std::atomic<int> reads = 0;
    service.answer("GET", "/busy", [&](const test::RecordedRequest&) {
        return ++reads == 1 ? refused : test::json_answer(R"({"ok": true})");
    });
    service.answer("POST", "/busy", refused);

    std::vector<std::chrono::seconds> told;
    DiscogsClient reporting =
        client.reporting_waits([&](std::chrono::seconds wait) { told.push_back(wait); });
    auto started = Clock::now();
    auto read = reporting.request_json("GET", "busy", {}, "t");
    ASSERT_TRUE(read) << read.error().full_text();
    EXPECT_EQ((*read)["ok"], true);
    EXPECT_GE(Clock::now() - started, 1s);
    EXPECT_EQ(service.request_count(), 2u);
    EXPECT_EQ(told, (std::vector<std::chrono::seconds>{1s}));

    told.clear();
    auto change = reporting.request_change("POST", "busy", {}, "t");
    ASSERT_FALSE(change);
    EXPECT_TRUE(is_rate_limited(change.error()));
    EXPECT_EQ(service.request_count(), 3u);
    EXPECT_TRUE(told.empty());
}

TEST_F(PacedClientTest, WaitingStopsWhenTheJobIsCancelled) {
    auto refused = test::json_answer("{}", 429);
    refused.headers = {{"Retry-After", "30"}};
    service.answer("GET", "/busy", refused);
    std::atomic<int> checks = 0;
    DiscogsClient cancellable(service.base_url(), {}, [&] { return ++checks < 10; });
    cancellable.pace_with(std::make_shared<RatePacer>());
    auto started = Clock::now();
    auto read = cancellable.request_json("GET", "busy");
    ASSERT_FALSE(read);
    ASSERT_NE(read.error().cause(), nullptr);
    EXPECT_EQ(read.error().cause()->message(), http::kCancelledCause);
    EXPECT_LT(Clock::now() - started, 5s);
    EXPECT_EQ(service.request_count(), 1u);
}

TEST_F(PacedClientTest, TheTransportHandsTheAnswersHeadersUp) {
    auto answer = test::json_answer("{}");
    answer.headers = {{"X-Discogs-Ratelimit-Remaining", "42"}};
    service.answer("GET", "/h", answer);
    auto refused = test::json_answer("{}", 429);
    refused.headers = {{"Retry-After", "9"}};
    service.answer("GET", "/r", refused);

    auto ok = http::send({.url = service.base_url() + "h", .headers = {}});
    ASSERT_TRUE(std::holds_alternative<http::Response>(ok));
    EXPECT_EQ(http::find_header(std::get<http::Response>(ok).headers, "x-discogs-ratelimit-remaining"), "42");
    auto failed = http::send({.url = service.base_url() + "r", .headers = {}});
    ASSERT_TRUE(std::holds_alternative<http::Failure>(failed));
    EXPECT_EQ(std::get<http::Failure>(failed).status, 429);
    EXPECT_EQ(http::find_header(std::get<http::Failure>(failed).headers, "Retry-After"), "9");
}

}  // namespace
}  // namespace cw
