/*
 * Keeps the single activity slot on App. Beginning claims the slot and marks the window busy,
 * ending releases it, and cancelling flags the job and tells the user whether a sent change may
 * already have taken effect. Work handed back from the worker goes through window_poster. It drops
 * a task once the program is gone, the activity was cancelled, or a different activity now runs,
 * which it detects by comparing the shared JobFlags pointer.
 */
#include "app/activity.hpp"

#include <exception>

#include "app/status.hpp"

namespace cw {

bool begin_activity(App& app, std::string progress, Progress said) {
    if (refuse_while_busy(app)) {
        return false;
    }
    // Each activity gets fresh JobFlags; that pointer is the identity posted tasks compare
    // against, so answers of an earlier activity never reach this one.
    app.activity = Activity{.progress = progress, .flags = std::make_shared<JobFlags>(), .pending_steps = 0};
    app.ui.set_busy(true);
    if (said == Progress::Said) {
        set_status(app, progress);
    }
    return true;
}

bool refuse_while_busy(App& app) {
    if (!app.activity) {
        return false;
    }
    // The refusal names the running activity's own progress text inside the template.
    set_status(app, ui_format(app, "StatusStillWorkingTemplate", {app.activity->progress}));
    return true;
}

void end_activity(App& app) {
    if (app.activity) {
        app.activity.reset();
        app.ui.set_busy(false);
    }
}

void abandon_activity(App& app) {
    if (app.activity) {
        // Set before the slot is reset, because jobs still running and tasks already posted hold
        // the same flags and check this one.
        app.activity->flags->cancelled = true;
        end_activity(app);
    }
}

void cancel_activity(App& app) {
    if (!app.activity) {
        return;
    }
    // Marked before "change sent" is read: a job checks "cancelled" after noting its change and before the
    // change goes out, so either the change is stopped or it is seen here as sent.
    app.activity->flags->cancelled = true;
    const bool change_sent = app.activity->flags->change_sent;
    // The activity's own text is asked for before abandon_activity destroys the activity that owns
    // the callback. It is skipped after a sent change, so the "after change" text is used instead.
    std::string said = app.activity->cancelled_text && !change_sent ? app.activity->cancelled_text(app) : "";
    abandon_activity(app);
    if (said.empty()) {
        said = ui_text(app, change_sent ? "StatusCancelledAfterChange" : "StatusCancelled");
    }
    set_status(app, said);
}

void fail_step(App& app, const Error& error) {
    abandon_activity(app);
    show_error(app, error);
}

// Must be called inside a catch block: the bare throw rethrows the exception being handled, and
// with none std::terminate is called.
Error thrown_error() {
    try {
        throw;
    } catch (const std::exception& e) {
        return Error(e.what());
    } catch (...) {
        return Error("unexpected failure");
    }
}

WindowPoster window_poster(App& app) {
    // Without an activity a new flags object is made that equals no activity's flags, so every
    // task later posted through it is dropped.
    std::shared_ptr<JobFlags> flags = app.activity ? app.activity->flags : std::make_shared<JobFlags>();
    std::weak_ptr<const bool> alive = app.alive;
    App* target = &app;
    Toolkit* ui = &app.ui;
    return [flags, alive, target, ui](WindowTask task) {
        ui->post([task = std::move(task), flags, alive, target] {
            if (alive.expired() || flags->cancelled) {
                return;
            }
            App& app = *target;
            // A task of a finished activity is dropped even while a newer one runs, since the
            // flags differ.
            if (app.activity && app.activity->flags == flags) {
                task(app);
            }
        });
    };
}

bool keep_request_waiting() {
    return RequestWorker::keep_waiting();
}

void note_change_sent() {
    RequestWorker::note_change_sent();
}

}  // namespace cw
