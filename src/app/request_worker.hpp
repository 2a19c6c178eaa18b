#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace cw {

// What the window's thread and a job on the worker share about that job.
struct JobFlags {
    // Set by the window's thread (Escape, closing): the job's transfer stops at once and its answer is
    // dropped.
    std::atomic<bool> cancelled{false};
    // Set by the job before it sends a change (POST, PUT, DELETE); the transfer reads "cancelled" after it
    // and before the first byte goes out.
    std::atomic<bool> change_sent{false};
};

// One background thread that runs the jobs it is given, one after the other, so that no request ever runs
// on the window's thread. The thread starts with the first job; the destructor cancels what is queued and
// running and waits for the thread, which a cancelled transfer lets go within a wait slice.
class RequestWorker {
  public:
    RequestWorker() = default;
    ~RequestWorker();
    RequestWorker(const RequestWorker&) = delete;
    RequestWorker& operator=(const RequestWorker&) = delete;

    void submit(std::shared_ptr<JobFlags> flags, std::function<void()> job);

    // For the transport's wait callback: false once the job running on this thread was cancelled; true on
    // any other thread.
    static bool keep_waiting();
    // Marks the job running on this thread as having sent a change; nothing on any other thread.
    static void note_change_sent();

  private:
    struct Queued {
        std::shared_ptr<JobFlags> flags;
        std::function<void()> job;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Queued> queue_;
    std::shared_ptr<JobFlags> running_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cw
