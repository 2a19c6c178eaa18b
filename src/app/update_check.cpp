#include "app/update_check.hpp"

#include "app/routing.hpp"
#include "app/search_page.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

constexpr std::string_view BLANK_LINE = "\r\n\r\n";

}  // namespace

void check_for_updates(App& app) {
    // The address as typed: the user may have edited it without saving.
    const std::string manifest_url = app.ui.text(C::update_manifest_input);
    auto checked = [&]() -> Result<UpdateCheckResult> {
        auto state = app.state.read();
        if (!state) {
            return Error("the application state is busy");
        }
        return state->update_checker.check_update(manifest_url, state->localizer, CURRENT_VERSION);
    }();
    if (!checked) {
        show_error(app, checked.error());
        return;
    }
    const UpdateCheckResult& result = checked.value();
    if (auto state = app.state.write()) {
        state->update_download_url = result.download_url;
    }
    std::string status_text = result.message;
    if (!result.details.empty()) {
        status_text += std::string(BLANK_LINE) + result.details;
    }
    app.ui.set_text(C::update_status_box, status_text);
    set_status(app, result.message);

    const std::string title = ui_text(app, "UpdateDialogTitle");
    if (result.update_available) {
        const std::string question =
            result.message + std::string(BLANK_LINE) + ui_text(app, "OpenUpdatePrompt");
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
        url = state->update_download_url;
    }
    if (text::is_blank(url)) {
        set_status(app, ui_text(app, "NoUpdateDownloadMessage"));
        return;
    }
    if (auto opened = open_url(app, url); !opened) {
        show_error(app, opened.error());
    }
}

}  // namespace cw
