// Typed and stored keyboard shortcuts: parsing, the canonical form, validation of a whole set and the
// lookup of a key press.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/localization/localizer.hpp"
#include "core/shortcuts/shortcuts.hpp"
#include "core/text/text.hpp"
#include "fuzz_check.hpp"

using namespace cw;

namespace {

void check_one(std::string_view text) {
    auto gesture = parse_gesture(text);
    if (gesture) {
        FUZZ_CHECK(!gesture->key.empty());
        FUZZ_CHECK(is_gesture_allowed(*gesture));
        auto again = parse_gesture(format_gesture(*gesture));
        FUZZ_CHECK(again && *again == *gesture);
    }
    auto canonical = normalize_shortcut(text);
    if (canonical) {
        auto twice = normalize_shortcut(*canonical);
        FUZZ_CHECK(twice && *twice == *canonical);
        if (!canonical->empty()) {
            FUZZ_CHECK(gesture && *canonical == format_gesture(*gesture));
        }
    }
}

// The virtual-key code of each key name a press can give, the inverse of key_name.
const std::map<std::string, std::uint32_t, std::less<>>& key_codes() {
    static const auto codes = [] {
        std::map<std::string, std::uint32_t, std::less<>> all;
        for (std::uint32_t code = 0; code < 256; ++code) {
            if (auto name = key_name(code)) {
                all.emplace(*name, code);
            }
        }
        return all;
    }();
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const Localizer english(std::string_view("en"));
    if (size < 2) {
        return 0;
    }
    // Two bytes make a key press; the rest is one shortcut text per line, in action order.
    const bool control = (data[0] & 1) != 0;
    const bool alt = (data[0] & 2) != 0;
    const bool shift = (data[0] & 4) != 0;
    const std::uint32_t virtual_key = data[1];
    const std::string_view texts = fuzz::as_text(data + 2, size - 2);

    std::map<std::string, std::string> shortcuts;
    std::size_t start = 0;
    for (const auto& action : kShortcutActions) {
        if (start > texts.size()) {
            break;
        }
        const std::size_t end = std::min(texts.find('\n', start), texts.size());
        const std::string_view line = texts.substr(start, end - start);
        check_one(line);
        shortcuts.emplace(std::string(action.id), std::string(line));
        start = end + 1;
    }

    auto validated = validate_shortcuts(shortcuts, english, 5);
    if (validated) {
        std::set<std::string> seen;
        for (const auto& [id, canonical] : *validated) {
            FUZZ_CHECK(!canonical.empty());
            auto again = normalize_shortcut(canonical);
            FUZZ_CHECK(again && *again == canonical);
            FUZZ_CHECK(seen.insert(canonical).second);
            // The round trip a user makes: the typed shortcut is stored, its keys are pressed, and that
            // press runs this action, from the stored set and from the texts as typed.
            auto gesture = parse_gesture(canonical);
            FUZZ_CHECK(gesture);
            auto code = key_codes().find(gesture->key);
            if (code == key_codes().end()) {
                continue;
            }
            auto pressed = pressed_gesture(gesture->control, gesture->alt, gesture->shift, code->second);
            FUZZ_CHECK(pressed && *pressed == canonical);
            auto action = shortcut_action_for(*validated, *pressed);
            FUZZ_CHECK(action && *action == id);
            auto typed = shortcut_action_for(shortcuts, *pressed);
            FUZZ_CHECK(typed && *typed == id);
        }
    } else {
        FUZZ_CHECK(text::is_valid_utf8(validated.error().message()) || !text::is_valid_utf8(texts));
    }

    if (auto pressed = pressed_gesture(control, alt, shift, virtual_key)) {
        auto canonical = normalize_shortcut(*pressed);
        FUZZ_CHECK(canonical && *canonical == *pressed);
        auto gesture = parse_gesture(*pressed);
        FUZZ_CHECK(gesture && gesture->control == control && gesture->alt == alt && gesture->shift == shift);
        FUZZ_CHECK(key_name(virtual_key) == gesture->key);
        // A press runs an action only when that action's text stands for the same keys.
        if (auto action = shortcut_action_for(shortcuts, *pressed)) {
            auto stored = normalize_shortcut(shortcuts.at(std::string(*action)));
            FUZZ_CHECK(stored && text::ascii_iequals(*stored, *pressed));
        }
    }
    return 0;
}
