// How soon a request ends once the user cancels it or closes the program, in each phase where the network can
// leave it hanging: a name lookup that never returns, a connection that never stands, a TLS handshake that
// never ends and an answer that never comes. The stop is the worker's own wait callback turning false; the
// time is from that moment to the call's return.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/http/transport.hpp"
#include "support/scoped_environment.hpp"
#include "support/stuck_peers.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Phase {
    const char* name;
    std::optional<cw::test::Stall> stall;  // none: the name lookup hangs
};

// One call, stopped once it hangs; the milliseconds from the stop to the call's return.
double stop_one(const Phase& phase) {
    cw::test::HangingLookup lookup;
    std::optional<cw::test::StuckPeer> peer;
    if (phase.stall) {
        peer.emplace(*phase.stall);
    }
    const std::string url =
        peer ? peer->url("releases/1") : "http://" + std::string(cw::test::kHangingHost) + "/releases/1";
    std::atomic<bool> stop{false};
    std::atomic<int> waits{0};
    std::atomic<bool> done{false};
    Clock::time_point returned;
    std::thread call([&] {
        cw::http::Session session({}, [&] {
            ++waits;
            return !stop.load();
        });
        (void)session.send({.method = "GET", .url = url, .headers = {}});
        returned = Clock::now();
        done = true;
    });
    // Hanging: the lookup is held, or the call has waited a few slices at its stall.
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(20);
    while (!(phase.stall ? waits >= 5 : lookup.waiting() > 0) && Clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Clock::time_point stopped = Clock::now();
    stop = true;
    call.join();
    return std::chrono::duration<double, std::milli>(returned - stopped).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    cw::test::ScopedEnvironment env;
    env.clear_proxies();
    const Phase phases[] = {
        {"name lookup", std::nullopt},
        {"connect", cw::test::Stall::Connect},
        {"TLS handshake", cw::test::Stall::Handshake},
        {"answer", cw::test::Stall::Answer},
    };
    std::printf("| phase | rounds | median ms | max ms |\n|---|---|---|---|\n");
    for (const Phase& phase : phases) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) {
            times.push_back(stop_one(phase));
        }
        std::sort(times.begin(), times.end());
        std::printf("| %s | %d | %.1f | %.1f |\n", phase.name, rounds, times[times.size() / 2], times.back());
    }
    return 0;
}
