#pragma once

#ifndef _WIN32

#include <string>

namespace cw::test {

// A host name whose lookup hangs (in this process's getaddrinfo) while a HangingLookup lives.
inline constexpr const char* kHangingHost = "lookup-hangs.invalid";

// While it lives, every lookup of kHangingHost waits (at most a minute); its end lets them all go and waits
// for them to return, so no resolver thread outlives the test.
class HangingLookup {
  public:
    HangingLookup();
    ~HangingLookup();
    HangingLookup(const HangingLookup&) = delete;
    HangingLookup& operator=(const HangingLookup&) = delete;

    // How many lookups of kHangingHost are waiting now.
    int waiting() const;
};

// Where a loopback peer leaves a call hanging.
enum class Stall {
    Connect,    // the listener's queue is full: the connection never stands
    Handshake,  // the connection stands, but no TLS answer ever comes
    Answer,     // the request is taken, but no answer ever comes
};

// A loopback port that leaves every call at its stall for as long as it lives.
class StuckPeer {
  public:
    explicit StuckPeer(Stall stall);
    ~StuckPeer();
    StuckPeer(const StuckPeer&) = delete;
    StuckPeer& operator=(const StuckPeer&) = delete;

    // The URL of a path on the peer (https for a handshake stall).
    std::string url(const std::string& path) const;

  private:
    Stall stall_;
    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
};

}  // namespace cw::test

#endif
