#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/linux/environment.hpp"
#include "platform/linux/token_key.hpp"

namespace cw {

// Asked while a keyring call waits; false stops the wait.
using KeepWaiting = std::function<bool()>;

// The key in the user's Secret Service keyring (GNOME Keyring, KWallet, ...) through libsecret. A missing
// D-Bus session is noticed without touching D-Bus (no autolaunch), and every call is bounded by a time-out,
// so a keyring that does not answer makes the store fail soon instead of hanging the window. Each answer is
// kept for the life of the store, so the keyring is asked (and may prompt to unlock) at most once per run:
// the key once read, that it holds no key, and that it let a time-out pass (it is not asked again).
class SecretServiceKeyStore : public TokenKeyStore {
  public:
    struct Timeouts {
        // Reaching the service: connecting to the bus and opening a session.
        std::chrono::milliseconds connect{5000};
        // Reading or storing the key; long enough for the user to answer an unlock prompt.
        std::chrono::milliseconds operation{60000};
    };

    // `keep_waiting` is asked while a call waits (about every 20 ms): false cancels the call at once (the
    // job waiting on it was cancelled, or the program closes); nothing is stored and nothing is given up.
    explicit SecretServiceKeyStore(EnvironmentLookup env, KeepWaiting keep_waiting = {})
        : SecretServiceKeyStore(std::move(env), Timeouts{}, std::move(keep_waiting)) {}
    SecretServiceKeyStore(EnvironmentLookup env, Timeouts timeouts, KeepWaiting keep_waiting = {})
        : env_(std::move(env)), timeouts_(timeouts), keep_waiting_(std::move(keep_waiting)) {}

    Result<std::optional<TokenKey>> find() override;
    // Never replaces a key that is there: creation is serialised with the other instances of the user by a
    // lock file, the keyring is asked again under it, and the key returned is the one read back after
    // storing.
    Result<TokenKey> create(const TokenKey& fresh) override;

    // Whether a session bus is there to ask; false means the keyring is not tried at all.
    bool has_session_bus() const;

    // Removes the key from the keyring (for tests and for a clean uninstall).
    Result<void> remove();

  private:
    Result<void> connect();
    // Asks the keyring, whatever this store already knows.
    Result<std::optional<TokenKey>> lookup();
    Result<void> store(const TokenKey& key);
    Result<TokenKey> create_locked(const TokenKey& fresh);

    EnvironmentLookup env_;
    Timeouts timeouts_;
    KeepWaiting keep_waiting_;
    std::optional<TokenKey> cached_;
    bool known_absent_ = false;
    bool gave_up_ = false;
};

}  // namespace cw
