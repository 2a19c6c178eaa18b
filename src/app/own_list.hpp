#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "core/catalogue/catalogue_item.hpp"
#include "core/catalogue/list_loading.hpp"

namespace cw {

// How the shared parts reach a page's own list in the state.
struct OwnListSlice {
    OwnListState& (*write)(AppState&);
    const OwnListState& (*read)(const AppState&);
};

// The slice of the page `page` (a member of AppState with an OwnListState `list`).
template <auto page>
inline constexpr OwnListSlice own_list_slice{
    .write = [](AppState& state) -> OwnListState& { return (state.*page).list; },
    .read = [](const AppState& state) -> const OwnListState& { return (state.*page).list; },
};

// What a change to an entry was, for the texts said after it.
enum class ChangeKind { Saved, Removed };

// Where the user was in a list before a change: the line and what identifies its entry.
struct ListPlace {
    std::size_t index = 0;
    std::int64_t id = 0;
};

// The texts of a list (catalog keys, and the file name export offers).
struct OwnListTexts {
    // "{count} loaded" and "{count} of {total} loaded".
    std::string_view loaded;
    std::string_view more;
    // Said when neither a list is shown nor a user typed.
    std::string_view user_missing;
    // The export dialog's title and the file name it offers.
    std::string_view export_title;
    std::string_view export_file;
    // "Remove {0} from your ... on Discogs?"
    std::string_view remove_question;
};

// Where the settings keep a list's order and the user whose list was last shown.
struct OwnListSettings {
    std::string AppSettings::*sort_key;
    std::string AppSettings::*sort_direction;
    std::string AppSettings::*browse_user;
    SettingsMember sort_key_member;
    SettingsMember sort_direction_member;
    SettingsMember browse_user_member;
};

// The items of a list's context menu that every own list has: Open details, Load more, Load all, Export and
// the eight Sort by items (artist, title, year, date added, rating, the service's order, ascending,
// descending).
struct OwnListMenu {
    ControlId menu;
    ControlId open;
    ControlId load_more;
    ControlId load_all;
    ControlId export_file;
    std::array<ControlId, 8> sort;
};

// What a Load all still does with the whole list on the worker before it is stored (the collection names the
// folders of its entries).
using WholeListFinish =
    std::function<Result<void>(const DiscogsClient&, const AccessToken&, const std::string& owner,
                               std::vector<catalogue::CatalogueItem>&)>;

// A user's own list (the collection's, the wantlist): made once for each, and what the shared parts (the view
// with its filter and order, Load more, Load all, the refresh from the copy, changes and the reload after
// them, export) are given. Nothing shared asks which list it is; what differs is said here.
struct OwnList {
    // What the core (the local copy, the CSV, the progress texts) knows the list as.
    catalogue::ListKind kind;
    ControlId list;
    ControlId filter;
    ControlId user_input;
    ControlId refresh_button;
    ControlId open_button;
    OwnListMenu menu;
    OwnListSlice slice;
    OwnListTexts texts;
    OwnListSettings settings;
    // Reads one page of the list `key` names (on the worker).
    Result<Paged<catalogue::CatalogueItem>> (*read_page)(const DiscogsClient&, const catalogue::ListKey& key,
                                                         std::int64_t page, catalogue::PageOrder,
                                                         const AccessToken&);
    // An entry as its line reads.
    std::string (*line_of)(const catalogue::CatalogueItem&, const Localizer&);
    // Shows the entry selected in the page's editor.
    void (*show_entry)(App&);
    // Rewrites the editor's texts in the active language, leaving what the user chose or typed.
    void (*reword_entry)(App&);
    // Reads `owner`'s list again and shows it, on `place` when given; after a change, a failure says that the
    // change itself was made. The activity is begun by the caller.
    void (*reload)(App&, const std::string& owner, const std::optional<ListPlace>& place,
                   std::optional<ChangeKind> change);
    // An entry as export writes it: the entry itself, completed from what the page knows (a folder's name).
    catalogue::CatalogueItem (*exported)(const AppState&, const catalogue::CatalogueItem&);
    // Prepared on the window's thread for a Load all; none when the list needs nothing more.
    WholeListFinish (*finish_whole)(App&) = nullptr;
};

}  // namespace cw
