/*
 * Maps each shortcut action's id to the handler it runs and to whether that handler starts an
 * activity, and hands the table out as a span. A compile-time check keeps this table aligned entry
 * by entry, in order, with kShortcutActions. Adding, removing or reordering an action in one list
 * without the other therefore fails the build. Entries without Starts::Activity take ActionRoute's
 * default for that field.
 */
#include <array>

#include "app/collection_page.hpp"
#include "app/details_page.hpp"
#include "app/page.hpp"
#include "app/search_page.hpp"
#include "app/settings_page.hpp"
#include "app/shared_actions.hpp"
#include "app/status.hpp"
#include "app/update_check.hpp"
#include "app/wantlist_page.hpp"
#include "core/shortcuts/shortcuts.hpp"

namespace cw {
namespace {

// What each shortcut action runs: the same handler as its button or menu item.
constexpr std::array kActions{
    ActionRoute{"search", run_search, Starts::Activity},
    ActionRoute{"open-link", open_pasted_link, Starts::Activity},
    ActionRoute{"open-in-browser", open_in_browser},
    ActionRoute{"open-selection", open_selection, Starts::Activity},
    ActionRoute{"add-to-collection", add_release_to_collection, Starts::Activity},
    ActionRoute{"add-to-wantlist", add_release_to_wantlist, Starts::Activity},
    ActionRoute{"copy-link", copy_link},
    ActionRoute{"refresh-release-stats", refresh_release_stats, Starts::Activity},
    ActionRoute{"refresh-collection", refresh_collection, Starts::Activity},
    ActionRoute{"save-collection-field", save_collection_field, Starts::Activity},
    ActionRoute{"save-collection-rating", save_collection_rating, Starts::Activity},
    ActionRoute{"remove-collection-item", remove_collection_item, Starts::Activity},
    ActionRoute{"refresh-wantlist", refresh_wantlist, Starts::Activity},
    ActionRoute{"save-wantlist", save_wantlist_item, Starts::Activity},
    ActionRoute{"remove-wantlist-item", remove_wantlist_item, Starts::Activity},
    ActionRoute{"validate-token", validate_token, Starts::Activity},
    ActionRoute{"check-updates", check_for_updates, Starts::Activity},
    ActionRoute{"save-settings", save_settings},
    ActionRoute{"load-more", load_more, Starts::Activity},
    ActionRoute{"load-all", load_all, Starts::Activity},
    ActionRoute{"export-collection", export_collection, Starts::Activity},
    ActionRoute{"export-wantlist", export_wantlist, Starts::Activity},
    ActionRoute{"repeat-last-status", repeat_last_status},
};

// The same actions as the Settings list, in its order: a new action needs both its shortcut and its handler.
constexpr bool actions_match_shortcuts() {
    // The sizes are compared first so the loop below can index both arrays with the same position.
    if (kActions.size() != kShortcutActions.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kActions.size(); ++i) {
        // Ids are compared by position, so the same set of ids in another order also fails.
        if (kActions[i].id != kShortcutActions[i].id) {
            return false;
        }
    }
    return true;
}
// Evaluated at compile time: a mismatch stops the build with this message.
static_assert(actions_match_shortcuts(), "kActions and kShortcutActions list different actions");

}  // namespace

// kActions has static storage, so the span stays valid for the whole run.
std::span<const ActionRoute> action_routes() {
    return kActions;
}

}  // namespace cw
