/*
 * Turns shortcut text, typed by the user or stored in the settings, into one canonical form, and
 * matches key presses against that form. Each "+"-separated piece goes through canonical_token,
 * which maps localized modifier and key names through the alias tables to English names.
 * parse_gesture builds a Gesture from the pieces, is_gesture_allowed filters it, and
 * format_gesture writes it back as "Control+Alt+Shift+Key". normalize_shortcut chains these steps,
 * and validate_shortcuts, pressed_gesture and shortcut_action_for all compare texts in that form,
 * so a stored "strg+umschalt+l" and a pressed Control+Shift+L both become "Control+Shift+L".
 */
#include "core/shortcuts/shortcuts.hpp"

#include <set>
#include <span>
#include <vector>

#include "core/text/text.hpp"

namespace cw {

namespace {

// "f" or "F" followed by a decimal number from 1 to 24, leading zeros allowed: the function keys.
std::optional<int> function_key_number(std::string_view text) {
    // At least one character must follow the letter, so "F" alone is not a function key.
    if (text.size() < 2 || (text[0] != 'f' && text[0] != 'F')) {
        return std::nullopt;
    }
    std::string_view digits = text.substr(1);
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // Strips leading zeros, so "F007" leaves "7". For an all-zero "F00", find_first_not_of gives
    // npos, std::min clamps it to the size, and the empty result is rejected next.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    // After the zeros, three or more digits already exceed 24, and rejecting them here also keeps
    // the loop below from overflowing int on long digit runs.
    if (digits.empty() || digits.size() > 2) {
        return std::nullopt;
    }
    int number = 0;
    for (char c : digits) {
        number = number * 10 + (c - '0');
    }
    // "F25" parses to 25 and is refused, like "F0".
    return number >= 1 && number <= 24 ? std::optional<int>(number) : std::nullopt;
}

enum class Modifier { None, Control, Alt, Shift };

// One piece of a gesture: either a modifier with an empty key, or a key name with Modifier::None.
struct Token {
    Modifier modifier = Modifier::None;
    std::string key;
};

// The key names printed on keyboards and used by the system in the six interface languages, lower-cased and
// with spaces and dots left out, and the English name a gesture stores for them.
struct Alias {
    std::string_view alias;
    std::string_view name;
};
// Matched against the lower-cased piece with spaces and dots removed, so every alias must be
// written that way to ever match.
constexpr Alias kModifierAliases[] = {
    {"ctrl", "Control"}, {"control", "Control"}, {"strg", "Control"}, {"alt", "Alt"},
    {"shift", "Shift"},  {"umschalt", "Shift"},  {"maj", "Shift"},    {"mayús", "Shift"},
    {"mayus", "Shift"},  {"maiusc", "Shift"},
};
constexpr Alias kKeyAliases[] = {
    // English
    {"enter", "Return"},
    {"return", "Return"},
    {"del", "Delete"},
    {"delete", "Delete"},
    {"ins", "Insert"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pgup", "PageUp"},
    {"pageup", "PageUp"},
    {"pgdn", "PageDown"},
    {"pagedown", "PageDown"},
    {"esc", "Escape"},
    // German
    {"eingabe", "Return"},
    {"eingabetaste", "Return"},
    {"entf", "Delete"},
    {"entfernen", "Delete"},
    {"einfg", "Insert"},
    {"einfügen", "Insert"},
    {"pos1", "Home"},
    {"ende", "End"},
    {"bildauf", "PageUp"},
    {"bild↑", "PageUp"},
    {"bildab", "PageDown"},
    {"bild↓", "PageDown"},
    {"leertaste", "Space"},
    // French
    {"entrée", "Return"},
    {"entree", "Return"},
    {"suppr", "Delete"},
    {"inser", "Insert"},
    {"origine", "Home"},
    {"début", "Home"},
    {"debut", "Home"},
    {"fin", "End"},
    {"pgpréc", "PageUp"},
    {"pgprec", "PageUp"},
    {"pgsuiv", "PageDown"},
    {"échap", "Escape"},
    {"echap", "Escape"},
    {"espace", "Space"},
    // Spanish
    {"intro", "Return"},
    {"supr", "Delete"},
    {"inicio", "Home"},
    {"repág", "PageUp"},
    {"repag", "PageUp"},
    {"avpág", "PageDown"},
    {"avpag", "PageDown"},
    {"espacio", "Space"},
    // Italian
    {"invio", "Return"},
    {"canc", "Delete"},
    {"inizio", "Home"},
    {"fine", "End"},
    {"pagsu", "PageUp"},
    {"pag↑", "PageUp"},
    {"paggiù", "PageDown"},
    {"paggiu", "PageDown"},
    {"pag↓", "PageDown"},
    {"spazio", "Space"},
    {"barraspaziatrice", "Space"},
    // Polish
    {"spacja", "Space"},
};

// Linear search where the first equal alias wins; none when no entry matches.
std::optional<std::string_view> alias_name(std::span<const Alias> aliases, std::string_view compact) {
    for (const auto& alias : aliases) {
        if (compact == alias.alias) {
            return alias.name;
        }
    }
    return std::nullopt;
}

// Modifier aliases are tried first, then key aliases, then function keys, then single characters.
// A longer unknown name is kept exactly as typed, so "tab" stays "tab"; shortcut_action_for's
// case-blind comparison still lets it match a pressed "Tab".
Token canonical_token(std::string_view piece) {
    const std::string lower = text::to_lower(piece);
    // "Bild auf", "Pg. préc." and "Page Up" name the same keys as "BildAuf", "PgPréc" and "PageUp".
    std::string compact;
    for (char c : lower) {
        if (c != ' ' && c != '.') {
            compact += c;
        }
    }
    if (auto modifier = alias_name(kModifierAliases, compact)) {
        if (*modifier == "Control") {
            return {Modifier::Control, {}};
        }
        return {*modifier == "Alt" ? Modifier::Alt : Modifier::Shift, {}};
    }
    if (auto name = alias_name(kKeyAliases, compact)) {
        return {Modifier::None, std::string(*name)};
    }
    // The piece is never empty here because parse_gesture skips empty pieces. Italian "fine" has
    // already become End above and never reaches this test.
    if (lower[0] == 'f') {
        if (auto number = function_key_number(lower)) {
            // "f05" becomes "F5", so leading zeros never reach the stored text.
            return {Modifier::None, "F" + std::to_string(*number)};
        }
    }
    // A single byte: letters are upper-cased ("l" becomes "L"), while digits and other characters
    // stay as they are. A multi-byte UTF-8 character is longer than one byte and falls through
    // unchanged.
    if (lower.size() == 1) {
        char c = lower[0];
        return {Modifier::None, std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c)};
    }
    return {Modifier::None, std::string(piece)};
}

}  // namespace

Result<Gesture> parse_gesture(std::string_view text) {
    Gesture gesture;
    bool has_key = false;
    std::size_t start = 0;
    // The `<=` gives the piece after a trailing "+" one more pass. Empty pieces, such as in
    // "ctrl++l", are skipped, so "+" itself can never be a key. Empty text runs once and fails as
    // a missing key.
    while (start <= text.size()) {
        std::size_t plus = text.find('+', start);
        std::size_t end = plus == std::string_view::npos ? text.size() : plus;
        std::string piece = text::trim(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) {
            continue;
        }
        Token token = canonical_token(piece);
        switch (token.modifier) {
            case Modifier::Control:
                gesture.control = true;
                break;
            case Modifier::Alt:
                gesture.alt = true;
                break;
            case Modifier::Shift:
                gesture.shift = true;
                break;
            case Modifier::None:
                // Modifiers may repeat ("ctrl+strg+l" is just Control+L), but a second
                // non-modifier piece fails.
                if (has_key) {
                    return Error("Unsupported gesture: multiple keys in shortcut");
                }
                gesture.key = std::move(token.key);
                has_key = true;
                break;
        }
    }
    if (!has_key) {
        return Error("Missing key in shortcut");
    }
    if (!is_gesture_allowed(gesture)) {
        return Error("Unsupported shortcut");
    }
    return gesture;
}

// The order is always Control, Alt, Shift, whatever order was typed, so "shift+ctrl+l" and
// "ctrl+shift+l" give the same text.
std::string format_gesture(const Gesture& gesture) {
    std::string out;
    for (auto [held, name] : {std::pair{gesture.control, "Control+"}, std::pair{gesture.alt, "Alt+"},
                              std::pair{gesture.shift, "Shift+"}}) {
        if (held) {
            out += name;
        }
    }
    return out + gesture.key;
}

// Without a modifier, only the six navigation keys and F1 to F24 pass, so a bare "L" or "Return"
// is refused. function_key_number here sees the canonical name, such as "F5".
bool is_gesture_allowed(const Gesture& gesture) {
    if (gesture.control || gesture.alt || gesture.shift) {
        return true;
    }
    for (std::string_view free : {"End", "Home", "Insert", "Delete", "PageUp", "PageDown"}) {
        if (gesture.key == free) {
            return true;
        }
    }
    return function_key_number(gesture.key).has_value();
}

// Text that is blank after trimming means no shortcut and gives an empty string, not an error.
Result<std::string> normalize_shortcut(std::string_view text) {
    std::string trimmed = text::trim(text);
    if (trimmed.empty()) {
        return std::string();
    }
    auto gesture = parse_gesture(trimmed);
    if (!gesture) {
        return gesture.error();
    }
    return format_gesture(*gesture);
}

// Matches only "Control+" followed by one digit from 1. "Control+3" gives 2 when page_count is 4
// and none when it is 2. "Control+0", "Control+Shift+3" and a lower-case prefix give none.
std::optional<std::size_t> page_of_gesture(std::string_view canonical, std::size_t page_count) {
    constexpr std::string_view kPrefix = "Control+";
    if (canonical.size() != kPrefix.size() + 1 || !canonical.starts_with(kPrefix)) {
        return std::nullopt;
    }
    const char digit = canonical.back();
    if (digit < '1' || digit > '9' || static_cast<std::size_t>(digit - '1') >= page_count) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(digit - '1');
}

// Walks kShortcutActions, not the given map, so ids outside the list are dropped and an absent id
// counts as blank. Returns at the first problem; `used` holds the canonical texts already taken by
// earlier actions.
Result<std::map<std::string, std::string>> validate_shortcuts(
    const std::map<std::string, std::string>& shortcuts, const Localizer& localizer, std::size_t page_count) {
    std::map<std::string, std::string> result;
    std::set<std::string> used;
    for (const auto& action : kShortcutActions) {
        auto given = shortcuts.find(std::string(action.id));
        const std::string text = given == shortcuts.end() ? std::string() : given->second;
        auto canonical = normalize_shortcut(text);
        if (!canonical) {
            return Error(localizer.format("ShortcutInvalidTemplate",
                                          {text::trim(text), localizer.text(action.label_key)}));
        }
        if (canonical->empty()) {
            continue;
        }
        if (page_of_gesture(*canonical, page_count)) {
            return Error(
                localizer.format("ShortcutReservedTemplate", {*canonical, std::to_string(page_count)}));
        }
        // Duplicates are found after canonicalization, so "ctrl+l" for one action and "Control+L"
        // for a later one collide.
        if (!used.insert(*canonical).second) {
            return Error(localizer.format("ShortcutDuplicateTemplate", {*canonical}));
        }
        result.emplace(std::string(action.id), std::move(*canonical));
    }
    return result;
}

// Digit-row codes 0x30 to 0x39 and numpad codes 0x60 to 0x69 give the same digit names, so both
// rows press the same gesture. The last range runs to F24: 0x87 - 0x70 + 1 = 24.
std::optional<std::string> key_name(std::uint32_t vk) {
    switch (vk) {
        case 0x09:
            return "Tab";
        case 0x0D:
            return "Return";
        case 0x1B:
            return "Escape";
        case 0x20:
            return "Space";
        case 0x21:
            return "PageUp";
        case 0x22:
            return "PageDown";
        case 0x23:
            return "End";
        case 0x24:
            return "Home";
        case 0x25:
            return "Left";
        case 0x26:
            return "Up";
        case 0x27:
            return "Right";
        case 0x28:
            return "Down";
        case 0x2D:
            return "Insert";
        case 0x2E:
            return "Delete";
        default:
            break;
    }
    if (vk >= 0x30 && vk <= 0x39) {
        return std::string(1, static_cast<char>('0' + (vk - 0x30)));
    }
    if (vk >= 0x41 && vk <= 0x5A) {
        return std::string(1, static_cast<char>('A' + (vk - 0x41)));
    }
    if (vk >= 0x60 && vk <= 0x69) {
        return std::string(1, static_cast<char>('0' + (vk - 0x60)));
    }
    if (vk >= 0x70 && vk <= 0x87) {
        return "F" + std::to_string(vk - 0x70 + 1);
    }
    return std::nullopt;
}

// The built text goes through normalize_shortcut, so a press obeys the same rules as typed text:
// 0x41 with no modifier gives "A", which is refused, so the result is none.
std::optional<std::string> pressed_gesture(bool control, bool alt, bool shift, std::uint32_t virtual_key) {
    auto key = key_name(virtual_key);
    if (!key) {
        return std::nullopt;
    }
    std::string text;
    for (auto [held, name] :
         {std::pair{control, "Control+"}, std::pair{alt, "Alt+"}, std::pair{shift, "Shift+"}}) {
        if (held) {
            text += name;
        }
    }
    auto canonical = normalize_shortcut(text + *key);
    if (!canonical) {
        return std::nullopt;
    }
    return std::move(*canonical);
}

// Each stored text is normalized again on every call, and the first action in kShortcutActions
// order wins. A stored empty or unparsable text never matches.
std::optional<std::string_view> shortcut_action_for(const std::map<std::string, std::string>& shortcuts,
                                                    std::string_view pressed) {
    for (const auto& action : kShortcutActions) {
        auto stored = shortcuts.find(std::string(action.id));
        if (stored == shortcuts.end()) {
            continue;
        }
        auto canonical = normalize_shortcut(stored->second);
        if (canonical && !canonical->empty() && text::ascii_iequals(*canonical, pressed)) {
            return action.id;
        }
    }
    return std::nullopt;
}

}  // namespace cw
