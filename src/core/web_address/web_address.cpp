#include "core/web_address/web_address.hpp"

#include "core/text/text.hpp"

namespace cw {

namespace {

bool has_scheme(std::string_view address, std::string_view scheme) {
    return address.size() >= scheme.size() && text::ascii_iequals(address.substr(0, scheme.size()), scheme);
}

// C0 and C1 controls, DEL and every Unicode white space character.
bool is_refused_character(char32_t code_point) {
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) ||
           text::is_white_space(code_point);
}

}  // namespace

Result<std::string> checked_web_address(std::string_view text) {
    const Error refused = Error(std::string(kNotWebAddressMessage)).worded("NotWebAddressMessage");
    const std::string_view address = text::trim_view(text);
    std::size_t host = 0;
    if (has_scheme(address, "http://")) {
        host = 7;
    } else if (has_scheme(address, "https://")) {
        host = 8;
    } else {
        return refused;
    }
    // A host must follow the scheme: "http:///etc/passwd", "https:///C:/x" or "https://?x" name no web page.
    if (host >= address.size() || address[host] == '/' || address[host] == '\\' || address[host] == '?' ||
        address[host] == '#') {
        return refused;
    }
    if (!text::is_valid_utf8(address)) {
        return refused;
    }
    for (char32_t code_point : text::to_utf32(address)) {
        if (is_refused_character(code_point)) {
            return refused;
        }
    }
    return std::string(address);
}

}  // namespace cw
