// The application shell under random use: the input is a script of user events (clicks, selections,
// typing, key presses, menu choices, page switches) played through the recording toolkit against the
// loopback fake service, which answers from a small fixture set and fails when the script says so.
// After every event the window must mirror the state, no handler may have re-entered it, and every change
// the service received must be the signed-in user's own, made on the release that was selected.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/page.hpp"
#include "app/routing.hpp"
#include "app/shared_actions.hpp"
#include "app/startup.hpp"
#include "app/window_table.hpp"
#include "core/catalogue/catalogue_item.hpp"
#include "core/client/collection.hpp"
#include "core/client/search.hpp"
#include "core/client/wantlist.hpp"
#include "core/settings/base64.hpp"
#include "core/shortcuts/shortcuts.hpp"
#include "fuzz_check.hpp"
#include "support/fake_platform.hpp"
#include "support/fake_service.hpp"
#include "support/recording_toolkit.hpp"

using namespace cw;
using namespace cw::test;
using C = ControlId;

namespace {

// With CRATEWISE_FUZZ_TRACE set, every event is written to stderr, so that a finding reads as a story.
void trace(const std::string& line) {
    // The variable is read once per process, on the first call, so setting or clearing it later in
    // a run changes nothing.
    static const bool enabled = std::getenv("CRATEWISE_FUZZ_TRACE") != nullptr;
    if (enabled) {
        std::fprintf(stderr, "event: %s\n", line.c_str());
    }
}

// control_name gives a view; copying it into a string lets the trace lines below be joined with +.
std::string name(ControlId id) {
    return std::string(control_name(id));
}

// Reads a whole test data file in binary mode so its bytes reach the fake service unchanged. A
// file that cannot be opened leaves failbit set on in, and an empty file leaves no bytes; either
// one fails a check at once.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(CRATEWISE_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    FUZZ_CHECK(in.good() || in.eof());
    FUZZ_CHECK(!bytes.str().empty());
    return bytes.str();
}

// What the script has told the fake service to do.
struct ServiceScript {
    // Stored by play and read by the answer callback in World; kept atomic so both sides touch
    // them without a lock.
    std::atomic<int> failures_left{0};
    // Holds choice >> 2 from play, so 0 to 63; failure reduces it modulo 8, so 13 gives the
    // 200-deep nesting answer.
    std::atomic<int> failure_kind{0};
    // Bits choose other shapes of the lists: fewer folders, no folders, empty lists, no fields.
    std::atomic<unsigned> variant{0};
};

// Eight ways for an answer to go wrong: a server error, an error message with status 200, cut-off
// JSON, an empty 404, a byte that is not valid UTF-8, deep nesting, members of the wrong type, and
// a 204 without a body.
CannedAnswer failure(int kind) {
    switch (kind % 8) {
        case 0:
            return json_answer(R"({"message": "Server trouble"})", 500);
        case 1:
            return json_answer(R"({"message": "Quota exceeded."})");
        case 2:
            return json_answer(R"({"results": [)");
        case 3:
            return json_answer("{}", 404);
        case 4:
            return json_answer("{\"title\": \"\xff\"}");
        case 5:
            // 200 opening brackets, then 200 closing ones: well-formed JSON nested 200 deep.
            return json_answer(std::string(200, '[') + std::string(200, ']'));
        case 6:
            // Every list member in the wrong shape.
            return json_answer(
                R"({"folders": {}, "fields": 3, "releases": "x", "wants": null, "results": {"id": 1},
                    "versions": [1, "a", null], "username": 5, "num_have": "many"})");
        default: {
            // Not built with json_answer, so apart from the status every member keeps its default.
            CannedAnswer empty;
            empty.status = 204;
            return empty;
        }
    }
}

