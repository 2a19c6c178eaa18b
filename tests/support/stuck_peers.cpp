#include "support/stuck_peers.hpp"

#ifndef _WIN32

#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

std::atomic<bool> g_holding{false};
std::atomic<int> g_waiting{0};

using LookupFunction = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

}  // namespace

// Takes the place of the C library's lookup in the test programs that link this file; libcurl's resolver
// thread calls it like any other. Every other name goes to the real lookup.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    if (node != nullptr && std::strcmp(node, cw::test::kHangingHost) == 0) {
        ++g_waiting;
        for (int wait = 0; g_holding && wait < 12'000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        --g_waiting;
        return EAI_AGAIN;
    }
    static const auto real = reinterpret_cast<LookupFunction>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}

namespace cw::test {

HangingLookup::HangingLookup() {
    g_holding = true;
}

HangingLookup::~HangingLookup() {
    g_holding = false;
    for (int wait = 0; g_waiting > 0 && wait < 1000; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The resolver thread frees its data right after the lookup returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

int HangingLookup::waiting() const {
    return g_waiting.load();
}

StuckPeer::StuckPeer(Stall stall) : stall_(stall) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    // A backlog of none holds one connection that is never accepted; the system drops every later attempt's
    // first packet, so those connections never stand.
    listen(listener_, stall == Stall::Connect ? 0 : 8);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    if (stall == Stall::Connect) {
        filler_ = socket(AF_INET, SOCK_STREAM, 0);
        connect(filler_, reinterpret_cast<sockaddr*>(&address), size);
    }
}

StuckPeer::~StuckPeer() {
    if (filler_ >= 0) {
        close(filler_);
    }
    close(listener_);
}

std::string StuckPeer::url(const std::string& path) const {
    const char* scheme = stall_ == Stall::Handshake ? "https" : "http";
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

}  // namespace cw::test

#endif
