#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "base/error.hpp"

namespace cw {

// Hands web addresses to the desktop's default browser through an opener program (xdg-open), started
// directly with posix_spawn: no command interpreter ever sees the address. The opener is not waited for;
// finished openers are reaped without blocking at the next call and when the object goes, so they never
// pile up as zombies, and no SIGCHLD handler is touched.
// Only what checked_web_address accepts is opened, the address it returns.
class UrlOpener {
  public:
    // `program` is looked up in PATH unless it contains a "/".
    explicit UrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;
    ~UrlOpener();

    Result<void> open(std::string_view url);

    // Collects the openers that have finished; the ones still running are kept for later.
    void reap_finished();

  private:
    std::string program_;
    std::vector<pid_t> running_;
};

}  // namespace cw
