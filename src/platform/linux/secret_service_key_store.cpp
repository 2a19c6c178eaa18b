#include "platform/linux/secret_service_key_store.hpp"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

namespace cw {

namespace {

constexpr const char* kAttribute = "application";
constexpr const char* kAttributeValue = "CratewiseClient";
constexpr const char* kLabel = "Cratewise Client token key";

const SecretSchema* key_schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "example.cratewise.CratewiseClient.TokenKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = kAttribute;
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// Runs one asynchronous libsecret call on a private main context until it completes, `limit` passes or
// `keep_waiting` says stop (then it is cancelled and completes with a cancellation error). The result is
// handed to `finish`.
class BoundedCall {
  public:
    BoundedCall(std::chrono::milliseconds limit, const KeepWaiting& keep_waiting)
        : context_(g_main_context_new()), cancellable_(g_cancellable_new()), keep_waiting_(keep_waiting) {
        g_main_context_push_thread_default(context_);
        timer_ = g_timeout_source_new(static_cast<guint>(limit.count()));
        g_source_set_callback(timer_, &BoundedCall::on_timeout, cancellable_, nullptr);
        g_source_attach(timer_, context_);
        if (keep_waiting_) {
            // An unlock prompt may stand for a minute; closing the program must not wait for it.
            poll_ = g_timeout_source_new(static_cast<guint>(kStopCheck.count()));
            g_source_set_callback(poll_, &BoundedCall::on_poll, this, nullptr);
            g_source_attach(poll_, context_);
        }
    }
    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;
    ~BoundedCall() {
        if (result_ != nullptr) {
            g_object_unref(result_);
        }
        g_source_destroy(timer_);
        g_source_unref(timer_);
        if (poll_ != nullptr) {
            g_source_destroy(poll_);
            g_source_unref(poll_);
        }
        g_main_context_pop_thread_default(context_);
        g_object_unref(cancellable_);
        g_main_context_unref(context_);
    }

    GCancellable* cancellable() const { return cancellable_; }
    // Whether the time-out cancelled the call (not the caller's stop).
    bool timed_out() const { return g_cancellable_is_cancelled(cancellable_) != FALSE && !stopped_; }
    static void on_ready(GObject* /*source*/, GAsyncResult* result, gpointer self) {
        auto* call = static_cast<BoundedCall*>(self);
        call->result_ = G_ASYNC_RESULT(g_object_ref(result));
    }

    // Waits for the call started with `on_ready` and this object as its data.
    GAsyncResult* wait() {
        while (result_ == nullptr) {
            g_main_context_iteration(context_, TRUE);
        }
        return result_;
    }

  private:
    static constexpr std::chrono::milliseconds kStopCheck{20};

    static gboolean on_timeout(gpointer cancellable) {
        g_cancellable_cancel(G_CANCELLABLE(cancellable));
        return G_SOURCE_REMOVE;
    }
    static gboolean on_poll(gpointer self) {
        auto* call = static_cast<BoundedCall*>(self);
        if (call->keep_waiting_()) {
            return G_SOURCE_CONTINUE;
        }
        call->stopped_ = true;
        g_cancellable_cancel(call->cancellable_);
        return G_SOURCE_REMOVE;
    }

    GMainContext* context_;
    GCancellable* cancellable_;
    const KeepWaiting& keep_waiting_;
    GSource* timer_ = nullptr;
    GSource* poll_ = nullptr;
    GAsyncResult* result_ = nullptr;
    bool stopped_ = false;
};

Error take_error(GError* error, const char* fallback) {
    std::string message = error != nullptr && error->message != nullptr ? error->message : fallback;
    if (error != nullptr) {
        g_error_free(error);
    }
    return Error(message);
}

constexpr const char* kNoAnswer = "the keyring did not answer";
constexpr const char* kStopped = "the wait for the keyring was stopped";

// The lock file that serialises key creation among the user's instances: in the runtime folder when there is
// one, else beside the key file.
std::optional<std::filesystem::path> lock_file(const EnvironmentLookup& env) {
    if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && runtime->front() == '/') {
        std::error_code ec;
        if (std::filesystem::is_directory(*runtime, ec)) {
            return std::filesystem::path(*runtime) / "CratewiseClient-keyring.lock";
        }
    }
    auto key_file = default_key_file(env);
    if (!key_file) {
        return std::nullopt;
    }
    return key_file->parent_path() / "keyring.lock";
}

// An exclusive flock() on a file, released when the object goes. flock() belongs to the open file, so two
// stores of one process exclude each other as two processes do.
class CreationLock {
  public:
    CreationLock() = default;
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;
    ~CreationLock() {
        if (fd_ >= 0) {
            ::close(fd_);  // releases the lock
        }
    }

    enum class Outcome { Held, TimedOut, Stopped, Failed };

    // Waits for the lock at most `limit`, and no longer than `keep_waiting` allows.
    Outcome acquire(const std::filesystem::path& file, std::chrono::milliseconds limit,
                    const KeepWaiting& keep_waiting) {
        if (!make_private_folders(file.parent_path())) {
            return Outcome::Failed;
        }
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            return Outcome::Failed;
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return Outcome::Failed;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return Outcome::TimedOut;
            }
            if (keep_waiting && !keep_waiting()) {
                return Outcome::Stopped;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Outcome::Held;
    }

  private:
    int fd_ = -1;
};

}  // namespace

