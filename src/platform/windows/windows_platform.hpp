#pragma once

#include "app/platform.hpp"
#include "platform/windows/dpapi_token_protector.hpp"

namespace cw {

// The Windows services behind Platform: the roaming application-data folder, DPAPI for the token, the
// user's preferred UI languages and the shell's open operation.
class WindowsPlatform : public Platform {
  public:
    // SHGetKnownFolderPath(FOLDERID_RoamingAppData); "." when Windows cannot tell.
    std::filesystem::path app_data_folder() override;
    // SHGetKnownFolderPath(FOLDERID_LocalAppData), where the local copy of the lists goes; "." when Windows
    // cannot tell.
    std::filesystem::path local_data_folder() override;
    TokenProtector& token_protector() override;
    std::vector<std::string> preferred_ui_languages() override;
    // Refuses anything but an absolute http:// or https:// address; see checked_web_address.
    Result<void> open_url(const std::string& url) override;
    std::chrono::system_clock::time_point now() override;

  private:
    DpapiTokenProtector protector_;
};

}  // namespace cw
