// Test-only host of the real window on Windows: the wx toolkit and the Windows platform, but the service
// at a loopback address and the settings in a folder of the test's choosing. Never installed.
//   cratewise_test_host --service http://127.0.0.1:PORT/ --settings FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "app/app.hpp"
#include "platform/windows/windows_platform.hpp"
#include "ui/wx/wx_toolkit.hpp"

namespace {

// The Windows platform with the settings folder moved.
class HostPlatform : public cw::Platform {
  public:
    explicit HostPlatform(std::filesystem::path settings_folder)
        : settings_folder_(std::move(settings_folder)) {}

    std::filesystem::path app_data_folder() override { return settings_folder_; }
    cw::TokenProtector& token_protector() override { return windows_.token_protector(); }
    std::vector<std::string> preferred_ui_languages() override { return windows_.preferred_ui_languages(); }
    cw::Result<void> open_url(const std::string& url) override { return windows_.open_url(url); }
    std::chrono::system_clock::time_point now() override { return windows_.now(); }

  private:
    cw::WindowsPlatform windows_;
    std::filesystem::path settings_folder_;
};

int usage() {
    std::fprintf(stderr, "usage: cratewise_test_host --service URL --settings FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string service;
    std::string settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--service") {
            service = argv[i + 1];
        } else if (option == "--settings") {
            settings = argv[i + 1];
        } else {
            return usage();
        }
    }
    if (argc % 2 == 0 || service.empty() || settings.empty()) {
        return usage();
    }
    if (service.back() != '/') {
        service += '/';
    }

    HostPlatform platform(settings);
    cw::wx::WxToolkit toolkit(/*keep_toolkit_diagnostics=*/true);
    cw::Endpoints endpoints = cw::default_endpoints();
    endpoints.api_base_url = service;
    endpoints.default_manifest_url = service + "cratewise/latest.json";
    const cw::Result<void> result = cw::run_app(platform, toolkit, endpoints);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().message().c_str());
        return 1;
    }
    return 0;
}
