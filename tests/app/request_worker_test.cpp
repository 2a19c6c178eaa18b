// The worker lets go of a request the moment its job is cancelled or the worker stops, whatever the request
// waits on, and the next job runs at once.
#include "app/request_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>

#include "core/http/transport.hpp"
#include "support/scoped_environment.hpp"
#include "support/stuck_peers.hpp"

namespace cw {
namespace {

using namespace std::chrono_literals;

// Polls `done` for up to `limit`; a hang fails the check that follows instead of the whole run.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    for (auto waited = 0ms; !done() && waited < limit; waited += 5ms) {
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// A job that throws does not end the thread: the next job runs.
TEST(RequestWorker, AJobThatThrowsLeavesTheWorkerRunning) {
    RequestWorker worker;
    std::atomic<bool> next_ran{false};
    worker.submit(std::make_shared<JobFlags>(), [] { throw std::runtime_error("disk on fire"); });
    worker.submit(std::make_shared<JobFlags>(), [&] { next_ran = true; });
    EXPECT_TRUE(eventually([&] { return next_ran.load(); }));
}

#ifndef _WIN32
TEST(RequestWorker, ARequestEndsAtOnceWhenItsJobIsCancelledOrTheWorkerStops) {
    test::ScopedEnvironment env;
    env.clear_proxies();
    enum class Ending { Cancel, Close };
    const struct {
        const char* name;
        std::optional<test::Stall> stall;  // none: the name lookup hangs
    } phases[] = {
        {"name lookup", std::nullopt},
        {"connect", test::Stall::Connect},
        {"TLS handshake", test::Stall::Handshake},
        {"answer", test::Stall::Answer},
    };
    for (const auto& phase : phases) {
        for (Ending ending : {Ending::Cancel, Ending::Close}) {
            SCOPED_TRACE(std::string(phase.name) + (ending == Ending::Cancel ? ", cancel" : ", close"));
            test::HangingLookup lookup;
            std::optional<test::StuckPeer> peer;
            if (phase.stall) {
                peer.emplace(*phase.stall);
            }
            const std::string url =
                peer ? peer->url("releases/1") : "http://" + std::string(test::kHangingHost) + "/releases/1";
            auto worker = std::make_unique<RequestWorker>();
            auto flags = std::make_shared<JobFlags>();
            std::atomic<int> waits{0};
            std::atomic<bool> done{false};
            std::atomic<bool> lookup_held_at_end{false};
            std::string cause;
            worker->submit(flags, [&] {
                // The program's own limits: a call that ends before them was let go, not timed out.
                http::Session session({}, [&] {
                    ++waits;
                    return RequestWorker::keep_waiting();
                });
                http::Outcome outcome = session.send({.method = "GET", .url = url, .headers = {}});
                lookup_held_at_end = lookup.waiting() > 0;
                if (auto* failure = std::get_if<http::Failure>(&outcome)) {
                    cause = failure->cause.message();
                }
                done = true;
            });
            ASSERT_TRUE(eventually([&] { return phase.stall ? waits >= 5 : lookup.waiting() > 0; }));
            ASSERT_FALSE(done.load());
            if (ending == Ending::Cancel) {
                flags->cancelled = true;
                ASSERT_TRUE(eventually([&] { return done.load(); }));
                // The next job does not wait behind the one let go.
                std::atomic<bool> next_ran{false};
                worker->submit(std::make_shared<JobFlags>(), [&] { next_ran = true; });
                EXPECT_TRUE(eventually([&] { return next_ran.load(); }));
            } else {
                worker.reset();
                EXPECT_TRUE(done.load());
            }
            EXPECT_EQ(cause, http::kCancelledCause);
            if (!phase.stall) {
                EXPECT_TRUE(lookup_held_at_end.load()) << "the call waited for the name lookup";
            }
        }
    }
}
#endif

}  // namespace
}  // namespace cw
