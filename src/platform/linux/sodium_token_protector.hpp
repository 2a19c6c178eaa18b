#pragma once

#include <memory>
#include <vector>

#include "core/settings/token_protector.hpp"
#include "platform/linux/token_key.hpp"

namespace cw {

// Encrypts the token with libsodium's crypto_secretbox under the user's own key, so that a settings file
// copied to another account or machine yields nothing. Blob: version byte 1, 24-byte nonce, ciphertext with
// its 16-byte authenticator.
//
// The key comes from the first store (in the order given) that holds one. When none does, a fresh key goes
// to the first store that answered. Reading tries the key of every store that holds one, so a token stays
// readable when the keyring comes and goes between runs.
class SodiumTokenProtector : public TokenProtector {
  public:
    static constexpr unsigned char kVersion = 1;

    explicit SodiumTokenProtector(std::vector<std::unique_ptr<TokenKeyStore>> stores);

    Result<std::string> protect(std::string_view plaintext) override;
    Result<std::string> unprotect(std::string_view blob) override;
    TokenProtection protection() const override { return TokenProtection::keyring_or_key_file; }

  private:
    Result<TokenKey> key_for_protect();

    std::vector<std::unique_ptr<TokenKeyStore>> stores_;
    bool sodium_ready_;
};

}  // namespace cw
