#pragma once

#include "core/settings/token_protector.hpp"

namespace cw {

// The Windows data protection API in user scope: only the same Windows user (on any process) can unprotect
// what is protected here. No description, no extra entropy, never a prompt.
class DpapiTokenProtector : public TokenProtector {
  public:
    Result<std::string> protect(std::string_view plaintext) override;
    Result<std::string> unprotect(std::string_view blob) override;
    TokenProtection protection() const override { return TokenProtection::windows_user; }
};

}  // namespace cw
