#pragma once

#include "app/app.hpp"

namespace cw {

// The update check buttons of the Settings page.
void check_for_updates(App& app);
void open_update_download(App& app);
// Shows an update check's outcome: status, the Settings page's box, then the question or the message box.
void show_update_result(App& app, const UpdateCheckResult& result);

}  // namespace cw
