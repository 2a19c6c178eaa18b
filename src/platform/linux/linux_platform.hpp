#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/platform.hpp"
#include "platform/linux/environment.hpp"
#include "platform/linux/url_opener.hpp"

namespace cw {

// The Linux services behind Platform: XDG folders, the token protector (keyring or key file), the locale
// languages and xdg-open.
class LinuxPlatform : public Platform {
  public:
    struct Options {
        EnvironmentLookup environment = process_environment_variable;
        // The program that hands an address to the default browser.
        std::string url_opener = "xdg-open";
        // Ask the Secret Service keyring for the token key before falling back to the key file.
        bool use_keyring = true;
        // Asked while a keyring call waits (an unlock prompt); false ends the wait at once.
        std::function<bool()> keep_waiting = {};
    };

    LinuxPlatform() : LinuxPlatform(Options{}) {}
    explicit LinuxPlatform(Options options);
    ~LinuxPlatform() override;

    // $XDG_CONFIG_HOME or ~/.config; "." when neither is known.
    std::filesystem::path app_data_folder() override;
    // $XDG_DATA_HOME or ~/.local/share, where the local copy of the lists goes; "." when neither is known.
    std::filesystem::path local_data_folder() override;
    TokenProtector& token_protector() override;
    std::vector<std::string> preferred_ui_languages() override;
    // Refuses anything but an absolute http:// or https:// address; see checked_web_address.
    Result<void> open_url(const std::string& url) override;
    std::chrono::system_clock::time_point now() override;

  private:
    EnvironmentLookup environment_;
    std::unique_ptr<TokenProtector> protector_;
    UrlOpener opener_;
};

}  // namespace cw