// Each member reads its file when a Fixtures is built; World holds the only one, so each file is
// read once per process.
struct Fixtures {
    std::string search = fixture("search_answer.json");
    std::string folders = fixture("collection_folders.json");
    std::string fields = fixture("collection_fields.json");
    std::string items = fixture("collection_folder_items.json");
    std::string wants = fixture("wantlist.json");
    std::string release = fixture("details/release.json");
    std::string master = fixture("details/master.json");
    std::string artist = fixture("details/artist.json");
    std::string label = fixture("details/label.json");
    std::string user = fixture("details/user.json");
};

// regex_match must cover the whole path, so each pattern takes only its own shape: /users/me/wants
// does not match profile, and /releases/5/stats does not match entity.
CannedAnswer fixture_answer(const Fixtures& f, unsigned variant, const RecordedRequest& request) {
    // Static, so each pattern is compiled once and reused by every later run.
    static const std::regex folder_items(R"(/users/[^/]+/collection/folders/\d+/releases)");
    static const std::regex folders(R"(/users/[^/]+/collection/folders)");
    static const std::regex fields(R"(/users/[^/]+/collection/fields)");
    static const std::regex value(R"(/users/[^/]+/collection/value)");
    static const std::regex wants(R"(/users/[^/]+/wants)");
    static const std::regex profile(R"(/users/[^/]+)");
    static const std::regex entity(R"(/(releases|masters|artists|labels)/-?\d+)");
    static const std::regex related(R"(/(masters/-?\d+/versions|(artists|labels)/-?\d+/releases))");
    static const std::regex stats(R"(/releases/-?\d+/stats)");

    // Every change (any method but GET) succeeds with 204 and no body; check_changes later judges
    // those requests by their paths.
    if (request.method != "GET") {
        CannedAnswer done;
        done.status = 204;
        return done;
    }
    const std::string& path = request.path;
    if (path == "/oauth/identity") {
        return json_answer(
            R"({"id": 1, "username": "me", "resource_url": "https://api.discogs.com/users/me"})");
    }
    if (path == "/database/search") {
        // variant bits: 4 empties the search results, 16 the folder items, 2 the folders, 1
        // shortens the folders, 32 empties the fields, 8 the wantlist.
        return json_answer((variant & 4) != 0 ? std::string(R"({"results": []})") : f.search);
    }
    if (path == "/cratewise/latest.json") {
        return json_answer(
            R"({"version": "9.1.0", "download_url": "https://cratewise.example/get", "notes": "New."})");
    }
    if (std::regex_match(path, folder_items)) {
        return json_answer((variant & 16) != 0 ? std::string(R"({"releases": []})") : f.items);
    }
    if (std::regex_match(path, folders)) {
        // Bit 2 is tested before bit 1, so variant 3 gives no folders at all.
        if ((variant & 2) != 0) {
            return json_answer(R"({"folders": []})");
        }
        if ((variant & 1) != 0) {
            return json_answer(R"({"folders": [{"id": 0, "count": 1, "name": "All"},
                                               {"id": 9, "count": 0, "name": "Spare"}]})");
        }
        return json_answer(f.folders);
    }
    if (std::regex_match(path, fields)) {
        return json_answer((variant & 32) != 0 ? std::string(R"({"fields": []})") : f.fields);
    }
    if (std::regex_match(path, value)) {
        return json_answer(R"({"minimum": "$1.00", "median": "$2.00", "maximum": "$3.00"})");
    }
    if (std::regex_match(path, wants)) {
        return json_answer((variant & 8) != 0 ? std::string(R"({"wants": []})") : f.wants);
    }
    if (std::regex_match(path, stats)) {
        return json_answer(R"({"num_have": 12, "num_want": 3})");
    }
    if (std::regex_match(path, related)) {
        // Versions of a master and releases of an artist or label come back under different member
        // names.
        return json_answer(path.starts_with("/masters")
                               ? R"({"versions": [{"id": 5, "title": "First press", "format": "LP"}]})"
                               : R"({"releases": [{"id": 6, "type": "master", "title": "Early works"},
                                                  {"id": 7, "type": "release", "title": "Single"}]})");
    }
    if (std::regex_match(path, entity)) {
        if (path.starts_with("/releases")) {
            return json_answer(f.release);
        }
        if (path.starts_with("/masters")) {
            return json_answer(f.master);
        }
        return json_answer(path.starts_with("/artists") ? f.artist : f.label);
    }
    if (std::regex_match(path, profile)) {
        return json_answer(f.user);
    }
    return json_answer(R"({"message": "The requested resource was not found."})", 404);
}

