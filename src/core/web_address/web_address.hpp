#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace cw {

// The one refusal of an address that may not go to the browser.
inline constexpr std::string_view kNotWebAddressMessage =
    "Only http and https addresses can be opened in the browser.";

// The address to hand to the browser: `text` without the white space around it, when that is an absolute
// http:// or https:// address with a host and without white space or control characters. Anything else (a
// file path, another scheme, a program name, something that reads as an option) is refused with
// kNotWebAddressMessage. The text returned is exactly the text checked.
Result<std::string> checked_web_address(std::string_view text);

}  // namespace cw
