/*
 * Runs a loopback HTTP or HTTPS server for tests. Each request passes through a pre-routing
 * handler that records it and, under mutex_, picks a handler by method and raw path. send then
 * turns the returned CannedAnswer into a response. A custom task queue counts accepted and
 * finished connections into shared atomics that the service reads back, and with TLS a
 * client-hello callback counts handshakes. Bodies go out through a content provider so that
 * stalls, resets, byte pacing and short bodies can be staged. Stalls wait on a condition variable
 * that the destructor signals before it stops the server and joins the listening thread.
 */
#include "support/fake_service.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#ifndef _WIN32
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#endif

#include "core/text/text.hpp"

namespace cw::test {
namespace {

// Counts the connections the server accepts (it hands each one to its task queue) and those it has closed.
class CountingQueue : public httplib::TaskQueue {
  public:
    // The counters are shared pointers so that both this queue, which the server makes through
    // new_task_queue, and the FakeService hold them; the pool takes the library's default thread
    // count.
    CountingQueue(std::shared_ptr<std::atomic<size_t>> accepted, std::shared_ptr<std::atomic<size_t>> closed)
        : accepted_(std::move(accepted)), closed_(std::move(closed)), pool_(CPPHTTPLIB_THREAD_POOL_COUNT) {}
    void enqueue(std::function<void()> fn) override {
        // Counted on enqueue, before the connection's task runs, so connection_count rises as soon
        // as the server hands the connection over.
        ++*accepted_;
        // The task captures its own copy of the closed counter, which stays alive while the task
        // runs; closed rises only after fn returns, once the server is done with that connection.
        pool_.enqueue([fn = std::move(fn), closed = closed_] {
            fn();
            ++*closed;
        });
    }
    void shutdown() override { pool_.shutdown(); }

  private:
    std::shared_ptr<std::atomic<size_t>> accepted_;
    std::shared_ptr<std::atomic<size_t>> closed_;
    httplib::ThreadPool pool_;
};

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// These deleters let unique_ptr free the OpenSSL key and certificate on every return path of
// make_credentials.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// A throwaway self-signed certificate for 127.0.0.1; the key never leaves memory.
std::pair<std::unique_ptr<X509, CertificateDeleter>, std::unique_ptr<EVP_PKEY, KeyDeleter>>
make_credentials() {
    // If either allocation fails, an empty pair is returned; the constructor detects this by the
    // null certificate.
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertificateDeleter> certificate(X509_new());
    if (!key || !certificate)
        return {};
    X509* c = certificate.get();
    // Version value 2 selects X.509 v3, which the extensions added below need.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
    // Valid from one hour (3600 s) before now until one week (7 * 24 * 3600 = 604800 s) after, so
    // small clock differences do not reject it.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 7 * 24 * 3600);
    X509_set_pubkey(c, key.get());
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equals subject, so the certificate is self-signed.
    X509_set_issuer_name(c, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Both the issuer and the subject certificate are c itself, so the extensions are built for a
    // self-signed certificate.
    X509V3_set_ctx(&context, c, c, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension == nullptr)
            return {};
        // X509_add_ext stores its own copy, so the temporary extension is freed right after.
        X509_add_ext(c, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // The certificate is signed with its own key; a zero result means failure and yields the empty
    // pair.
    if (X509_sign(c, key.get(), EVP_sha256()) == 0)
        return {};
    return {std::move(certificate), std::move(key)};
}

// Client-hello callback: it counts each ClientHello into the atomic given as its argument
// (handshakes_) and always lets the handshake go on, so resumed sessions are counted too.
int count_handshake(SSL*, int*, void* count) {
    ++*static_cast<std::atomic<size_t>*>(count);
    return SSL_CLIENT_HELLO_SUCCESS;
}
#endif

// Resets the connection to `remote_port` (RST instead of an orderly FIN): a TCP socket that is "connected"
// to AF_UNSPEC is aborted at once. The server's own close afterwards finds it already gone.
void reset_connection([[maybe_unused]] int local_port, [[maybe_unused]] int remote_port) {
#ifndef _WIN32
    // Scans this process's descriptors, skipping 0 to 2, up to 4096. The server and the client
    // under test share the process, so matching the server's local port and the client's port
    // finds the server side of the connection.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t local_size = sizeof local;
        socklen_t peer_size = sizeof peer;
        // Descriptors that are closed, not sockets, unconnected or not IPv4 fail one of these
        // tests and are skipped.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0 ||
            local.sin_family != AF_INET)
            continue;
        if (ntohs(local.sin_port) == local_port && ntohs(peer.sin_port) == remote_port) {
            sockaddr unspecified{};
            unspecified.sa_family = AF_UNSPEC;
            // Only the first match is reset, and the result of connect is ignored.
            connect(fd, &unspecified, sizeof unspecified);
            return;
        }
    }
#endif
}

RecordedRequest record(const httplib::Request& request) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.target = request.target;
    std::string_view target = request.target;
    auto question = target.find('?');
    std::string_view path = target.substr(0, question);
    if (question != std::string_view::npos)
        recorded.query = std::string(target.substr(question + 1));
    // A request through a proxy names the whole URL; keep only its path for matching.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (path.substr(0, scheme.size()) == scheme) {
            auto slash = path.find('/', scheme.size());
            path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
        }
    }
    recorded.path = std::string(path);
    // params are the library's decoded query parameters, and the multimap keeps repeated names.
    for (const auto& [key, value] : request.params)
        recorded.params.emplace(key, value);
    for (const auto& [name, value] : request.headers)
        recorded.headers.emplace_back(name, value);
    recorded.body = request.body;
    return recorded;
}

}  // namespace

