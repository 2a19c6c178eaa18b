#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace cw {

// Standard base64 (RFC 4648 alphabet) with "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes);

// Lenient towards padding: "=" is accepted as the third or fourth character of any group, counting as 0, and
// unused low bits are not checked. Fails with "invalid base64 length" or "invalid base64 character".
Result<std::string> base64_decode(std::string_view text);

}  // namespace cw
