#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/app.hpp"
#include "app/request_worker.hpp"

namespace cw {

// One activity at a time: a request, or a chain of them (a change and the reload after it, a sign-in). While
// it runs the window keeps answering; anything that would start another is refused with a text, never queued.

// Whether an activity's progress text is said as it starts, or only kept for Escape and "Still working".
enum class Progress { Said, Silent };

// Starts an activity whose progress is `progress`, said at once unless Silent; while another runs, says
// "Still working" and returns false.
bool begin_activity(App& app, std::string progress, Progress said = Progress::Said);
// Whether an activity runs; when one does, the user hears "Still working" and true comes back.
bool refuse_while_busy(App& app);
// Ends the running activity (each step ends it by itself unless it chained another).
void end_activity(App& app);
// Escape: stops the running activity at once and drops its answer; says so, and whether a change it sent
// may already have been made. Nothing happens without one.
void cancel_activity(App& app);
// Closing: stops the running activity silently.
void abandon_activity(App& app);

// The transport's wait callback for requests made on the worker: stops a cancelled job's transfer.
bool keep_request_waiting();
// Called on the worker right before a change goes out, so that a cancel can tell the user it may have
// arrived.
void note_change_sent();

// A step whose job threw: says "Error: ..." with the exception's text and ends the activity.
void fail_step(App& app, const Error& error);
// The text of the exception being handled, for `fail_step`.
Error thrown_error();

// A task for the window's thread, handed over by a step's job while it runs.
using WindowTask = std::function<void(App&)>;
// What a job calls (on the worker) to hand the window's thread a partial answer of the running activity, a
// page as it arrives, say; each task is dropped once the activity was cancelled or ended, or the program
// closes.
using WindowPoster = std::function<void(WindowTask)>;
WindowPoster window_poster(App& app);

// Runs `job()` on the worker and then, on the window's thread, `finish(app, answer)` — unless the activity
// was cancelled or the program is closing, in which case the answer is dropped. `job` captures what it needs
// by value (client, token, parameters) and never touches the app. The activity ends after `finish` unless
// `finish` chained another step.
template <class Job, class Finish>
void run_step(App& app, Job job, Finish finish) {
    using Answer = std::invoke_result_t<Job&>;
    if (!app.activity) {
        return;
    }
    std::shared_ptr<JobFlags> flags = app.activity->flags;
    ++app.activity->pending_steps;
    auto answer = std::make_shared<std::optional<Answer>>();
    std::weak_ptr<const bool> alive = app.alive;
    App* target = &app;
    Toolkit* ui = &app.ui;
    app.worker.submit(flags, [job = std::move(job), finish = std::move(finish), answer, flags, alive, target,
                              ui]() mutable {
        std::optional<Error> thrown;
        try {
            answer->emplace(job());
        } catch (...) {
            thrown = thrown_error();
        }
        ui->post([finish = std::move(finish), answer, thrown, flags, alive, target]() mutable {
            if (alive.expired() || flags->cancelled) {
                return;
            }
            App& app = *target;
            if (!app.activity || app.activity->flags != flags) {
                return;
            }
            --app.activity->pending_steps;
            if (thrown) {
                fail_step(app, *thrown);
                return;
            }
            finish(app, std::move(**answer));
            if (app.activity && app.activity->flags == flags && app.activity->pending_steps == 0) {
                end_activity(app);
            }
        });
    });
}

}  // namespace cw
