#pragma once

#include <string>
#include <string_view>

namespace cw::text {

// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// True for the code points of the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// Removes Unicode white space from both ends. Input that is not valid UTF-8 is trimmed of ASCII white space
// only.
std::string trim(std::string_view value);
std::string_view trim_view(std::string_view value);

// Empty after trimming Unicode white space: a blank value counts as absent throughout the program.
bool is_blank(std::string_view value);

// Full Unicode lower-casing (the simple mappings plus U+0130 and the final-sigma rule).
std::string to_lower(std::string_view value);

// ASCII-only case folding and comparison (other characters are compared exactly).
std::string ascii_lower(std::string_view value);
bool ascii_iequals(std::string_view a, std::string_view b);

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::u32string to_utf32(std::string_view value);
std::string to_utf8(std::u32string_view value);
void append_utf8(std::string& out, char32_t code_point);

}  // namespace cw::text
