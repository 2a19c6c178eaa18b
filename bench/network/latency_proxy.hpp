#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace cw::bench {

// A TCP relay on 127.0.0.1 that makes loopback behave like a long link: every byte reaches the other side
// half a round trip after it was sent, in either direction, and a new connection costs one round trip
// before the client's first byte moves (the TCP handshake). Bandwidth is not limited.
class LatencyProxy {
  public:
    LatencyProxy(int upstream_port, std::chrono::milliseconds round_trip);
    ~LatencyProxy();
    LatencyProxy(const LatencyProxy&) = delete;
    LatencyProxy& operator=(const LatencyProxy&) = delete;

    int port() const { return port_; }
    std::chrono::milliseconds round_trip() const { return round_trip_; }
    size_t connection_count() const { return connections_.load(); }

  private:
    void accept_loop();
    void relay(int client, int upstream);

    int upstream_port_;
    std::chrono::milliseconds round_trip_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> connections_{0};
    std::thread acceptor_;
    std::mutex relays_mutex_;
    std::vector<std::thread> relays_;
};

}  // namespace cw::bench
