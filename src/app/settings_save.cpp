/*
 * Writes chosen settings members from a copy of the in-memory record and brings the outcome back
 * to the window's thread. unanswered counts saves whose answer has not run yet; alive keeps a
 * posted answer from running once the App is gone. say_failed_save is the answer used when none is
 * given.
 */
#include "app/settings_save.hpp"

#include <memory>
#include <utility>

#include "app/app.hpp"
#include "app/status.hpp"

namespace cw {

void say_failed_save(App& app, const Result<void>& saved) {
    if (!saved) {
        show_save_error(app, saved.error());
    }
}

void save_settings_members(App& app, SettingsMembers changed, SaveAnswer answer) {
    AppSettings record;
    if (auto state = app.state.read()) {
        record = state->settings_store.settings();
    } else {
        // With an unreadable state nothing is written, unanswered is not raised and the answer
        // never runs.
        return;
    }
    if (!answer) {
        answer = say_failed_save;
    }
    // Raised before the save starts and lowered only when the posted answer runs on the window's
    // thread.
    ++app.settings_writer.unanswered;
    std::weak_ptr<const bool> alive = app.alive;
    App* target = &app;
    Toolkit* ui = &app.ui;
    app.settings_writer.save(std::move(record), changed,
                             [answer = std::move(answer), alive, target, ui](Result<void> saved) {
                                 // The outcome is posted, so answer always runs on the window's
                                 // thread.
                                 ui->post([answer, alive, target, saved = std::move(saved)] {
                                     if (alive.expired()) {
                                         return;
                                     }
                                     --target->settings_writer.unanswered;
                                     answer(*target, saved);
                                 });
                             });
}

}  // namespace cw
