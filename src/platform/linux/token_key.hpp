#pragma once

#include <array>
#include <filesystem>
#include <optional>

#include "base/error.hpp"
#include "os/file_replace.hpp"
#include "platform/linux/environment.hpp"

namespace cw {

// The user's 32-byte secretbox key. Wiped when it goes.
class TokenKey {
  public:
    static constexpr std::size_t kSize = 32;
    using Bytes = std::array<unsigned char, kSize>;

    TokenKey() : bytes_{} {}
    explicit TokenKey(const Bytes& bytes) : bytes_(bytes) {}
    TokenKey(const TokenKey& other) = default;
    TokenKey& operator=(const TokenKey& other) = default;
    ~TokenKey();

    // A new key from the system's random source.
    static TokenKey generate();

    const unsigned char* data() const { return bytes_.data(); }
    unsigned char* data() { return bytes_.data(); }
    bool operator==(const TokenKey& other) const;

  private:
    Bytes bytes_;
};

// Where the key is kept.
class TokenKeyStore {
  public:
    virtual ~TokenKeyStore() = default;
    // The stored key, nullopt when the store answered that it holds none, or an error when it did not answer
    // (or holds a key it cannot give, e.g. a locked keyring).
    virtual Result<std::optional<TokenKey>> find() = 0;
    // Stores `fresh` unless a key is already there; returns the key the store now holds.
    virtual Result<TokenKey> create(const TokenKey& fresh) = 0;
};

// The key in a file of its own: mode 0600 in a 0700 folder. The file is created so that an existing key is
// never overwritten: the bytes go to a temporary file (O_EXCL, 0600), which is flushed and then given the
// final name without replacing one (a hard link, or where the file system has none an exclusive rename or an
// exclusive copy); when another instance won the race, its key is taken. `ways` is for tests.
class KeyFileStore : public TokenKeyStore {
  public:
    explicit KeyFileStore(std::filesystem::path file, NoReplaceWays ways = {})
        : file_(std::move(file)), ways_(ways) {}
    Result<std::optional<TokenKey>> find() override;
    Result<TokenKey> create(const TokenKey& fresh) override;
    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
    NoReplaceWays ways_;
};

// Creates the missing folders of `folder`; the ones it creates are private to the user (0700).
Result<void> make_private_folders(const std::filesystem::path& folder);

// $XDG_DATA_HOME/CratewiseClient/token.key (default ~/.local/share): apart from the settings folder, so a
// copied settings folder never carries the key with it.
std::optional<std::filesystem::path> default_key_file(const EnvironmentLookup& env);

}  // namespace cw
