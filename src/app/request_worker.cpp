/*
 * Runs submitted jobs one after another on one thread, which the first submission starts. A
 * running job finds its own flags through a thread-local pointer, so the static helpers can read
 * its cancellation and mark a change it sent. The destructor sets stopping_ under the mutex, so
 * the thread leaves at its next check and queued jobs never run.
 */
#include "app/request_worker.hpp"

#include <utility>

namespace cw {
namespace {

// Flags of the job this thread is running; null on every other thread and between jobs, so
// keep_waiting and note_change_sent act only inside a job.
thread_local JobFlags* current_job = nullptr;

}  // namespace

RequestWorker::~RequestWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (Queued& queued : queue_) {
            queued.flags->cancelled = true;
        }
        queue_.clear();
        if (running_) {
            running_->cancelled = true;
        }
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void RequestWorker::submit(std::shared_ptr<JobFlags> flags, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            // Once stopping, a new job is dropped without running and its flags are never set.
            return;
        }
        queue_.push_back(Queued{std::move(flags), std::move(job)});
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
}

void RequestWorker::run() {
    for (;;) {
        Queued next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping wins over queued work: the destructor has already cancelled and cleared the
            // queue.
            if (stopping_) {
                return;
            }
            next = std::move(queue_.front());
            queue_.pop_front();
            // Kept under the lock so that the destructor can cancel the job while it runs outside
            // the lock.
            running_ = next.flags;
        }
        if (!next.flags->cancelled) {
            current_job = next.flags.get();
            try {
                next.job();
            } catch (...) {
                // A job answers for its own failures (run_step says them); one that got away must not end
                // the thread, or every later request would wait forever.
            }
            current_job = nullptr;
        }
        std::lock_guard lock(mutex_);
        running_.reset();
    }
}

bool RequestWorker::keep_waiting() {
    return current_job == nullptr || !current_job->cancelled.load();
}

void RequestWorker::note_change_sent() {
    if (current_job != nullptr) {
        current_job->change_sent = true;
    }
}

}  // namespace cw
