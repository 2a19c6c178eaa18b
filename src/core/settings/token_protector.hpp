#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace cw {

// What keeps a stored token from other users, as the Settings tab's help text names it.
enum class TokenProtection {
    windows_user,         // the Windows user's own data protection
    keyring_or_key_file,  // a key in the desktop keyring, else in a key file only the user can read
};

// The catalog key of the token help text for `protection`.
constexpr std::string_view token_help_key(TokenProtection protection) {
    return protection == TokenProtection::windows_user ? "TokenHelpText" : "TokenHelpKeyringText";
}

// Encrypts data so that only the current OS user can read it back (DPAPI user scope on Windows,
// libsodium secretbox with a per-user key on Linux). The blob is opaque bytes.
class TokenProtector {
  public:
    virtual ~TokenProtector() = default;
    virtual Result<std::string> protect(std::string_view plaintext) = 0;
    virtual Result<std::string> unprotect(std::string_view blob) = 0;
    virtual TokenProtection protection() const = 0;
};

}  // namespace cw