// Linear scan in stored order, so the first matching header wins; names are compared ASCII
// case-insensitively.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (text::ascii_iequals(key, name))
            return value;
    }
    return std::nullopt;
}

// Leaves content_type at the CannedAnswer default and adds no headers.
CannedAnswer json_answer(std::string body, int status) {
    CannedAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

// Returns a handler that slices the elements afresh on each request. Example: with total 120,
// per_page 50 and page 3, it sends indices 100 to 119 and pages 3; page 4 gives an empty list with
// the same pagination.
std::function<CannedAnswer(const RecordedRequest&)> paged_answer(std::string member, int total,
                                                                 ElementMaker element) {
    return [member = std::move(member), total, element = std::move(element)](const RecordedRequest& request) {
        auto param = [&](const char* name, int fallback) {
            auto it = request.params.find(name);
            if (it == request.params.end())
                return fallback;
            // atoi yields 0 for text that is not a number, and zero or negative values fall back,
            // so "page=abc" or "per_page=0" act as if absent; this also keeps per_page from being
            // zero in the division below.
            int value = std::atoi(it->second.c_str());
            return value > 0 ? value : fallback;
        };
        int per_page = param("per_page", 50);
        int page = param("page", 1);
        nlohmann::json list = nlohmann::json::array();
        for (int i = (page - 1) * per_page; i < std::min(total, page * per_page); ++i)
            list.push_back(element(i));
        // Ceiling division: 120 items at 50 per page give (120 + 49) / 50 = 3, and total 0 gives 0
        // pages.
        int pages = (total + per_page - 1) / per_page;
        nlohmann::json answer = {
            {"pagination", {{"page", page}, {"pages", pages}, {"per_page", per_page}, {"items", total}}},
            {member, std::move(list)}};
        return json_answer(answer.dump());
    };
}

// Status and headers always apply; with an empty body and no declared length the response stops
// here, with no content provider.
void FakeService::send(const CannedAnswer& answer, int remote_port, httplib::Response& response) {
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name, value);
    if (answer.body.empty() && !answer.declared_length)
        return;
    // A content provider keeps the server from compressing the body on its own.
    auto body = std::make_shared<std::string>(answer.body);
    // Content-Length is the larger of declared_length and the body size. Example: a 10-byte body
    // with declared 100 announces 100, sends 10, then the provider returns false at offset 10.
    size_t length = std::max(answer.declared_length.value_or(0), body->size());
    // stall_after wins when both are set; the stall flag captured below tells which of the two
    // stop_at came from.
    std::optional<size_t> stop_at = answer.stall_after ? answer.stall_after : answer.reset_after;
    response.set_content_provider(
        length, answer.content_type,
        [this, body, stop_at, remote_port, stall = answer.stall_after.has_value(),
         interval = answer.byte_interval](size_t offset, size_t count, httplib::DataSink& sink) {
            // Once the stream reaches stop_at, the provider either blocks for up to an hour or
            // until destruction, or resets the TCP connection; either way it returns false to
            // abort the response.
            if (stop_at && offset >= *stop_at) {
                if (stall) {
                    wait_or_stop(std::chrono::hours(1));
                } else {
                    reset_connection(port_, remote_port);
                }
                return false;
            }
            if (offset >= body->size())
                return false;  // announced more than there is: cut the connection
            // Sends at most count bytes and never past stop_at. Example: with a 100-byte body,
            // stop_at 30, offset 0 and count 4096, it writes 30 bytes, and the next call at offset
            // 30 triggers the stop.
            size_t end = std::min(body->size(), offset + count);
            if (stop_at)
                end = std::min(end, *stop_at);
            // Paced mode sends one byte per call after the pause; destruction during the pause
            // ends the response early.
            if (interval.count() > 0) {
                if (wait_or_stop(interval))
                    return false;
                end = offset + 1;
            }
            sink.write(body->data() + offset, end - offset);
            return true;
        });
}

// Returns true only when stopping_ was set before the pause ran out; the predicate also guards
// against spurious wakeups.
bool FakeService::wait_or_stop(std::chrono::milliseconds pause) {
    std::unique_lock lock(stop_mutex_);
    return stop_signal_.wait_for(lock, pause, [this] { return stopping_; });
}

