#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "core/settings/token_protector.hpp"

namespace cw {

// The OS services the shell needs; real adapters live in src/platform, fakes in tests.
class Platform {
  public:
    virtual ~Platform() = default;

    // The user's roaming application-data folder ("." when the OS cannot tell).
    virtual std::filesystem::path app_data_folder() = 0;
    // The user's local (not roaming) application-data folder, where the local copy of the lists lives.
    virtual std::filesystem::path local_data_folder() = 0;
    virtual TokenProtector& token_protector() = 0;
    // The user's preferred UI language names, most preferred first ("pl-PL", "en-US", ...).
    virtual std::vector<std::string> preferred_ui_languages() = 0;
    // Hands an absolute http(s) address to the default browser without a command interpreter.
    virtual Result<void> open_url(const std::string& url) = 0;
    virtual std::chrono::system_clock::time_point now() = 0;
};

}  // namespace cw
