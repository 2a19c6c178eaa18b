#pragma once

#include <chrono>
#include <filesystem>

#include "base/error.hpp"

namespace cw {

// An advisory lock on a file of its own, taken by every instance of the program around reading and
// replacing the settings file, so that no instance writes between another's read and write. flock() on
// Linux, LockFileEx() on Windows; the lock file is created when missing and never removed (removing it would
// let two instances lock two different files). Held until the object goes.
class FileLock {
  public:
    // Waits up to `patience` for another holder to finish; then fails rather than hang the window.
    static Result<FileLock> acquire(const std::filesystem::path& lock_file,
                                    std::chrono::milliseconds patience = std::chrono::seconds(2));

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

  private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    explicit FileLock(Handle handle) : handle_(handle) {}
    void release();

    Handle handle_;
};

}  // namespace cw
