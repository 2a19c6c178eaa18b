/*
 * Runs the Settings page's update check in a background step and shows the outcome, then lets the
 * user open the download. check_for_updates copies the update client out of the app state and
 * hands it to run_step with the manifest address as typed. The reply goes to show_update_result,
 * which stores the download address in the Settings page state. open_update_download later reads
 * that stored address. The activity begun for the check is ended before any message box appears.
 */
#include "app/update_check.hpp"

#include "app/activity.hpp"
#include "app/shared_actions.hpp"
#include "app/status.hpp"
#include "app/text_box.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

}  // namespace

void check_for_updates(App& app) {
    // The address as typed: the user may have edited it without saving.
    const std::string manifest_url = app.ui.text(C::update_manifest_input);
    // Copied out inside the read scope, so the step below works with its own client after the
    // state is released.
    std::optional<UpdateClient> checker;
    if (auto state = app.state.read()) {
        checker = state->update_checker;
    }
    // If there is no client, or begin_activity declines, the click does nothing more.
    if (!checker || !begin_activity(app, ui_text(app, "StatusCheckingUpdates"), Progress::Silent)) {
        return;
    }
    run_step(
        app,
        [checker = std::move(*checker), manifest_url, words = ui_words(app)] {
            return checker.check_update(manifest_url, words, kCurrentVersion);
        },
        [](App& app, Result<UpdateCheckResult> checked) {
            if (!checked) {
                show_error(app, checked.error());
                return;
            }
            show_update_result(app, checked.value());
        });
}

void show_update_result(App& app, const UpdateCheckResult& result) {
    if (auto state = app.state.write()) {
        // Assigned even when empty, so a later open_update_download reads this check's address and
        // not an older one.
        state->settings_page.update_download_url = result.download_url;
    }
    std::string status_text = result.message;
    if (!result.details.empty()) {
        status_text += std::string(kSectionBreak) + result.details;
    }
    app.ui.set_text(C::update_status_box, status_text);
    set_status(app, result.message);
    // The question waits for the user; the check itself is over.
    end_activity(app);
    const std::string title = ui_text(app, "UpdateDialogTitle");
    if (result.update_available) {
        const std::string question =
            result.message + std::string(kSectionBreak) + ui_text(app, "OpenUpdatePrompt");
        // Only a yes opens the download; any other answer keeps the address stored for a later
        // open_update_download call.
        if (app.ui.message_box(title, question, MessageBoxButtons::yes_no) == MessageBoxAnswer::yes) {
            open_update_download(app);
        }
    } else {
        app.ui.message_box(title, result.message, MessageBoxButtons::ok);
    }
}

void open_update_download(App& app) {
    std::string url;
    if (auto state = app.state.read()) {
        url = state->settings_page.update_download_url;
    }
    // A blank stored address, whether no check has run or the last one gave none, only sets a
    // status message.
    if (text::is_blank(url)) {
        set_status(app, ui_text(app, "NoUpdateDownloadMessage"));
        return;
    }
    if (auto opened = open_url(app, url); !opened) {
        show_error(app, opened.error());
    }
}

}  // namespace cw