bool SecretServiceKeyStore::has_session_bus() const {
    auto address = env_("DBUS_SESSION_BUS_ADDRESS");
    if (address && !address->empty()) {
        return true;
    }
    // GLib also finds the bus at $XDG_RUNTIME_DIR/bus; without either it would try to autolaunch one.
    auto runtime = env_("XDG_RUNTIME_DIR");
    if (!runtime || runtime->empty()) {
        return false;
    }
    struct stat info {};
    return ::stat((*runtime + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

Result<void> SecretServiceKeyStore::connect() {
    if (!has_session_bus()) {
        return Error("no D-Bus session");
    }
    if (gave_up_) {
        return Error(kNoAnswer);
    }
    BoundedCall call(timeouts_.connect, keep_waiting_);
    secret_service_get(SECRET_SERVICE_OPEN_SESSION, call.cancellable(), &BoundedCall::on_ready, &call);
    GError* error = nullptr;
    SecretService* service = secret_service_get_finish(call.wait(), &error);
    if (service == nullptr) {
        // A service that let the time-out pass is not asked again this run, so each token read stays quick.
        gave_up_ = gave_up_ || call.timed_out();
        return take_error(error, kNoAnswer);
    }
    g_object_unref(service);
    return success();
}

Result<std::optional<TokenKey>> SecretServiceKeyStore::lookup() {
    if (auto connected = connect(); !connected) {
        return connected.error();
    }
    BoundedCall call(timeouts_.operation, keep_waiting_);
    secret_password_lookup(key_schema(), call.cancellable(), &BoundedCall::on_ready, &call, kAttribute,
                           kAttributeValue, nullptr);
    GError* error = nullptr;
    gchar* hex = secret_password_lookup_finish(call.wait(), &error);
    if (error != nullptr) {
        if (hex != nullptr) {
            secret_password_free(hex);
        }
        // A lookup that stalls (an unlock prompt the user never finds) would stall every token read.
        gave_up_ = gave_up_ || call.timed_out();
        return take_error(error, "keyring lookup failed");
    }
    if (hex == nullptr) {
        return std::optional<TokenKey>();
    }
    TokenKey key;
    std::size_t length = 0;
    int rc = sodium_hex2bin(key.data(), TokenKey::kSize, hex, std::char_traits<char>::length(hex), nullptr,
                            &length, nullptr);
    secret_password_free(hex);
    if (rc != 0 || length != TokenKey::kSize) {
        return Error("damaged key in the keyring");
    }
    return std::optional<TokenKey>(key);
}

Result<std::optional<TokenKey>> SecretServiceKeyStore::find() {
    if (cached_) {
        return cached_;
    }
    if (known_absent_) {
        return std::optional<TokenKey>();
    }
    auto found = lookup();
    if (!found) {
        return found.error();
    }
    if (found->has_value()) {
        cached_ = *found;
    } else {
        // A user of the key file would otherwise pay a D-Bus round trip on every request.
        known_absent_ = true;
    }
    return found;
}

Result<void> SecretServiceKeyStore::store(const TokenKey& key) {
    char hex[TokenKey::kSize * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, key.data(), TokenKey::kSize);
    BoundedCall call(timeouts_.operation, keep_waiting_);
    secret_password_store(key_schema(), SECRET_COLLECTION_DEFAULT, kLabel, hex, call.cancellable(),
                          &BoundedCall::on_ready, &call, kAttribute, kAttributeValue, nullptr);
    sodium_memzero(hex, sizeof hex);
    GError* error = nullptr;
    if (!secret_password_store_finish(call.wait(), &error)) {
        gave_up_ = gave_up_ || call.timed_out();
        return take_error(error, "keyring refused the key");
    }
    return success();
}

Result<TokenKey> SecretServiceKeyStore::create(const TokenKey& fresh) {
    if (cached_) {
        return *cached_;
    }
    if (auto connected = connect(); !connected) {
        return connected.error();
    }
    // libsecret's store replaces an item with the same attributes, and the Secret Service has no
    // "create unless present": the check and the store are made one step by the lock.
    CreationLock lock;
    if (auto file = lock_file(env_)) {
        switch (lock.acquire(*file, timeouts_.operation, keep_waiting_)) {
            case CreationLock::Outcome::Held:
                break;
            case CreationLock::Outcome::TimedOut:
                // Another instance is stuck in the keyring (an unlock prompt); so would this one be.
                gave_up_ = true;
                return Error(kNoAnswer);
            case CreationLock::Outcome::Stopped:
                return Error(kStopped);
            case CreationLock::Outcome::Failed:
                return Error("cannot lock " + file->string());
        }
    }
    return create_locked(fresh);
}

Result<TokenKey> SecretServiceKeyStore::create_locked(const TokenKey& fresh) {
    auto existing = lookup();
    if (!existing) {
        return existing.error();
    }
    if (!existing->has_value()) {
        if (auto stored = store(fresh); !stored) {
            return stored.error();
        }
        // Whatever the keyring now holds is the key, even if it is not the one just given to it.
        existing = lookup();
        if (!existing) {
            return existing.error();
        }
        if (!existing->has_value()) {
            return Error("the keyring did not keep the key");
        }
    }
    cached_ = **existing;
    known_absent_ = false;
    return *cached_;
}

Result<void> SecretServiceKeyStore::remove() {
    cached_.reset();
    known_absent_ = false;
    if (auto connected = connect(); !connected) {
        return connected.error();
    }
    BoundedCall call(timeouts_.operation, keep_waiting_);
    secret_password_clear(key_schema(), call.cancellable(), &BoundedCall::on_ready, &call, kAttribute,
                          kAttributeValue, nullptr);
    GError* error = nullptr;
    secret_password_clear_finish(call.wait(), &error);
    if (error != nullptr) {
        gave_up_ = gave_up_ || call.timed_out();
        return take_error(error, "keyring refused to remove the key");
    }
    return success();
}

}  // namespace cw
