#include "app/status.hpp"

#include "core/client/paging.hpp"
#include "core/localization/localizer.hpp"

namespace cw {

void set_status(App& app, std::string_view text) {
    app.ui.set_text(ControlId::status_label, text);
}

void show_status_quietly(App& app, std::string_view text) {
    app.ui.show_status_quietly(text);
}

std::string error_text(App& app, const Error& error) {
    // A refusal for asking too fast is the service's request to wait, which the user should hear as such.
    return is_rate_limited(error) ? ui_text(app, "RateLimitedMessage") : error_text(error, ui_words(app));
}

void show_error(App& app, const Error& error) {
    set_status(app, ui_text(app, "ErrorPrefix") + ": " + error_text(app, error));
}

void show_save_error(App& app, const Error& error) {
    set_status(app, ui_text(app, "ErrorPrefix") + ": " +
                        ui_format(app, "SettingsNotSavedTemplate", {error.message()}));
}

void repeat_last_status(App& app) {
    set_status(app, app.ui.text(ControlId::status_label));
}

}  // namespace cw
