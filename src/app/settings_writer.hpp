#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "base/error.hpp"
#include "core/settings/settings.hpp"

namespace cw {

// One background thread that writes the settings file, so that the window never waits for the settings lock
// or the disk, and a save never waits behind a long request. It owns its own copy of the store (the file's
// place and what the run found there); the record stays with the window's thread, which hands over a copy
// of it with each save. Saves are written in the order they were asked for; the destructor writes every save
// already asked for before it returns, so closing never loses one.
class SettingsWriter {
  public:
    // Runs on the writer's thread with the save's outcome.
    using Done = std::function<void(Result<void>)>;

    explicit SettingsWriter(SettingsStore store) : store_(std::move(store)) {}
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Writes the `changed` members of `record` onto the file as it is then (see SettingsStore::save).
    void save(AppSettings record, SettingsMembers changed, Done done);

    // For tests: runs on the writer's thread before each save, so that a test can hold a save there.
    void set_before_save(std::function<void()> hook);

    // Saves asked for whose answer has not yet run on the window's thread. Window's thread only.
    std::size_t unanswered = 0;

  private:
    struct Queued {
        AppSettings record;
        SettingsMembers changed;
        Done done;
    };
    void run();

    SettingsStore store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Queued> queue_;
    std::function<void()> before_save_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cw
