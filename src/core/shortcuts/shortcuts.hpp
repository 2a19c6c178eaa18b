#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "core/localization/localizer.hpp"

namespace cw {

// A program action that a key gesture can run: its id (the key in keyboard_shortcuts) and the catalog key of
// its label.
struct ShortcutAction {
    std::string_view id;
    std::string_view label_key;
};

// In the order of the Settings tab list, of matching key presses and of validation.
inline constexpr std::array<ShortcutAction, 23> kShortcutActions{{
    {"search", "ShortcutSearchAction"},
    {"open-link", "ShortcutOpenLinkAction"},
    {"open-in-browser", "ShortcutOpenInBrowserAction"},
    {"open-selection", "ShortcutOpenSelectionAction"},
    {"add-to-collection", "ShortcutAddToCollectionAction"},
    {"add-to-wantlist", "ShortcutAddToWantlistAction"},
    {"copy-link", "ShortcutCopyLinkAction"},
    {"refresh-release-stats", "ShortcutRefreshStatsAction"},
    {"refresh-collection", "ShortcutRefreshCollectionAction"},
    {"save-collection-field", "ShortcutSaveCollectionFieldAction"},
    {"save-collection-rating", "ShortcutSaveCollectionRatingAction"},
    {"remove-collection-item", "ShortcutRemoveCollectionAction"},
    {"refresh-wantlist", "ShortcutRefreshWantlistAction"},
    {"save-wantlist", "ShortcutSaveWantlistAction"},
    {"remove-wantlist-item", "ShortcutRemoveWantlistAction"},
    {"validate-token", "ShortcutValidateTokenAction"},
    {"check-updates", "ShortcutCheckUpdatesAction"},
    {"save-settings", "ShortcutSaveSettingsAction"},
    {"load-more", "ShortcutLoadMoreAction"},
    {"load-all", "ShortcutLoadAllAction"},
    {"export-collection", "ShortcutExportCollectionAction"},
    {"export-wantlist", "ShortcutExportWantlistAction"},
    {"repeat-last-status", "ShortcutRepeatStatusAction"},
}};

// A parsed shortcut.
struct Gesture {
    std::string key;  // canonical key name, never empty
    bool control = false;
    bool alt = false;
    bool shift = false;

    bool operator==(const Gesture&) const = default;
};

// Reads gesture text such as "ctrl+shift+l" or "F5" (pieces split at "+", trimmed, in any order). Fails with
// "Missing key in shortcut", "Unsupported gesture: multiple keys in shortcut" or "Unsupported shortcut".
Result<Gesture> parse_gesture(std::string_view text);

// "Control", "Alt", "Shift" as present, then the key, joined by "+": "Control+Shift+L".
std::string format_gesture(const Gesture& gesture);

// Any gesture with a modifier; without one only End, Home, Insert, Delete, PageUp, PageDown and F1 to F24.
bool is_gesture_allowed(const Gesture& gesture);

// The canonical text of a typed or stored shortcut; blank text gives "" (no shortcut). Errors as
// parse_gesture.
Result<std::string> normalize_shortcut(std::string_view text);

// Control+1 and on go to the pages, one key each of the `page_count` (at most nine): fixed keys, never bound
// to an action. The page index (from 0) of a canonical gesture text, none for every other.
std::optional<std::size_t> page_of_gesture(std::string_view canonical, std::size_t page_count);

// The canonical map to store for the edited shortcuts (only the action ids; blank ones dropped), or the
// localized message of the first problem in action order: ShortcutInvalidTemplate for a text that does not
// parse, ShortcutReservedTemplate for the key of one of `page_count` pages, ShortcutDuplicateTemplate for a
// canonical text given to a second action.
Result<std::map<std::string, std::string>> validate_shortcuts(
    const std::map<std::string, std::string>& shortcuts, const Localizer& localizer, std::size_t page_count);

// The name a pressed key gets in a gesture, from its Windows virtual-key code; none for modifiers and keys
// that cannot be bound.
std::optional<std::string> key_name(std::uint32_t virtual_key);

// The canonical text of a key press (the held modifiers and the key), or none when the key has no name or the
// gesture cannot be bound.
std::optional<std::string> pressed_gesture(bool control, bool alt, bool shift, std::uint32_t virtual_key);

// The first action, in SHORTCUT_ACTIONS order, whose stored text normalizes to `pressed` when ASCII letters
// are compared without regard to case. Stored texts that do not parse bind nothing.
std::optional<std::string_view> shortcut_action_for(const std::map<std::string, std::string>& shortcuts,
                                                    std::string_view pressed);

}  // namespace cw
