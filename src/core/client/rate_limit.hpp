#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "core/http/transport.hpp"

namespace cw {

// The service counts each token's (or each address's) requests over a moving minute.
inline constexpr std::chrono::seconds kRateWindow{60};
inline constexpr int kSignedInRateLimit = 60;
inline constexpr int kAnonymousRateLimit = 25;

// What an answer's X-Discogs-Ratelimit, -Used and -Remaining headers say; each none when absent or not a
// number.
struct RateLimitReading {
    std::optional<int> limit;
    std::optional<int> used;
    std::optional<int> remaining;

    bool operator==(const RateLimitReading&) const = default;
};
RateLimitReading read_rate_limit(const http::Headers& headers);

// A Retry-After given in seconds; none when absent or given otherwise (a date is taken as absent).
std::optional<std::chrono::seconds> read_retry_after(const http::Headers& headers);

// Spaces a client's requests so that they stay within the service's limit: it keeps the times of its own
// answers over the last window and what the service last said about the requests counted (other programs
// using the same token included). Calls may come from several threads.
class RatePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // How long to wait before the next request goes out: nothing while the window has room; one request
    // per 1/limit of the window once a quarter of it is left; and, with only one request left (kept for a
    // change the user makes), until enough of the requests counted have left the window.
    std::chrono::milliseconds wait_before_request(Clock::time_point now, bool signed_in);

    // Every answer the service gave (a refusal included), as it arrived.
    void note_answer(Clock::time_point now, const RateLimitReading& reading, bool signed_in);

    // After the service refused a read for coming too fast: how long to wait before it goes again. The
    // service's Retry-After when given (at least a second), else until the window has passed over the
    // oldest request counted here (a whole window when none is). What was counted is then forgotten: the
    // next answer tells afresh.
    std::chrono::milliseconds wait_after_refusal(Clock::time_point now,
                                                 std::optional<std::chrono::seconds> retry_after);

    // For a read in the background (the local copy kept fresh): nothing when it may go now, and then its turn
    // is taken; else how long to wait before asking again. The background takes at most a third of the
    // limit, spread evenly over the window, and none of the room the user's own requests need: it waits
    // while more than two thirds of the window are used.
    std::chrono::milliseconds background_turn(Clock::time_point now, bool signed_in);

  private:
    void forget_old(Clock::time_point now);
    int limit(bool signed_in) const;
    int others(Clock::time_point now) const;

    std::mutex mutex_;
    std::deque<Clock::time_point> answers_;
    // When the background's requests went out, over the last window.
    std::deque<Clock::time_point> background_;
    std::optional<int> limit_;
    // Requests the service counted that are not ours, as of `others_at_`.
    int others_ = 0;
    Clock::time_point others_at_{};
};

// Called on the requesting thread before a paced or refused request waits long enough for the user to
// notice, with the wait in whole seconds.
using WaitReporter = std::function<void(std::chrono::seconds)>;

}  // namespace cw