// Shared by every run in the process: the script flags play sets, the fake service, and the
// fixtures it answers from.
struct World {
    ServiceScript script;
    FakeService service;
    Fixtures fixtures;

    World() {
        // Each run's settings folder lives in memory: a save flushes the file to disk, which on a busy
        // disk takes far longer than the run itself.
        if (std::filesystem::is_directory("/dev/shm")) {
            // The third argument 1 overwrites any TMPDIR already set.
            setenv("TMPDIR", "/dev/shm", 1);
        }
        // Clearing the proxy variables keeps a client that reads them from sending loopback
        // requests to a proxy.
        for (const char* name : {"all_proxy", "ALL_PROXY", "https_proxy", "HTTPS_PROXY", "http_proxy",
                                 "HTTP_PROXY", "no_proxy", "NO_PROXY"}) {
            unsetenv(name);
        }
        // While failures remain, each request uses one up and gets failure(kind); after that it
        // gets the fixture answer. With failures_left 2 and kind 3, the next two requests get an
        // empty 404 and the third its fixture.
        service.answer_all([this](const RecordedRequest& request) {
            if (script.failures_left.load() > 0) {
                script.failures_left.fetch_sub(1);
                trace("  " + request.method + " " + request.path + ": fails");
                return failure(script.failure_kind.load());
            }
            trace("  " + request.method + " " + request.path);
            return fixture_answer(fixtures, script.variant.load(), request);
        });
    }
};

// The test support reports a helper used wrongly (a control that does not exist, a selection past the end
// of a list, a click on a disabled button) as a test failure; here every such failure is a finding.
class AbortOnFailure : public testing::EmptyTestEventListener {
    // Any failed result is printed with its place and the process aborts, so the fuzzer records
    // the input as a crash.
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.failed()) {
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                         result.line_number(), result.summary());
            std::abort();
        }
    }
};

// Built on first call only. Append takes ownership of the listener, and the World is never
// deleted, so both last until the process ends.
World& world() {
    static World* instance = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new AbortOnFailure);
        return new World();
    }();
    return *instance;
}

