#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.hpp"
#include "app/request_worker.hpp"
#include "app/settings_writer.hpp"
#include "app/state_cell.hpp"
#include "app/toolkit.hpp"
#include "base/error.hpp"
#include "core/catalogue/catalogue_store.hpp"
#include "core/catalogue/filter_sort.hpp"
#include "core/catalogue/ownership.hpp"
#include "core/client/collection.hpp"
#include "core/client/discogs_client.hpp"
#include "core/client/paging.hpp"
#include "core/client/rate_limit.hpp"
#include "core/client/search.hpp"
#include "core/client/wantlist.hpp"
#include "core/details/entity_details.hpp"
#include "core/link_resolver/link_resolver.hpp"
#include "core/localization/localizer.hpp"
#include "core/settings/settings.hpp"
#include "core/update/update.hpp"

namespace cw {

// Where the program talks to: the real service in production, a loopback fake in tests.
struct Endpoints {
    std::string api_base_url;          // with its trailing "/"
    std::string web_origin;            // no trailing "/"
    std::string default_manifest_url;  // for a settings file without "update_manifest_url"
};

// The production endpoints.
Endpoints default_endpoints();

// Each page's slice of the state. The lists mirror their list controls item for item; a list that grows page
// by page keeps the service's pagination of the last page read (none when the service sent none: then nothing
// more can be loaded) and what its pages are read with.

struct SearchQuery {
    std::string text;
    SearchMode mode = SearchMode::All;
};

struct SearchPageState {
    std::vector<SearchResult> results;
    std::optional<Pagination> pagination;
    SearchQuery query;
};

struct RelatedQuery {
    std::string path;
};

struct DetailsPageState {
    // The entity shown; all empty until one is opened.
    EntityDetails shown;
    std::vector<SearchResult> related;
    std::optional<Pagination> related_pagination;
    RelatedQuery related_query;
};

// An order of a list other than the service's own.
struct ListOrder {
    catalogue::SortKey key = catalogue::SortKey::Artist;
    catalogue::SortDirection direction = catalogue::SortDirection::Ascending;
    bool operator==(const ListOrder&) const = default;
};

// The whole of a collection folder or wantlist as read, and which of its entries the list control shows:
// those that hold the filter's text, in the chosen order.
struct ListView {
    std::vector<catalogue::CatalogueItem> records;
    // Made from `records` when a filter or an order first needs it; dropped when they change.
    std::shared_ptr<catalogue::ItemIndex> index;
    // Positions in `records`, line for line.
    std::vector<std::size_t> shown;
    // The filter's text in effect.
    std::string query;
    // None: the service's order.
    std::optional<ListOrder> order;
    // The entry (its key) the user was on before a filter left it out, to go back to once it shows again,
    // and the entry selected in its place meanwhile.
    std::optional<std::int64_t> kept_entry;
    std::optional<std::int64_t> stand_in_entry;
};

// One of the user's own lists as a page shows it (a collection folder, the wantlist): whose it is, which
// folder, the whole of it as read and the service's pagination of the last page read. What the list control
// shows is derived from `view`; nothing else holds the entries.
struct OwnListState {
    // Whose list is shown and whose pages Load more reads; empty before the first load.
    std::string owner;
    // The collection folder shown (0, the "All" view, on the wantlist).
    std::int64_t folder = 0;
    ListView view;
    std::optional<Pagination> pagination;
    // Counts the edits of the filter; an edit applies only while it is still the last one when its pause
    // ends.
    std::uint64_t filter_edits = 0;
};

struct CollectionPageState {
    OwnListState list;
    std::vector<CollectionFolder> folders;
    std::vector<CollectionField> fields;
    // The fields of the item selected, as the field drop-down lists them.
    std::vector<CollectionField> item_fields;
};

struct WantlistPageState {
    OwnListState list;
};

struct SettingsPageState {
    // Of the last successful update check; empty when none.
    std::string update_download_url;
};

// What a user's local copy said they own when a search or an entity was last read (on the worker, so the
// window never waits for the copy); the lines ask it only while that user is signed in.
struct OwnershipSnapshot {
    std::string user = {};
    std::shared_ptr<const catalogue::OwnershipIndex> index = {};
};

// Everything the handlers share, and each page's slice. Lives from startup to the end of the message loop.
struct AppState {
    SettingsStore settings_store;
    DiscogsClient client;
    UpdateClient update_checker;
    LinkResolver link_resolver;
    Localizer localizer;
    // The local copy of the lists loaded whole. Opened on first use, and used on the worker only (one
    // thread), so it needs no lock.
    std::shared_ptr<catalogue::CatalogueStore> catalogue = {};
    // Paces the requests of a whole-list load under the service's rate limit; shared by the client copies.
    std::shared_ptr<RatePacer> pacer = std::make_shared<RatePacer>();
    // Empty when nobody is signed in.
    std::string signed_in_user = {};
    // The token in use, read back from the settings at start (off the window's thread) or taken at sign-in;
    // none without one. Kept in memory only.
    std::optional<std::string> session_token = {};
    OwnershipSnapshot ownership = {};
    SearchPageState search = {};
    DetailsPageState details = {};
    CollectionPageState collection = {};
    WantlistPageState wantlist = {};
    SettingsPageState settings_page = {};
};

// The activity that runs (see activity.hpp): what the user hears it doing, its job flags and how many of its
// steps wait for their answers.
struct App;

struct Activity {
    std::string progress;
    std::shared_ptr<JobFlags> flags;
    std::size_t pending_steps = 0;
    // What a cancel says instead of "Cancelled." when the activity has something to say of what it kept;
    // empty text: the plain one.
    std::function<std::string(App&)> cancelled_text = nullptr;
    // When a long activity last said its progress aloud; between, the progress is only shown.
    std::optional<std::chrono::system_clock::time_point> progress_said = std::nullopt;
};

// The application object: the window (through the toolkit, which owns the native controls), the
// state, the keyboard registration and the two flags that silence change notifications while the
// program fills its own controls. Handlers take it by reference; it outlives the message loop.
struct App {
    App(Toolkit& toolkit, Platform& platform, Endpoints endpoints, AppState state)
        : ui(toolkit),
          platform(platform),
          endpoints(std::move(endpoints)),
          settings_writer(state.settings_store),
          state(std::move(state)) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Toolkit& ui;
    Platform& platform;
    Endpoints endpoints;
    // Writes every settings save, off the window's thread; outlives the worker and writes what was asked for.
    SettingsWriter settings_writer;
    StateCell<AppState> state;
    // Registration of the main event handler (bound by build_main_window).
    std::optional<std::uint64_t> event_handler;
    // Registration of dispatch_key; empty until the window is ready and again after close.
    std::optional<std::uint64_t> keyboard_handler;
    // Runs every request, off the window's thread.
    RequestWorker worker;
    std::optional<Activity> activity;
    // Keeps the lists of the local copy fresh beside the user's activity (see copy_freshness.hpp): a thread
    // of its own, whose reads leave the user's requests their room; closing stops it.
    RequestWorker background;
    // The lists a background check is queued or running for.
    std::vector<catalogue::ListKey> background_checks;
    // Answers that come back after the app is gone find this expired and are dropped.
    std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);
    // Counts the folder choices; a choice loads only while it is still the last one when its pause ends.
    std::uint64_t folder_choices = 0;
    // Set while refresh_collection fills folder_combo.
    bool filling_folders = false;
    // Set while the program writes into shortcut_input.
    bool filling_shortcut = false;
};

// The token in use (see AppState::session_token), or none.
std::optional<std::string> stored_token(App& app);

// The active language's text of a catalog key / a filled template.
std::string ui_text(App& app, std::string_view key);
// A copy of the active language's texts, for the core calls that word what they return.
Localizer ui_words(App& app);
std::string ui_format(App& app, std::string_view key, const std::vector<std::string>& args);
// `ui_format` of the plural form that says `count`.
std::string ui_format_count(App& app, std::string_view key, std::uint64_t count,
                            const std::vector<std::string>& args);
// The active language's caption of a label or button, its access key marked (see ControlSpec::access_key).
std::string ui_caption(App& app, std::string_view key);

}  // namespace cw
