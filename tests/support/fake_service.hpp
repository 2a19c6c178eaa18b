#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/client/discogs_client.hpp"
#include "support/scoped_environment.hpp"

namespace httplib {
class Server;
struct Response;
}  // namespace httplib

namespace cw::test {

// What the fake service sends back for one request.
struct CannedAnswer {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    // Extra headers, e.g. {"Location", "/elsewhere"} or {"Content-Encoding", "gzip"} for a body the test
    // compressed itself. The body is always sent byte for byte: the server never compresses on its own.
    std::vector<std::pair<std::string, std::string>> headers;
    // When set above the body's size, "Content-Length" announces this many bytes, the body is sent and the
    // connection is closed: a broken transfer.
    std::optional<size_t> declared_length;
    // Above zero: the body goes out one byte at a time, each after this pause.
    std::chrono::milliseconds byte_interval{0};
    // After this many bytes of the body nothing more is sent until the service is destroyed.
    std::optional<size_t> stall_after;
    // After this many bytes of the body the connection is reset (closed with RST, not FIN).
    std::optional<size_t> reset_after;
};

// A JSON answer with the given status (200 by default).
CannedAnswer json_answer(std::string body, int status = 200);

// A service list of `total` elements under `member`, made by `element(index)`, that honours "page" and
// "per_page" (50 when not given) as the service does, with a "pagination" member beside the list.
using ElementMaker = std::function<nlohmann::json(int index)>;
struct RecordedRequest;
std::function<CannedAnswer(const RecordedRequest&)> paged_answer(std::string member, int total,
                                                                 ElementMaker element);

// One request as it arrived.
struct RecordedRequest {
    std::string method;
    std::string
        target;  // the request target exactly as sent: raw path and query, or an absolute URL via a proxy
    std::string path;   // the raw (still percent-encoded) path of the target, without scheme and host
    std::string query;  // the raw query string after "?", "" when there is none
    std::multimap<std::string, std::string> params;            // decoded query parameters
    std::vector<std::pair<std::string, std::string>> headers;  // every header, ordered by name
    std::string body;

    // The first value of a header, compared without regard to case; nullopt when absent.
    std::optional<std::string> header(std::string_view name) const;
};

struct FakeServiceOptions {
    // HTTPS with a certificate for 127.0.0.1 made at start (see `certificate_file`).
    bool tls = false;
    // Drops each connection once it has stood idle for a second after an answer, without saying so in the
    // answer.
    bool close_after_each_answer = false;
};

// A loopback HTTP server that plays the Discogs service for tests. It listens on 127.0.0.1 at an
// ephemeral port from construction to destruction, answers from canned answers registered per method and
// raw path, and records every request. Unregistered requests get 404 with a service-style "message".
// All members are safe to call while requests are being served.
class FakeService {
  public:
    using Handler = std::function<CannedAnswer(const RecordedRequest&)>;

    FakeService() : FakeService(FakeServiceOptions{}) {}
    explicit FakeService(FakeServiceOptions options);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // "http://127.0.0.1:<port>/" (https with TLS), to be used as a client's base URL.
    std::string base_url() const;
    int port() const { return port_; }
    // With TLS: a PEM file holding the service's self-signed certificate (no key), for the client to trust.
    // It is removed with the service.
    const std::string& certificate_file() const { return certificate_file_; }

    // Answers `method` on `path` (raw form with leading "/", no query, e.g. "/users/a%20b/wants").
    // A later registration for the same method and path replaces the earlier one.
    void answer(const std::string& method, const std::string& path, CannedAnswer answer);
    void answer(const std::string& method, const std::string& path, Handler handler);
    // Answers every request that has no registration of its own.
    void answer_all(Handler handler);

    std::vector<RecordedRequest> requests() const;
    size_t request_count() const;
    // The most recent request; fails the test when there was none.
    RecordedRequest last_request() const;
    void clear_requests();

    // TCP connections accepted so far, and TLS handshakes begun on them (full or resumed).
    size_t connection_count() const { return connections_->load(); }
    size_t handshake_count() const { return handshakes_->load(); }
    // Accepted connections the server has not closed yet.
    size_t open_connection_count() const { return connections_->load() - closed_connections_->load(); }

  private:
    void send(const CannedAnswer& answer, int remote_port, httplib::Response& response);
    // Waits for `pause`, or less when the service is being destroyed; true in that case.
    bool wait_or_stop(std::chrono::milliseconds pause);

    std::shared_ptr<std::atomic<size_t>> connections_ = std::make_shared<std::atomic<size_t>>(0);
    std::shared_ptr<std::atomic<size_t>> closed_connections_ = std::make_shared<std::atomic<size_t>>(0);
    std::shared_ptr<std::atomic<size_t>> handshakes_ = std::make_shared<std::atomic<size_t>>(0);
    std::string certificate_file_;
    bool tls_ = false;
    std::mutex stop_mutex_;
    std::condition_variable stop_signal_;
    bool stopping_ = false;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
    Handler fallback_;
    std::vector<RecordedRequest> requests_;
};

// A test that talks to its own fake service through a client, with the machine's proxy settings out of the
// way so that every request reaches the loopback server directly.
class FakeServiceTest : public ::testing::Test {
  protected:
    FakeServiceTest() { env.clear_proxies(); }

    ScopedEnvironment env;
    FakeService service;
    DiscogsClient client{service.base_url()};
};

}  // namespace cw::test
