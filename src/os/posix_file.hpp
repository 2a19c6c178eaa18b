#pragma once

#ifndef _WIN32

#include <string>
#include <string_view>
#include <utility>

#include "base/error.hpp"

namespace cw {

// "{what}: {the system's description of code}".
Error posix_error(std::string_view what, int code);

// Closes a descriptor on every path out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Writes all of `bytes`, going on after an interrupted or short write; the error starts with `what`.
Result<void> write_all(int fd, std::string_view bytes, std::string_view what);

// Reads to the end of the file.
Result<std::string> read_all(int fd);

}  // namespace cw

#endif
