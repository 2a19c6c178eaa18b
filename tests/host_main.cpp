// Test-only host of the real window: the wx toolkit and the system's platform, but the service at a
// loopback address and the settings in a folder of the test's choosing. Never installed. Built as
// cratewise_e2e_host on Linux (tests/e2e) and cratewise_test_host on Windows (tests/windows).
//   HOST --service http://127.0.0.1:PORT/ --settings FOLDER
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "app/app.hpp"
#include "app/startup.hpp"
#include "platform/startup_failure.hpp"
#include "ui/wx/wx_toolkit.hpp"

#ifdef _WIN32
#include "platform/windows/uia_notify.hpp"
#include "platform/windows/windows_platform.hpp"
#else
#include "platform/linux/linux_platform.hpp"
#endif

namespace {

#ifdef _WIN32
using SystemPlatform = cw::WindowsPlatform;

SystemPlatform make_system_platform() {
    return SystemPlatform();
}
#else
using SystemPlatform = cw::LinuxPlatform;

// The keyring stays untouched.
SystemPlatform make_system_platform() {
    cw::LinuxPlatform::Options options;
    options.use_keyring = false;
    return SystemPlatform(options);
}
#endif

// The system's platform with the settings folder moved.
class HostPlatform : public cw::Platform {
  public:
    explicit HostPlatform(std::filesystem::path settings_folder)
        : system_(make_system_platform()), settings_folder_(std::move(settings_folder)) {}

    std::filesystem::path app_data_folder() override { return settings_folder_; }
    std::filesystem::path local_data_folder() override { return settings_folder_ / "local"; }
    cw::TokenProtector& token_protector() override { return system_.token_protector(); }
    std::vector<std::string> preferred_ui_languages() override { return system_.preferred_ui_languages(); }
    cw::Result<void> open_url(const std::string& url) override { return system_.open_url(url); }
    std::chrono::system_clock::time_point now() override { return system_.now(); }

  private:
    SystemPlatform system_;
    std::filesystem::path settings_folder_;
};

// A start-up failure as the program reports one (on Windows also in a message box).
int usage() {
    cw::report_startup_failure("usage: HOST --service URL --settings FOLDER");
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
    // Toolkit warnings stay visible in tests.
    cw::wx::WxToolkit toolkit(/*keep_toolkit_diagnostics=*/true);
#ifdef _WIN32
    toolkit.set_status_announcer(cw::announce_status);
#endif
    cw::Endpoints endpoints = cw::default_endpoints();
    endpoints.api_base_url = service;
    endpoints.default_manifest_url = service + "cratewise/latest.json";
    const cw::Result<void> result = cw::run_app(platform, toolkit, endpoints);
    if (!result) {
        cw::report_startup_failure(result.error().message());
        return 1;
    }
    return 0;
}
