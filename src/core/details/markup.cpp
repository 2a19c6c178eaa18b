#include "core/details/markup.hpp"

#include <optional>

#include "core/text/text.hpp"

namespace cw {

namespace {

bool all_digits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The template of the entity a one-letter tag points at; none for another letter.
std::optional<std::string_view> id_template(char letter) {
    switch (letter) {
        case 'a':
        case 'A':
            return "MarkupArtistTemplate";
        case 'l':
        case 'L':
            return "MarkupLabelTemplate";
        case 'r':
        case 'R':
            return "MarkupReleaseTemplate";
        case 'm':
        case 'M':
            return "MarkupMasterTemplate";
        default:
            return std::nullopt;
    }
}

// The words of one tag's inside (the text between "[" and "]") when it is an entity or a style tag;
// none when it is neither, so that it stays as written.
std::optional<std::string> tag_words(std::string_view tag, const Localizer& words) {
    if (tag.size() == 1 || (tag.size() == 2 && tag[0] == '/')) {
        const char style = text::ascii_lower(tag.substr(tag.size() - 1))[0];
        if (style == 'b' || style == 'i' || style == 'u' || style == 's') {
            return std::string();
        }
        return std::nullopt;
    }
    const auto entity = id_template(tag[0]);
    if (!entity) {
        return std::nullopt;
    }
    std::string_view value = tag.substr(1);
    const bool named = value.front() == '=';
    if (named) {
        value.remove_prefix(1);
    }
    if (all_digits(value)) {
        return words.format(*entity, {std::string(value)});
    }
    // Only artists and labels are linked by name; a release or master is always named by its id.
    const bool by_name = tag[0] == 'a' || tag[0] == 'A' || tag[0] == 'l' || tag[0] == 'L';
    if (named && by_name && !text::is_blank(value)) {
        return std::string(value);
    }
    return std::nullopt;
}

bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text::ascii_iequals(text.substr(0, prefix.size()), prefix);
}

// The position of the first "[/url]" at or after `from`, in any letter case; npos when there is none.
std::size_t find_url_close(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find('[', from); at != std::string_view::npos; at = text.find('[', at + 1)) {
        if (starts_with_ascii_nocase(text.substr(at), "[/url]")) {
            return at;
        }
    }
    return std::string_view::npos;
}

constexpr std::string_view kUrlClose = "[/url]";

}  // namespace

std::string plain_markup(std::string_view text, const Localizer& words) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('[', at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        const std::size_t close = text.find(']', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(open));
            break;
        }
        const std::string_view tag = text.substr(open + 1, close - open - 1);
        if (tag.find_first_of("[\r\n") != std::string_view::npos) {
            out += '[';
            at = open + 1;
            continue;
        }
        if (text::ascii_iequals(tag, "url") || starts_with_ascii_nocase(tag, "url=")) {
            const std::size_t end = find_url_close(text, close + 1);
            const std::string_view address = tag.size() > 4 ? tag.substr(4) : std::string_view();
            if (end != std::string_view::npos && (tag.size() == 3 || !text::is_blank(address))) {
                const std::string inner = plain_markup(text.substr(close + 1, end - close - 1), words);
                if (tag.size() == 3) {
                    out += inner;
                } else if (text::is_blank(inner) || inner == address) {
                    out.append(address);
                } else {
                    out += inner + " (" + std::string(address) + ")";
                }
                at = end + kUrlClose.size();
                continue;
            }
        } else if (!tag.empty()) {
            if (auto plain = tag_words(tag, words)) {
                out += *plain;
                at = close + 1;
                continue;
            }
        }
        // Not a tag this renderer knows: the bracket stays and reading goes on right after it, so that a
        // tag inside the brackets is still found.
        out += '[';
        at = open + 1;
    }
    return out;
}

}  // namespace cw
