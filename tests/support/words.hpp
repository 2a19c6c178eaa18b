#pragma once

#include <string>
#include <string_view>

#include "core/localization/localizer.hpp"

namespace cw::test {

// The text of a catalog key in one language, as the program shows it: tests compare against these rather than
// copies of the texts, so a reworded text changes one catalog line.
inline std::string words_of(std::string_view language, std::string_view key) {
    return Localizer(language).text(key);
}
inline std::string english(std::string_view key) {
    return words_of("en", key);
}
inline std::string polish(std::string_view key) {
    return words_of("pl", key);
}

}  // namespace cw::test
