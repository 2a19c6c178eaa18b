// The program: the real platform, the wx window and the fixed service addresses.
#include "app/activity.hpp"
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

int main() {
#ifdef _WIN32
    cw::WindowsPlatform platform;
#else
    // A keyring call on the worker ends, as a request does, when its job is cancelled or the program closes.
    cw::LinuxPlatform platform(cw::LinuxPlatform::Options{.keep_waiting = cw::keep_request_waiting});
#endif
    cw::wx::WxToolkit toolkit;
#ifdef _WIN32
    toolkit.set_status_announcer(cw::announce_status);
#endif
    const cw::Result<void> result = cw::run_app(platform, toolkit, cw::default_endpoints());
    if (!result) {
        cw::report_startup_failure(result.error().message());
        return 1;
    }
    return 0;
}
