#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_helpers.hpp"

namespace cw {

// Lines of a multi-line box end in CR LF (kLineBreak), as a Windows edit control wants them; sections are
// separated by an empty line.
inline constexpr std::string_view kSectionBreak = "\r\n\r\n";

inline std::string join_texts(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += parts[i];
    }
    return joined;
}

}  // namespace cw