// Failures are reported as test failures rather than thrown, and they leave the service without a
// running server.
FakeService::FakeService(FakeServiceOptions options) : tls_(options.tls) {
    if (options.tls) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        auto [certificate, key] = make_credentials();
        // Falls back to a plain server so that later calls and the destructor still have a server_
        // to use.
        if (!certificate) {
            ADD_FAILURE() << "could not make a certificate for the fake service";
            server_ = std::make_unique<httplib::Server>();
            return;
        }
        auto server = std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
        // handshakes_ is owned by the service through a shared pointer, so this raw pointer stays
        // valid for the service's lifetime.
        SSL_CTX_set_client_hello_cb(server->ssl_context(), count_handshake, handshakes_.get());
        server_ = std::move(server);
        // A random number plus a process-wide counter keeps file names apart, both between
        // services in one process and between processes.
        static std::atomic<int> serial{0};
        certificate_file_ = (std::filesystem::temp_directory_path() /
                             ("fake-service-" + std::to_string(std::random_device{}()) + "-" +
                              std::to_string(++serial) + ".pem"))
                                .string();
        FILE* file = std::fopen(certificate_file_.c_str(), "w");
        if (file == nullptr || PEM_write_X509(file, certificate.get()) == 0)
            ADD_FAILURE() << "could not write the fake service's certificate";
        if (file != nullptr)
            std::fclose(file);
#else
        ADD_FAILURE() << "this build of the fake service has no TLS";
        server_ = std::make_unique<httplib::Server>();
#endif
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // The server calls this factory for its task queue; each queue gets copies of the shared
    // counters.
    server_->new_task_queue = [accepted = connections_, closed = closed_connections_] {
        return new CountingQueue(accepted, closed);
    };
    // Like the real service, keep a connection for many requests (the library's default is five).
    server_->set_keep_alive_max_count(1000);
    // Not 0: the server waits that long for the first request on a new connection too, and a busy machine
    // may take more than the 10 ms that 0 leaves before the request arrives.
    if (options.close_after_each_answer)
        server_->set_keep_alive_timeout(1);
    // Default for unregistered requests until answer_all replaces it.
    fallback_ = [](const RecordedRequest&) {
        return json_answer(R"({"message": "The requested resource was not found."})", 404);
    };
    // The pre-routing handler claims every request, whatever its method or path, so no ordinary
    // routes are needed.
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded = record(request);
        Handler handler;
        {
            // The handler is copied out under the lock and run outside it, so a stalling or slow
            // answer does not hold up registrations or the recording of other requests.
            std::lock_guard lock(mutex_);
            requests_.push_back(recorded);
            // Lookup is exact on method and raw path; the query string is not part of the key.
            auto it = handlers_.find({recorded.method, recorded.path});
            handler = it != handlers_.end() ? it->second : fallback_;
        }
        send(handler(recorded), request.remote_port, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    // A busy machine (or Wine) can leave a large answer unread for longer than the 5 s default, which would
    // cut it short and look like a fault of the client.
    server_->set_write_timeout(60, 0);
    // Binding to an ephemeral port before the thread starts means port_ and base_url are known as
    // soon as the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        ADD_FAILURE() << "the fake service could not listen on 127.0.0.1";
        return;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so the destructor could otherwise hang.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Sets stopping_ and wakes every wait_or_stop before stopping the server, so stalled or paced
// responses return false and their connection tasks end; that lets the join below finish.
FakeService::~FakeService() {
    {
        std::lock_guard lock(stop_mutex_);
        stopping_ = true;
    }
    stop_signal_.notify_all();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
    // Removal errors are ignored so that destruction never throws.
    if (!certificate_file_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(certificate_file_, ignored);
    }
}

std::string FakeService::base_url() const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + "/";
}

// Wraps the canned answer in a handler that returns a copy of it for each request.
void FakeService::answer(const std::string& method, const std::string& path, CannedAnswer answer) {
    this->answer(method, path, [answer = std::move(answer)](const RecordedRequest&) { return answer; });
}

void FakeService::answer(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    // operator[] replaces any earlier handler for the same method and path.
    handlers_[{method, path}] = std::move(handler);
}

void FakeService::answer_all(Handler handler) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(handler);
}

std::vector<RecordedRequest> FakeService::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy so that callers can inspect it while requests keep arriving.
    return requests_;
}

size_t FakeService::request_count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

RecordedRequest FakeService::last_request() const {
    std::lock_guard lock(mutex_);
    // After failing the test it returns a default RecordedRequest, so the caller can go on.
    if (requests_.empty()) {
        ADD_FAILURE() << "the fake service received no request";
        return {};
    }
    return requests_.back();
}

void FakeService::clear_requests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

}  // namespace cw::test
