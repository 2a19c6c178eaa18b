#pragma once

#include <string_view>

#include "base/error.hpp"

namespace cw {

// Hands a web address that checked_web_address accepts to the shell's open operation (the user's default
// browser), without a command interpreter and without waiting. The error carries the system's description of
// the failure.
Result<void> open_web_url(std::string_view url);

}  // namespace cw