// Reads the script byte by byte; past its end every read is 0.
class Script {
  public:
    // Keeps only the pointer; the fuzzer's buffer must outlive the Script, as it does within one
    // call.
    Script(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    // done is checked only before each event, so reads inside an event may run past the end and
    // get 0.
    unsigned byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string bytes(std::size_t count) {
        // Clamps count to what is left; the inner min keeps the subtraction from wrapping. With
        // size 10, at_ 8 and count 5, two bytes are taken.
        count = std::min(count, size_ - std::min(at_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return out;
    }

  private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Texts a user would type, so that the script reaches the service with sensible values.
constexpr std::string_view kTypedTexts[] = {
    "",
    "me",
    "  Night Owl ",
    "someone/else",
    "static",
    "https://www.discogs.com/release/1001-Static-Rooms",
    "https://www.discogs.com/master/2002",
    "https://www.discogs.com/artist/3003",
    "https://www.discogs.com/label/4004",
    "https://www.discogs.com/user/me",
    "https://example.com/release/1",
    "tok",
    "Control+F",
    "F5",
    "ctrl+shift+l",
    "Alt+F4+F5",
    "Good copy",
    "3",
};

// When bit 8 of the modifier byte is clear, a key is taken from these 32 codes as key % 32.
constexpr std::uint32_t kKeys[] = {
    0x09, 0x0D, 0x1B, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E, 0x30, 0x35,
    0x41, 0x46, 0x4C, 0x53, 0x65, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x79, 0x7A, 0x7B, 0x11, 0x10,
};

// Walks the main window table in its fixed order, so the same script byte picks the same control
// on every run.
template <class Pick>
std::vector<ControlId> controls_where(Pick pick) {
    std::vector<ControlId> found;
    for (const ControlSpec& spec : main_window_table()) {
        if (pick(spec)) {
            found.push_back(spec.id);
        }
    }
    return found;
}

// A control with no parent, or whose parent is not a page, gives nullopt, which never equals the
// current page.
std::optional<std::size_t> page_of(const ControlSpec& spec) {
    return spec.parent ? page_index(*spec.parent) : std::nullopt;
}

// A control of the page shown, of one of the kinds, chosen by the script; none when the page has none.
std::optional<ControlId> pick_on_page(RecordingToolkit& ui, Script& script,
                                      std::initializer_list<ControlKind> kinds) {
    const std::size_t page = ui.current_page();
    auto found = controls_where([&](const ControlSpec& spec) {
        if (page_of(spec) != page) {
            return false;
        }
        for (ControlKind kind : kinds) {
            if (spec.kind == kind) {
                // A read-only text box is left out of every pick, so typing and key presses land
                // only where a user could type.
                return !(kind == ControlKind::text_box && spec.read_only);
            }
        }
        return false;
    });
    // The byte is read even when nothing matches, so the following fields keep their offsets
    // whichever page is showing.
    const unsigned choice = script.byte();
    if (found.empty()) {
        return std::nullopt;
    }
    // With 7 buttons on the page and byte 200, the pick is 200 % 7 = 4.
    return found[choice % found.size()];
}

template <class T, class Line>
void check_mirror(RecordingToolkit& ui, ControlId list, const std::vector<T>& records, Line line) {
    // The list shows exactly one line per record, in record order, each equal to line(record).
    const auto& items = ui.items_of(list);
    FUZZ_CHECK(items.size() == records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        FUZZ_CHECK(items[i] == line(records[i]));
    }
    const auto selection = ui.selection_of(list);
    FUZZ_CHECK(!selection || *selection < records.size());
}

// The entries an own list shows, line for line.
std::vector<catalogue::CatalogueItem> shown_records(const OwnListState& list) {
    std::vector<catalogue::CatalogueItem> shown;
    for (std::size_t position : list.view.shown) {
        // shown holds positions into records; each must index into them.
        FUZZ_CHECK(position < list.view.records.size());
        shown.push_back(list.view.records[position]);
    }
    return shown;
}

void check_invariants(App& app, RecordingToolkit& ui) {
    // Together these hold that no handler re-entered the state: any refusal counted, or a borrow
    // still held after the event, fails the run.
    FUZZ_CHECK(app.state.refusals() == 0);
    FUZZ_CHECK(!app.state.borrowed());
    // Both flags must be cleared again once an event's handlers have returned.
    FUZZ_CHECK(!app.filling_folders && !app.filling_shortcut);
    FUZZ_CHECK(ui.current_page() < pages().size());

    auto state = app.state.read();
    FUZZ_CHECK(static_cast<bool>(state));
    // The lists read in the active language, also after it changed.
    const Localizer& words = state->localizer;
    // Lines are built with the current localizer, so after a language change the lists must have
    // been rebuilt.
    check_mirror(ui, C::results_list, state->search.results,
                 [&](const SearchResult& result) { return result_line(result, words); });
    check_mirror(ui, C::related_list, state->details.related,
                 [&](const SearchResult& item) { return result_line(item, words); });
    // Compared against the filtered entries shown, not all records, through the same conversion
    // the window uses.
    check_mirror(ui, C::collection_items_list, shown_records(state->collection.list),
                 [&](const catalogue::CatalogueItem& entry) {
                     return collection_item_line(catalogue::to_collection_item(entry), words);
                 });
    check_mirror(ui, C::wantlist_items_list, shown_records(state->wantlist.list),
                 [&](const catalogue::CatalogueItem& entry) {
                     return wantlist_item_line(catalogue::to_wantlist_item(entry), words);
                 });
    check_mirror(ui, C::folder_combo, state->collection.folders, folder_label);
    check_mirror(ui, C::move_to_folder_combo, state->collection.folders, folder_label);
    check_mirror(ui, C::collection_field_combo, state->collection.item_fields,
                 [](const CollectionField& field) { return field.name; });
    // Only counts are checked here, not the lines themselves.
    FUZZ_CHECK(ui.items_of(C::search_history_combo).size() ==
               state->settings_store.settings().search_history.size());
    FUZZ_CHECK(ui.items_of(C::shortcuts_list).size() == kShortcutActions.size());

    // Every list and drop-down: a selection, if any, is one of its items. The toolkit keeps only such
    // selections; an index the shell asked for past the end is caught where it asks (set_selection).
    for (const ControlSpec& spec : main_window_table()) {
        if (spec.kind == ControlKind::list || spec.kind == ControlKind::drop_down) {
            const auto selection = ui.selection_of(spec.id);
            FUZZ_CHECK(!selection || *selection < ui.items_of(spec.id).size());
        }
    }
}

// What a change may touch, as the window stood before an event: the signed-in user and the release the
// page shown has selected (or shows).
struct ChangeScope {
    // Empty when no one is signed in; check_changes then rejects any change.
    std::string user;
    std::optional<std::int64_t> release;
};

// Taken before the event, so a change is judged by what the user saw when acting.
ChangeScope change_scope(App& app) {
    ChangeScope scope;
    if (auto state = app.state.read()) {
        scope.user = state->signed_in_user;
    }
    scope.release = selected_release_id(app);
    return scope;
}

// Every change the service received during an event goes to the signed-in user's own collection or
// wantlist, and to the release that was selected.
void check_changes(const ChangeScope& scope, std::size_t first_request) {
    // Group 1 is the user, group 3 the release id; anything after the id is allowed.
    static const std::regex own_change(
        R"(/users/([^/]+)/(collection/folders/\d+/releases|wants)/(\d+)(/.*)?)");
    // auto holds the requests by value; only those from first_request on belong to this event.
    const auto requests = world().service.requests();
    for (std::size_t i = first_request; i < requests.size(); ++i) {
        const RecordedRequest& request = requests[i];
        if (request.method == "GET") {
            continue;
        }
        std::smatch parts;
        // With user me and release 1001, a DELETE of /users/me/wants/1001 passes, while
        // /users/someone/wants/1001 or /users/me/wants/5 fails.
        FUZZ_CHECK(std::regex_match(request.path, parts, own_change));
        FUZZ_CHECK(!scope.user.empty() && parts[1].str() == scope.user);
        FUZZ_CHECK(scope.release && parts[3].str() == std::to_string(*scope.release));
    }
}

// The settings a run starts from, chosen by the script's first byte.
void write_settings(FakePlatform& platform, unsigned choice) {
    std::string members;
    // Joins members with commas, so any subset of the choices below forms a valid object.
    auto add = [&members](const std::string& member) { members += (members.empty() ? "" : ", ") + member; };
    if ((choice & 1) != 0) {
        // The token is encrypted with the fake platform's protector and base64-encoded as a stored
        // token would be; the known name me is the one the fake identity answer gives.
        add("\"encrypted_token\": \"" + base64_encode(*platform.protector.protect("tok")) + "\"");
        add(R"("known_username": "me")");
    }
    if ((choice & 2) != 0) {
        add(R"("language_code": "pl")");
    }
    if ((choice & 4) != 0) {
        add(R"("keyboard_shortcuts": {"search": "Control+F", "refresh-collection": "F5",
                                      "remove-wantlist-item": "Delete", "open-link": "ctrl+shift+l"})");
    }
    if ((choice & 8) != 0) {
        add(R"("collection_browse_user": "me", "wantlist_browse_user": "me")");
    }
    if ((choice & 16) != 0) {
        // Times are twenty-digit texts, so comparing them as text also orders them.
        add(R"("search_history": [{"query": "static", "mode": "Release", "last_used_utc": "00000000001700000000"},
                                  {"query": "Owl", "mode": "All", "last_used_utc": "00000000001600000000"}])");
    }
    if ((choice & 32) != 0) {
        // Bit 32 overrides the others: the app starts from a file it cannot parse. Choice 0x05
        // instead gives a token plus shortcuts.
        platform.write_settings("{ not json");
        return;
    }
    platform.write_settings("{" + members + "}");
}

// Plays one event; false when the window has closed.
bool play(RecordingToolkit& ui, Script& script) {
    // byte % 12 picks the event; selecting and key presses each take two values, so they come
    // twice as often.
    switch (script.byte() % 12) {
        case 0:
            // A disabled button is skipped, since clicking one counts as a misused helper and
            // aborts the run.
            if (auto button = pick_on_page(ui, script, {ControlKind::button});
                button && ui.enabled_of(*button)) {
                trace("click " + name(*button));
                ui.click(*button);
            }
            break;
        case 1:
        case 2: {
            auto list = pick_on_page(ui, script, {ControlKind::list, ControlKind::drop_down});
            // The index is read before the list is checked, to keep the script aligned.
            const unsigned index = script.byte();
            if (!list) {
                break;
            }
            const std::size_t count = ui.items_of(*list).size();
            // An empty list or index 0xFF clears the selection; otherwise the index wraps, so 10
            // on 4 items selects 2.
            if (count == 0 || index == 0xFF) {
                trace("select nothing in " + name(*list));
                ui.user_select(*list, std::nullopt);
            } else {
                trace("select " + std::to_string(index % count) + " in " + name(*list));
                ui.user_select(*list, index % count);
            }
            break;
        }
        case 3:
            if (auto list = pick_on_page(ui, script, {ControlKind::list})) {
                trace("double click " + name(*list));
                ui.double_click(*list);
            }
            break;
        case 4:
            if (auto control = pick_on_page(ui, script, {ControlKind::list, ControlKind::drop_down})) {
                trace("context menu " + name(*control));
                ui.context_menu(*control);
            }
            break;
        case 5: {
            // An enabled item of the menu that is showing.
            const unsigned choice = script.byte();
            // The choice byte is read first, so the script stays aligned when no menu shows.
            if (!ui.menu_showing()) {
                break;
            }
            std::vector<ControlId> enabled;
            // The last menu shown is the one open on top.
            for (const auto& [item, on] : ui.shown_menus().back().enabled) {
                if (on) {
                    enabled.push_back(item);
                }
            }
            if (!enabled.empty()) {
                trace("choose " + name(enabled[choice % enabled.size()]));
                ui.choose(enabled[choice % enabled.size()]);
            }
            break;
        }
        case 6: {
            auto field = pick_on_page(ui, script, {ControlKind::input, ControlKind::text_box});
            const unsigned choice = script.byte();
            // Bytes below 0xC0 pick one of the 18 texts; from 0xC0 up, the next choice - 0xC0 raw
            // bytes (at most 63) are typed as they stand, valid UTF-8 or not. 0xC5 types the next
            // five bytes.
            std::string text = choice < 0xC0 ? std::string(kTypedTexts[choice % std::size(kTypedTexts)])
                                             : script.bytes(choice - 0xC0);
            if (field) {
                trace("type \"" + text + "\" into " + name(*field));
                ui.user_type(*field, text);
            }
            break;
        }
        case 7:
        case 8: {
            const unsigned modifiers = script.byte();
            const unsigned key = script.byte();
            // Bit 8 makes the key byte the raw virtual-key code; bits 1, 2 and 4 fill the three
            // held modifiers in declaration order.
            const std::uint32_t virtual_key = (modifiers & 8) != 0 ? key : kKeys[key % std::size(kKeys)];
            const KeyModifiers held{(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0};
            auto target = ui.focus();
            // A focus on another page is replaced by a pick; if the page offers nothing, the key
            // goes to the tabs.
            if (!target || page_of(control_spec(*target)) != ui.current_page()) {
                target = pick_on_page(ui, script,
                                      {ControlKind::input, ControlKind::text_box, ControlKind::list,
                                       ControlKind::drop_down, ControlKind::button});
            }
            trace("key " + std::to_string(virtual_key) + " modifiers " + std::to_string(modifiers & 7) +
                  " on " + name(target.value_or(C::tabs)));
            ui.press_key(target.value_or(C::tabs), virtual_key, held);
            break;
        }
        case 9: {
            // current_page must stay below pages().size(); check_invariants tests this after the
            // change.
            const std::size_t page = script.byte() % 5;
            trace("show page " + std::to_string(page));
            ui.set_current_page(page);
        } break;
        case 10: {
            const unsigned choice = script.byte();
            if ((choice & 1) != 0) {
                // Queues the answer for a message box still to come.
                trace((choice & 2) != 0 ? "next box: yes" : "next box: no");
                ui.message_box_answers.push_back((choice & 2) != 0 ? MessageBoxAnswer::yes
                                                                   : MessageBoxAnswer::no);
            } else {
                // 0x22 gives variant 17: fewer folders and no folder items.
                trace("service lists variant " + std::to_string(choice >> 1));
                world().script.variant.store(choice >> 1);
            }
            break;
        }
        default: {
            const unsigned choice = script.byte();
            // 0xFF closes the window; the loop runs the checks for this event once more and then
            // stops.
            if (choice == 0xFF) {
                trace("close window");
                ui.raise(EventKind::window_close, C::main_window);
                return false;
            }
            world().script.failure_kind.store(static_cast<int>(choice >> 2));
            trace("next " + std::to_string(choice & 3) + " requests fail, kind " +
                  std::to_string((choice >> 2) % 8));
            // 0x0E makes the next 2 requests fail with kind 3.
            world().script.failures_left.store(static_cast<int>(choice & 3));
            break;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    World& shared = world();
    // Each run starts with no recorded requests, no pending failures and full lists. failure_kind
    // stays as left, which has no effect while failures_left is 0.
    shared.service.clear_requests();
    shared.script.failures_left.store(0);
    shared.script.variant.store(0);

    Script script(data, size);
    FakePlatform platform;
    // The first byte chooses the settings file.
    write_settings(platform, script.byte());
    RecordingToolkit ui;
    const Endpoints endpoints{shared.service.base_url(), "https://www.discogs.com",
                              shared.service.base_url() + "cratewise/latest.json"};
    // Starting must succeed whatever the settings hold, the unparsable file included.
    auto started = start_app(platform, ui, endpoints);
    FUZZ_CHECK(started.ok());
    std::unique_ptr<App> app = std::move(*started);
    // Lets work queued during startup settle before the first check.
    ui.run_message_loop();
    check_invariants(*app, ui);

    // Long scripts add little but time.
    for (int events = 0; events < 64 && !script.done(); ++events) {
        // Taken before each event, so check_changes sees only that event's requests against the
        // scope the user acted in.
        const ChangeScope scope = change_scope(*app);
        const std::size_t first_request = shared.service.request_count();
        const bool open = play(ui, script);
        check_invariants(*app, ui);
        check_changes(scope, first_request);
        if (!open) {
            break;
        }
    }
    // ui is declared before app and so is destroyed after it; unbinding first leaves it holding no
    // handlers bound to the App.
    unbind_handlers(*app);
    return 0;
}
