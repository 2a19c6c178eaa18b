#pragma once

#include <string>
#include <string_view>

#include "core/settings/token_protector.hpp"

namespace cw::testing {

// Binds a blob to one "user": only a protector of the same user reads it back. Not encryption, just enough
// to tell who made a blob and to fail on demand.
class FakeTokenProtector : public TokenProtector {
  public:
    explicit FakeTokenProtector(std::string user = "ann") : user_(std::move(user)) {}

    Result<std::string> protect(std::string_view plaintext) override {
        if (fail_protect) {
            return Error("protector refused");
        }
        ++protect_calls;
        return header() + std::string(plaintext.rbegin(), plaintext.rend());
    }

    Result<std::string> unprotect(std::string_view blob) override {
        if (!blob.starts_with(header())) {
            return Error("failed to unprotect token");
        }
        blob.remove_prefix(header().size());
        return std::string(blob.rbegin(), blob.rend());
    }

    TokenProtection protection() const override { return TokenProtection::windows_user; }

    bool fail_protect = false;
    int protect_calls = 0;

  private:
    std::string header() const { return "\x01" + user_ + ":"; }
    std::string user_;
};

}  // namespace cw::testing
