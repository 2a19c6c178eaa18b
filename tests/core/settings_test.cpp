/*
 * Tests SettingsStore, which loads and saves a JSON settings file in a folder under a given root,
 * and the pieces it relies on: the tolerant record JSON reader, base64, move_without_replacing,
 * FileLock and token protection. Loading does not fail. A missing file gives record defaults. A
 * file that cannot be read as a whole gives defaults and is moved aside by the first save. A
 * member that cannot be read takes its default, and its text stays in the file. A save takes the
 * lock, combines the named members with the file as it is on disk and replaces the file whole. Two
 * stores on one file therefore act like two running instances that keep each other's changes.
 */
#include <gtest/gtest.h>

#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/json/record_json.hpp"
#include "core/scratch_folder.hpp"
#include "core/settings/base64.hpp"
#include "core/settings/settings.hpp"
#include "fake_token_protector.hpp"
#include "os/file_lock.hpp"
#include "os/file_replace.hpp"

namespace cw {
namespace {

using testing::FakeTokenProtector;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// Passed to every load. It fills update_manifest_url only when a file exists but lacks that
// member, not when there is no file at all.
constexpr const char* kDefaultManifest = "https://cratewise.example/cratewise/latest.json";
// 2024-03-01 12:00:00 UTC: the start of the runs below, which names a kept file.
const std::chrono::system_clock::time_point kStart{std::chrono::seconds(1709294400)};
// The name a kept unreadable file takes at the start time given to load. When it is taken, "-2",
// "-3" and so on go before ".json".
constexpr const char* kKeptName = "settings.unreadable-20240301-120000.json";

// Names every member, for saves that must write the whole record.
const SettingsMembers kAll = SettingsMembers::all();

class SettingsFile : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return scratch_ / "CratewiseClient" / "settings.json"; }
    std::filesystem::path beside(std::string_view name) const { return file().parent_path() / name; }
    // Every load passes the same root, protector, manifest and start time, so kept-file names can
    // be predicted.
    SettingsStore load() {
        return SettingsStore::load(scratch_.path(), protector_, kDefaultManifest, kStart);
    }
    SettingsStore load_text(std::string_view text) {
        write_file(file(), text);
        return load();
    }
    // What a search does to the store: one history entry, saved alone.
    static Result<void> search(SettingsStore& store, std::string_view query) {
        // The stamp is fixed, so what is saved does not depend on the clock.
        record_search(store.settings().search_history, query, SearchMode::Release, "00000000001709294400");
        // Naming only search_history leaves every other member on disk as it was found.
        return store.save({SettingsMember::search_history});
    }
    // Files in the settings folder other than settings.json and the lock file (a leftover temporary file
    // would show here).
    std::vector<std::string> strays() const {
        std::vector<std::string> names;
        // Iterates the settings folder itself, so this must only run after a save has created it.
        for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
            if (entry.path().filename() != "settings.json" && entry.path().filename() != "settings.lock") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    ScratchFolder scratch_;
    FakeTokenProtector protector_;
};

// Every member is off its default, with non-ASCII text, quotes that need escaping, shortcuts given
// out of key order and a non-default sort order. A round trip therefore checks each field.
AppSettings sample_settings() {
    AppSettings s;
    s.language_code = "pl";
    s.update_manifest_url = "https://example.com/latest.json";
    s.encrypted_token = "AWFubjpjYmE=";
    s.known_username = "Zoë";
    s.collection_browse_user = "ann";
    s.wantlist_browse_user = "bob \"the\" builder";
    s.keyboard_shortcuts = {{"save-settings", "F2"}, {"copy-link", "F3"}};
    s.search_history = {{"Blue Train", SearchMode::Release, "00000000001700000002"},
                        {"Ärzte", SearchMode::Artist, "00000000001700000001"}};
    s.search_history_sort_order = SearchHistorySortOrder::QueryDescending;
    s.collection_sort_key = "Year";
    s.collection_sort_direction = "Descending";
    s.keep_copy_fresh = false;
    s.ask_before_removing = false;
    return s;
}

// With no file there is nothing to keep, the manifest stays empty and no folder is created before
// the first save.
TEST_F(SettingsFile, NoFileGivesRecordDefaults) {
    auto store = load();
    EXPECT_EQ(store.settings(), AppSettings{});
    EXPECT_EQ(store.settings().update_manifest_url, "");
    EXPECT_EQ(store.settings().search_history_sort_order, SearchHistorySortOrder::NewestFirst);
    EXPECT_EQ(store.settings_file(), file());
    EXPECT_EQ(store.unreadable_file_kept_as(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file().parent_path()));  // created by the first save only
}

TEST_F(SettingsFile, EmptyObjectGivesFieldDefaults) {
    // An empty object is a readable file, so each missing member takes its field default, and the
    // manifest member takes the address passed to load.
    auto store = load_text("{}");
    AppSettings expected;
    expected.update_manifest_url = kDefaultManifest;
    EXPECT_EQ(store.settings(), expected);
}

TEST_F(SettingsFile, SaveWritesTheExactDocument) {
    auto store = load();
    store.settings() = sample_settings();
    ASSERT_TRUE(store.save(kAll).ok());
    // Members are written in a fixed order with two-space indents. Shortcuts are sorted by key and
    // history keeps its stored order. Non-ASCII text is written as UTF-8, not escaped, and the
    // file has no final newline.
    EXPECT_EQ(read_file(file()),
              "{\n"
              "  \"language_code\": \"pl\",\n"
              "  \"update_manifest_url\": \"https://example.com/latest.json\",\n"
              "  \"encrypted_token\": \"AWFubjpjYmE=\",\n"
              "  \"known_username\": \"Zoë\",\n"
              "  \"collection_browse_user\": \"ann\",\n"
              "  \"wantlist_browse_user\": \"bob \\\"the\\\" builder\",\n"
              "  \"keyboard_shortcuts\": {\n"
              "    \"copy-link\": \"F3\",\n"
              "    \"save-settings\": \"F2\"\n"
              "  },\n"
              "  \"search_history\": [\n"
              "    {\n"
              "      \"query\": \"Blue Train\",\n"
              "      \"mode\": \"Release\",\n"
              "      \"last_used_utc\": \"00000000001700000002\"\n"
              "    },\n"
              "    {\n"
              "      \"query\": \"Ärzte\",\n"
              "      \"mode\": \"Artist\",\n"
              "      \"last_used_utc\": \"00000000001700000001\"\n"
              "    }\n"
              "  ],\n"
              "  \"search_history_sort_order\": \"QueryDescending\",\n"
              "  \"collection_sort_key\": \"Year\",\n"
              "  \"collection_sort_direction\": \"Descending\",\n"
              "  \"wantlist_sort_key\": \"\",\n"
              "  \"wantlist_sort_direction\": \"\",\n"
              "  \"keep_copy_fresh\": false,\n"
              "  \"ask_before_removing\": false\n"
              "}");
    // The document reads back equal to what was saved, and the temporary file used by the save is
    // gone.
    EXPECT_EQ(load().settings(), sample_settings());
    EXPECT_TRUE(strays().empty());
}

TEST_F(SettingsFile, FirstSaveWritesEmptyValuesExplicitly) {
    auto store = load();
    // When no file exists, a save that names one member still writes every member, with empty
    // values written out.
    ASSERT_TRUE(store.save({SettingsMember::known_username}).ok());
    EXPECT_EQ(
        read_file(file()),
        "{\n  \"language_code\": \"\",\n  \"update_manifest_url\": \"\",\n  \"encrypted_token\": \"\",\n"
        "  \"known_username\": \"\",\n  \"collection_browse_user\": \"\",\n  \"wantlist_browse_user\": "
        "\"\",\n"
        "  \"keyboard_shortcuts\": {},\n  \"search_history\": [],\n"
        "  \"search_history_sort_order\": \"NewestFirst\",\n"
        "  \"collection_sort_key\": \"\",\n  \"collection_sort_direction\": \"\",\n"
        "  \"wantlist_sort_key\": \"\",\n  \"wantlist_sort_direction\": \"\",\n"
        "  \"keep_copy_fresh\": true,\n  \"ask_before_removing\": true\n}");
    // ...so the built-in manifest address does not come back on the next start.
    EXPECT_EQ(load().settings().update_manifest_url, "");
}

// A file that cannot be read as a whole gives the record defaults; the first save keeps it aside, whole,
// before it writes. Nothing of what it held is lost.
TEST_F(SettingsFile, UnreadableFileIsKeptAsideByTheFirstSave) {
    // Used at the end to show that a well-formed document of the same shape does load.
    const std::string good_history = R"([{"query": "q", "mode": "Release", "last_used_utc": "1"}])";
    // Each text fails as a whole. The cases include a trailing comma, binary bytes, an empty file,
    // a byte-order mark, repeated member names at the top and in nested objects, text after the
    // object, a NUL, a bad UTF-8 byte, a comment and non-object top-level values. The explicit
    // lengths keep the NUL and the bytes after it.
    const std::vector<std::string> files{
        R"({"keyboard_shortcuts": {"search": "F5",}})",
        std::string("\x7F"
                    "ELF\x02\x01\x00\x00\xFF\xFE garbage",
                    17),
        "",
        "\xEF\xBB\xBF{\"known_username\": \"ann\"}",
        "{\"known_username\": \"ann\", \"known_username\": \"bob\"}",
        "{\"known_username\": \"ann\"} x",
        "{\"known_username\": \"ann\"}{}",
        std::string("{\"known_username\": \"ann\"}\0 x", 28),
        "{\"known_username\": \"a\xFFn\"}",
        "{\"known_username\": \"ann\" // note\n}",
        "[]",
        "\"ann\"",
        "{\"known_username\": \"ann\", \"search_history\": [{\"mode\": \"All\", \"mode\": \"All\", "
        "\"last_used_utc\": \"1\"}]}",
        "{\"known_username\": \"ann\", \"keyboard_shortcuts\": {\"search\": \"F5\", \"search\": \"F6\"}}",
    };
    for (const std::string& text : files) {
        // A new scratch root for each case, so kept names from earlier cases cannot push the name
        // to "-2".
        ScratchFolder scratch;
        const auto folder = scratch / "CratewiseClient";
        write_file(folder / "settings.json", text);
        auto store = SettingsStore::load(scratch.path(), protector_, kDefaultManifest, kStart);
        EXPECT_EQ(store.settings(), AppSettings{}) << text;
        EXPECT_EQ(store.unreadable_file_kept_as(), folder / kKeptName) << text;
        // Loading only decides the kept name; the move is done by the first save.
        EXPECT_EQ(read_file(folder / "settings.json"), text) << "loading moves nothing";

        // After the save the old text survives unchanged under the kept name. The new file holds
        // only defaults and the search, so the next load has nothing to keep.
        ASSERT_TRUE(search(store, "Blue Train").ok()) << text;
        EXPECT_EQ(read_file(folder / kKeptName), text);
        auto next = SettingsStore::load(scratch.path(), protector_, kDefaultManifest, kStart);
        EXPECT_EQ(next.unreadable_file_kept_as(), std::nullopt);
        AppSettings expected;
        expected.search_history = store.settings().search_history;
        EXPECT_EQ(next.settings(), expected) << text;
    }
    // Sanity: the same shapes done right do load.
    EXPECT_EQ(load_text("{\"known_username\": \"ann\", \"search_history\": " + good_history + "}")
                  .settings()
                  .known_username,
              "ann");
}

TEST_F(SettingsFile, FolderInPlaceOfTheFileIsKeptAsideWhole) {
    // A folder with a file inside sits where settings.json should be. It is moved aside whole,
    // contents included.
    write_file(file() / "keep", "x");
    auto store = load();
    EXPECT_EQ(store.settings(), AppSettings{});
    EXPECT_EQ(store.unreadable_file_kept_as(), beside(kKeptName));
    ASSERT_TRUE(search(store, "q").ok());
    EXPECT_EQ(read_file(beside(kKeptName) / "keep"), "x");
    EXPECT_EQ(load().settings().search_history.size(), 1u);
}

// A member this version cannot read takes its default; the rest of the file is read, and a save that does
// not change that member leaves it in the file as it was.
TEST_F(SettingsFile, MemberThatCannotBeReadTakesItsDefaultAndIsKept) {
    // Each case puts one or more members beside a known username, states the change to the
    // expected record and gives a fragment the saved file must still contain.
    struct Case {
        std::string members;                         // beside "known_username": "ann"
        std::function<void(AppSettings&)> expected;  // on top of ann with the field defaults
        std::string kept_in_file;                    // as the file shows it after a search
    };
    // The cases cover an unknown enum name, null, wrong value types, an array where text belongs,
    // a shortcut map with one bad entry, a shortcuts array and an unknown member. Only the start
    // of an array value is checked, since the save may reformat the rest. In the shortcut case the
    // good entry is read and the bad one stays in the file.
    const std::vector<Case> cases{
        {R"("search_history_sort_order": "ByRating")", [](AppSettings&) {},
         R"("search_history_sort_order": "ByRating")"},
        {R"("search_history_sort_order": null)", [](AppSettings&) {}, R"("search_history_sort_order": null)"},
        {R"("language_code": 5)", [](AppSettings&) {}, R"("language_code": 5)"},
        {R"("keep_copy_fresh": "no")", [](AppSettings&) {}, R"("keep_copy_fresh": "no")"},
        {R"("ask_before_removing": 0)", [](AppSettings&) {}, R"("ask_before_removing": 0)"},
        {R"("encrypted_token": null, "language_code": "pl")", [](AppSettings& s) { s.language_code = "pl"; },
         R"("encrypted_token": null)"},
        {R"("update_manifest_url": ["x"])", [](AppSettings&) {}, R"("update_manifest_url": [)"},
        {R"("keyboard_shortcuts": {"search": 5, "copy-link": "F3"})",
         [](AppSettings& s) {
             s.keyboard_shortcuts = {{"copy-link", "F3"}};
         },
         R"("search": 5)"},
        {R"("keyboard_shortcuts": ["F5"])", [](AppSettings&) {}, R"("keyboard_shortcuts": [)"},
        {R"("theme": {"dark": true}, "language_code": "de")", [](AppSettings& s) { s.language_code = "de"; },
         R"("language_code": "de")"},
    };
    for (const Case& c : cases) {
        const std::string text = R"({"known_username": "ann", )" + c.members + "}";
        auto store = load_text(text);
        AppSettings expected;
        expected.known_username = "ann";
        expected.update_manifest_url = kDefaultManifest;
        c.expected(expected);
        EXPECT_EQ(store.settings(), expected) << text;
        EXPECT_EQ(store.unreadable_file_kept_as(), std::nullopt) << text;

        // The search saves only the history, so the member that could not be read is written back
        // exactly as found.
        ASSERT_TRUE(search(store, "q").ok()) << text;
        const std::string saved = read_file(file());
        EXPECT_NE(saved.find(c.kept_in_file), std::string::npos) << text << "\n" << saved;
        expected.search_history = store.settings().search_history;
        // The kept member still reads as its default after the save, so each reload matches.
        EXPECT_EQ(load().settings(), expected) << text;
        EXPECT_TRUE(strays().empty());
    }
    // The history keeps the entries it can read; a save of the history writes what this version holds.
    auto store = load_text(R"({"known_username": "ann", "search_history": [
        {"query": "a", "mode": "Podcast", "last_used_utc": "3"},
        {"query": "b", "mode": "Release", "last_used_utc": "2"},
        {"query": "c", "mode": "Master"}]})");
    EXPECT_EQ(store.settings().search_history,
              (std::vector<SearchHistoryEntry>{{"b", SearchMode::Release, "2"}}));
    // A save that leaves the history out keeps the history text on disk as found, unreadable
    // entries included.
    ASSERT_TRUE(store.save({SettingsMember::language_code}).ok());
    EXPECT_NE(read_file(file()).find("Podcast"), std::string::npos) << "not changed, so kept as found";
    // A history save writes the entries this store holds, so the unreadable ones go and the reload
    // finds two entries.
    ASSERT_TRUE(search(store, "d").ok());
    EXPECT_EQ(read_file(file()).find("Podcast"), std::string::npos);
    EXPECT_EQ(load().settings().search_history.size(), 2u);
}

// The kept file never replaces another: a name that is taken at the start, or by the time of the save,
// gets a number.
TEST_F(SettingsFile, KeptFileNeverReplacesAnother) {
    // A file already has the first kept name, so load picks "-2".
    write_file(beside(kKeptName), "older");
    auto store = load_text("{,}");
    const auto second = beside("settings.unreadable-20240301-120000-2.json");
    EXPECT_EQ(store.unreadable_file_kept_as(), second);
    // The name is checked again at save time. Once "-2" is taken the save uses "-3", and
    // unreadable_file_kept_as reports the new name.
    write_file(second, "in between");
    ASSERT_TRUE(search(store, "q").ok());
    const auto third = beside("settings.unreadable-20240301-120000-3.json");
    EXPECT_EQ(store.unreadable_file_kept_as(), third);
    EXPECT_EQ(read_file(beside(kKeptName)), "older");
    EXPECT_EQ(read_file(second), "in between");
    EXPECT_EQ(read_file(third), "{,}");
}

// Two stores on one file stand for two running instances of the program.
TEST_F(SettingsFile, EachSaveWritesOnlyWhatItsActionChanged) {
    // This store loads first; the store loaded next does not see its later in-memory edits.
    auto b = load_text(R"({"language_code": "de", "keyboard_shortcuts": {"search": "F5"}})");
    auto a = load();
    // set_token changes memory only. The save that follows names the token and the username.
    ASSERT_TRUE(a.set_token("a-token").ok());
    a.settings().known_username = "ann";
    ASSERT_TRUE(a.save({SettingsMember::encrypted_token, SettingsMember::known_username}).ok());

    // B edits a shortcut on the Settings page without saving it, then searches.
    b.settings().keyboard_shortcuts["search"] = "F9";
    // This history save keeps the token and username written after it loaded, and leaves the
    // shortcut edit it never named out of the file.
    ASSERT_TRUE(search(b, "Blue Train").ok());
    auto file_now = load();
    EXPECT_EQ(file_now.token(), "a-token");
    EXPECT_EQ(file_now.settings().known_username, "ann");
    EXPECT_EQ(file_now.settings().search_history, b.settings().search_history);
    EXPECT_EQ(file_now.settings().keyboard_shortcuts.at("search"), "F5") << "the unsaved edit stays out";
    EXPECT_EQ(file_now.settings().language_code, "de");

    // Saving the Settings page writes the edit, still without touching the token.
    ASSERT_TRUE(b.save({SettingsMember::keyboard_shortcuts, SettingsMember::language_code}).ok());
    file_now = load();
    EXPECT_EQ(file_now.settings().keyboard_shortcuts.at("search"), "F9");
    EXPECT_EQ(file_now.token(), "a-token");
    EXPECT_EQ(file_now.settings().search_history.size(), 1u);
}

// Two instances of the program share the file: each save keeps the other's searches and shortcut changes.
TEST_F(SettingsFile, TwoInstancesKeepEachOthersSearchesAndShortcuts) {
    // Two stores loaded with no file, both saving into one file.
    auto a = load();
    auto b = load();
    int clock = 0;
    // Each call gets a higher stamp, so newest-first order does not depend on the clock. "%020d"
    // fills twenty characters and the NUL, hence the buffer of 21.
    auto searched = [&](SettingsStore& store, std::string_view query) {
        char stamp[21];
        std::snprintf(stamp, sizeof stamp, "%020d", 1'700'000'000 + ++clock);
        record_search(store.settings().search_history, query, SearchMode::Release, stamp);
        return store.save({SettingsMember::search_history});
    };
    // Reads the file fresh each time, so the result shows what is on disk, not either store's
    // memory.
    auto queries = [&] {
        std::vector<std::string> found;
        const SettingsStore file = load();
        for (const SearchHistoryEntry& entry : file.settings().search_history) {
            found.push_back(entry.query);
        }
        return found;
    };
    using Queries = std::vector<std::string>;
    ASSERT_TRUE(searched(a, "Blue Train").ok());
    ASSERT_TRUE(searched(b, "Kind of Blue").ok());
    ASSERT_TRUE(searched(a, "Giant Steps").ok());
    EXPECT_EQ(queries(), (Queries{"Giant Steps", "Kind of Blue", "Blue Train"}));
    // The same search in the other instance: one entry, at its newest use.
    ASSERT_TRUE(searched(b, "blue train").ok());
    // This store's entry matches the other's "Blue Train" apart from case, so the file keeps one
    // entry, with the newer spelling at the front.
    EXPECT_EQ(queries(), (Queries{"blue train", "Giant Steps", "Kind of Blue"}));
    ASSERT_TRUE(searched(a, "Moanin'").ok());
    // The merged entry shows the first store's spelling, yet it still sits ahead of Giant Steps,
    // at the newer use the other store recorded.
    EXPECT_EQ(queries(), (Queries{"Moanin'", "Blue Train", "Giant Steps", "Kind of Blue"}));
    // Clearing removes the searches this instance held, not the other's.
    b.settings().search_history.clear();
    ASSERT_TRUE(b.save({SettingsMember::search_history}).ok());
    // The Blue Train entry goes too, although the other store also held it, because the match
    // ignores case.
    EXPECT_EQ(queries(), (Queries{"Moanin'", "Giant Steps"}));

    // The shortcut saves below show that each save applies only the keys its store added, changed
    // or removed. The second store's save keeps "search" although its memory never had it. The
    // later erase removes "search" from the file.
    a.settings().keyboard_shortcuts["search"] = "F9";
    ASSERT_TRUE(a.save({SettingsMember::keyboard_shortcuts}).ok());
    b.settings().keyboard_shortcuts["copy-link"] = "F3";
    ASSERT_TRUE(b.save({SettingsMember::keyboard_shortcuts}).ok());
    a.settings().keyboard_shortcuts.erase("search");
    ASSERT_TRUE(a.save({SettingsMember::keyboard_shortcuts}).ok());
    EXPECT_EQ(load().settings().keyboard_shortcuts,
              (std::map<std::string, std::string>{{"copy-link", "F3"}}));
}

TEST_F(SettingsFile, SaveWaitsForAnotherInstanceToFinish) {
    auto store = load();
    store.settings().known_username = "ann";
    std::filesystem::create_directories(file().parent_path());
    // The lock file sits beside the settings file, which is why the folder must exist first.
    auto held = FileLock::acquire(beside("settings.lock"));
    ASSERT_TRUE(held.ok());

    // Another holder cannot take the lock; a save waits for it.
    auto refused = FileLock::acquire(beside("settings.lock"), std::chrono::milliseconds(20));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "the settings are locked by another instance");
    Result<void> saved = Error("not run");
    // The save runs on another thread because it blocks until the lock is free.
    std::thread other([&] { saved = store.save({SettingsMember::known_username}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The 200 ms pause only gives the blocked save time to write if it wrongly could.
    EXPECT_FALSE(std::filesystem::exists(file())) << "written while the lock was held";
    { FileLock released = std::move(*held); }
    other.join();
    ASSERT_TRUE(saved.ok()) << saved.error().message();
    EXPECT_EQ(load().settings().known_username, "ann");
}

TEST(MoveWithoutReplacing, NeverTakesAName) {
    // The three sets of ways are: all allowed, no hard link, and neither hard link nor exclusive
    // rename. The checks therefore reach each fallback.
    for (const NoReplaceWays ways : {NoReplaceWays{}, NoReplaceWays{.hard_link = false},
                                     NoReplaceWays{.hard_link = false, .exclusive_rename = false}}) {
        // Bools print as "1" or "0", so failure messages show which set of ways ran.
        const std::string how = std::to_string(ways.hard_link) + std::to_string(ways.exclusive_rename);
        ScratchFolder scratch;
        write_file(scratch / "file", "mine");
        write_file(scratch / "folder/inside", "x");
        write_file(scratch / "taken", "theirs");
        for (const char* from : {"file", "folder"}) {
            // A taken destination is not an error. The result is ok and holds false, and both
            // source and destination stay untouched, for files and folders alike.
            auto refused = move_without_replacing(scratch / from, scratch / "taken", ways);
            ASSERT_TRUE(refused.ok()) << how << " " << refused.error().message();
            EXPECT_FALSE(*refused) << how << " " << from;
            EXPECT_EQ(read_file(scratch / "taken"), "theirs") << how << " " << from;
            EXPECT_TRUE(std::filesystem::exists(scratch / from)) << how << " " << from;
        }
        auto moved = move_without_replacing(scratch / "file", scratch / "kept", ways);
        ASSERT_TRUE(moved.ok() && *moved) << how;
        EXPECT_EQ(read_file(scratch / "kept"), "mine") << how;
        EXPECT_FALSE(std::filesystem::exists(scratch / "file")) << how;
        moved = move_without_replacing(scratch / "folder", scratch / "kept-folder", ways);
        ASSERT_TRUE(moved.ok() && *moved) << how;
        EXPECT_EQ(read_file(scratch / "kept-folder/inside"), "x") << how;
    }
}

TEST_F(SettingsFile, TolerantReading) {
    // Unknown members may hold repeated keys. A mode or sort order may be an object holding the
    // name as its one key. A history entry without a query gets an empty one. White space after
    // the object is allowed.
    auto store = load_text(R"({
        "theme": 3,
        "plugins": {"a": 1, "a": [null, {"deep": true}]},
        "known_username": "ann",
        "search_history": [
            {"mode": {"Release": null}, "last_used_utc": "00000000001700000000", "pinned": {"x": 1, "x": 2}},
            {"query": "Kind of Blue", "mode": "Master", "last_used_utc": "00000000001600000000"}
        ],
        "search_history_sort_order": {"OldestFirst": null}
    }   )"
                           "\n\t\r ");
    const AppSettings& s = store.settings();
    EXPECT_EQ(s.known_username, "ann");
    EXPECT_EQ(s.update_manifest_url, kDefaultManifest);
    ASSERT_EQ(s.search_history.size(), 2u);
    EXPECT_EQ(s.search_history[0], (SearchHistoryEntry{"", SearchMode::Release, "00000000001700000000"}));
    EXPECT_EQ(s.search_history[1].query, "Kind of Blue");
    EXPECT_EQ(s.search_history_sort_order, SearchHistorySortOrder::OldestFirst);

    // A full save drops the unknown members and writes the mode and sort order as plain strings.
    ASSERT_TRUE(store.save(kAll).ok());
    std::string saved = read_file(file());
    EXPECT_EQ(saved.find("theme"), std::string::npos);
    EXPECT_EQ(saved.find("pinned"), std::string::npos);
    EXPECT_NE(saved.find("\"search_history_sort_order\": \"OldestFirst\",\n"), std::string::npos);
    EXPECT_NE(saved.find("\"mode\": \"Release\""), std::string::npos);
}

TEST_F(SettingsFile, SaveCreatesMissingFolders) {
    // The three-argument load needs no start time. Missing folders down to the settings folder are
    // created by the save.
    auto store = SettingsStore::load(scratch_ / "a/b", protector_, kDefaultManifest);
    store.settings().known_username = "ann";
    ASSERT_TRUE(store.save({SettingsMember::known_username}).ok());
    EXPECT_EQ(SettingsStore::load(scratch_ / "a/b", protector_, kDefaultManifest).settings().known_username,
              "ann");
}

#ifndef _WIN32
// The settings name the user and what they searched for: their folder is theirs alone, made or found.
TEST_F(SettingsFile, TheFolderIsTheUsersAloneMadeOrFound) {
    using std::filesystem::perms;
    // This folder already exists and others can read it. Both the new and the existing folder must
    // end up owner-only after a save.
    const auto found = scratch_ / "found" / kSettingsFolderName;
    std::filesystem::create_directories(found);
    std::filesystem::permissions(found, perms::owner_all | perms::group_read | perms::group_exec |
                                            perms::others_read | perms::others_exec);
    for (const char* folder : {"made", "found"}) {
        auto store = SettingsStore::load(scratch_ / folder, protector_, kDefaultManifest);
        ASSERT_TRUE(store.save({SettingsMember::known_username}).ok()) << folder;
        EXPECT_EQ(std::filesystem::status(scratch_ / folder / kSettingsFolderName).permissions() & perms::all,
                  perms::owner_all)
            << folder;
    }
}
#endif

TEST_F(SettingsFile, SaveRefusesTextThatIsNotUtf8) {
    auto store = load();
    // Text that is not valid UTF-8 makes the save fail with a serialize error, and the record in
    // memory is left as it was.
    store.settings().known_username = "a\xFF";
    auto saved = store.save({SettingsMember::known_username});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message(), "failed to serialize settings");
    EXPECT_EQ(store.settings().known_username, "a\xFF");
}

// Tests run as root, where permissions stop nothing: a folder that cannot be created is one whose parent
// is a regular file.
TEST_F(SettingsFile, FolderThatCannotBeCreated) {
    // The root is a regular file, so the settings folder cannot be created, and the error names
    // the full folder path.
    write_file(scratch_ / "plain", "not a folder");
    auto store = SettingsStore::load(scratch_ / "plain", protector_, kDefaultManifest);
    auto saved = store.save(kAll);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message(),
              "failed to create " + (scratch_ / "plain" / "CratewiseClient").string());
}

#ifndef _WIN32
// Makes files larger than `bytes` unwritable for this process, as a full disk would.
class FileSizeLimit {
  public:
    // Sets only the soft RLIMIT_FSIZE and ignores SIGXFSZ, so a write past the limit fails with an
    // error instead of ending the process. The destructor puts back both the limit and the old
    // handler.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_handler_);
    }

  private:
    rlimit saved_{};
    sighandler_t previous_handler_;
};

TEST_F(SettingsFile, FullDiskLeavesThePreviousFileWhole) {
    auto store = load();
    store.settings() = sample_settings();
    ASSERT_TRUE(store.save(kAll).ok());
    const std::string before = read_file(file());

    store.settings().known_username = std::string(4096, 'x');
    Result<void> saved;
    {
        // The limit is a little above the old file's size, and the new document with 4096 extra
        // characters exceeds it.
        FileSizeLimit limit(before.size() + 100);
        saved = store.save(kAll);
    }
    ASSERT_FALSE(saved.ok());
    // The error names the settings file. The old file, the disk and the record in memory all stay
    // as they were, and no temporary file is left.
    EXPECT_EQ(saved.error().message(), "failed to write " + file().string());
    EXPECT_EQ(read_file(file()), before);
    EXPECT_TRUE(strays().empty());
    EXPECT_EQ(store.settings().known_username, std::string(4096, 'x')) << "memory is left as it was";
    auto reloaded = load();
    EXPECT_EQ(reloaded.settings(), sample_settings());
    EXPECT_EQ(reloaded.settings().encrypted_token, "AWFubjpjYmE=");
}

TEST_F(SettingsFile, CrashDuringSaveLeavesThePreviousFileWhole) {
    auto store = load();
    store.settings() = sample_settings();
    ASSERT_TRUE(store.save(kAll).ok());
    const std::string before = read_file(file());

    // The child dies of SIGXFSZ in the middle of writing the new content.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        store.settings().known_username = std::string(100000, 'x');
        (void)store.save(kAll);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died of SIGXFSZ, and the settings file must be unchanged.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(read_file(file()), before);
    EXPECT_EQ(load().settings(), sample_settings());
}

TEST_F(SettingsFile, SymbolicLinkStaysALink) {
    write_file(scratch_ / "dotfiles/settings.json", "{}");
    std::filesystem::create_directories(file().parent_path());
    // settings.json is a link to a file in another folder. The save writes through it and leaves
    // the link in place.
    std::filesystem::create_symlink(scratch_ / "dotfiles/settings.json", file());
    auto store = load();
    store.settings().known_username = "ann";
    ASSERT_TRUE(store.save({SettingsMember::known_username}).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(load().settings().known_username, "ann");
}

#endif

// A hostile or broken document may nest without end; what is kept is bounded, what is skipped costs nothing.
TEST(RecordJson, NestingLimitAppliesToKeptMembers) {
    // Builds an object whose member nests objects to the given depth. For example, ("kept", 2)
    // gives {"kept": {"a": 0}}, which is two levels.
    auto nested = [](std::string_view member, int levels) {  // the outer object is the first level
        std::string text = "{\"" + std::string(member) + "\": ";
        for (int i = 1; i < levels; ++i) {
            text += "{\"a\": ";
        }
        text += "0";
        return text + std::string(static_cast<std::size_t>(levels), '}');
    };
    // Only a top-level member named "x" is unknown, and unknown members are skipped without being
    // built.
    auto only_x_is_unknown = [](const JsonPath& path) { return path.size() == 1 && path[0] == "x"; };
    struct Case {
        std::string member;
        int levels;
        bool ok;
    };
    // A kept member may nest to 128 levels and is refused at 129. A skipped member is accepted
    // even at 200000 levels.
    const Case cases[] = {
        {"kept", 128, true},
        {"kept", 129, false},
        {"kept", 200000, false},
        {"x", 200000, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_record_json(nested(c.member, c.levels), only_x_is_unknown).ok(), c.ok)
            << c.member << " " << c.levels;
    }
}

// The grammar allows numbers beyond the double range and unpaired surrogate escapes; the parser refuses them.
// Inside a member the reader skips they cost nothing; anywhere else they are still an error.
TEST(RecordJson, UnknownMembersAreSkippedWhateverValidJsonTheyHold) {
    // Each value is tried as an unknown top-level member, inside an array in that member, and as
    // an extra member in a history entry. The known members must read each time.
    const std::vector<std::string> odd_values{
        "1e400",
        "-1E+999",
        "1" + std::string(400, '0'),
        "0.5e99999",
        R"("\uD800")",
        R"("a\uDC00b")",
        R"("\uD800\u0041 \uDBFF")",
        R"({"deep": [1, {"x": 1e400, "\uD800": "\uDFFF"}]})",
    };
    for (const std::string& value : odd_values) {
        const std::string known = R"("language_code": "pl", "known_username": "ann")";
        for (const std::string& text :
             {"{\"unknown\": " + value + ", " + known + "}", "{" + known + ", \"unknown\": [" + value + "]}",
              "{" + known +
                  R"(, "search_history": [{"query": "q", "mode": "All", "last_used_utc": "t", "extra": )" +
                  value + "}]}"}) {
            auto settings = parse_settings(text, "https://m.example/latest.json");
            ASSERT_TRUE(settings.ok()) << text << ": " << settings.error().message();
            EXPECT_EQ(settings->language_code, "pl") << text;
            EXPECT_EQ(settings->known_username, "ann") << text;
        }
    }
    // A member name with an unpaired surrogate is an unknown member too.
    auto odd_name = parse_settings(R"({"\uD800": 1, "known_username": "ann"})", "");
    ASSERT_TRUE(odd_name.ok()) << odd_name.error().message();
    EXPECT_EQ(odd_name->known_username, "ann");

    // Where the value is read, it is refused as before; numbers that only lose precision are fine.
    auto kept = [](const std::string& text) {
        // Only members whose last path element is "skip" are skipped; all others are kept.
        return parse_record_json(text, [](const JsonPath& path) { return path.back() == "skip"; });
    };
    // Each text puts an odd value where it is kept, including in a top-level array and as a bare
    // number. A skipped 1e400 earlier in the object does not let a kept unpaired surrogate
    // through.
    for (const char* text :
         {R"({"kept": 1e400})", R"({"kept": [-1e400]})", R"({"kept": "\uD800"})",
          R"({"kept": {"\uDC00": 1}})", R"({"skip": 1e400, "kept": "x\uDBFFy"})", R"(["\uD800"])", "1e400"}) {
        EXPECT_FALSE(kept(text).ok()) << text;
    }
    // Underflow, an integer too long for exact precision and a surrogate pair are all accepted.
    // The pair decodes to one code point.
    auto fine = kept(R"({"kept": [1e-400, 123456789012345678901234567890, "\uD83D\uDE00", "\u00e9"]})");
    ASSERT_TRUE(fine.ok()) << fine.error().message();
    EXPECT_EQ((*fine)["kept"][2], "\U0001F600");
    EXPECT_EQ((*fine)["kept"][3], "\u00e9");
    // The replacement never turns a broken document into a valid one.
    for (const char* text : {R"({"skip": 01e400})", R"({"skip": "\uD800)", R"({"skip": 1e400,})"}) {
        EXPECT_FALSE(kept(text).ok()) << text;
    }
}

// The encoder uses the standard alphabet with '=' padding. The decoder takes padded groups one
// after another, so "YQ==YQ==" gives "aa".
TEST(Base64, EncodeAndLenientDecode) {
    EXPECT_EQ(base64_encode(""), "");
    EXPECT_EQ(base64_encode("abc"), "YWJj");
    EXPECT_EQ(base64_encode("ab"), "YWI=");
    EXPECT_EQ(base64_encode("a"), "YQ==");
    EXPECT_EQ(base64_encode("\xFB\xFF"), "+/8=");

    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case good[] = {
        {"", ""},           {"YWJj", "abc"},      {"YWI=", "ab"}, {"YQ==", "a"},
        {"YQ==YQ==", "aa"}, {"+/8=", "\xFB\xFF"}, {"YR==", "a"} /* unused low bits are not checked */};
    for (const auto& c : good) {
        auto decoded = base64_decode(c.text);
        ASSERT_TRUE(decoded.ok()) << c.text;
        EXPECT_EQ(*decoded, c.bytes) << c.text;
    }
    // The length must be a multiple of four. '=' may only end a group, and spaces and the URL-safe
    // '-' are refused.
    const std::pair<const char*, const char*> bad[] = {
        {"YWJ", "invalid base64 length"},     {"YWJjY", "invalid base64 length"},
        {"Y!Jj", "invalid base64 character"}, {"====", "invalid base64 character"},
        {"YW J", "invalid base64 character"}, {"Y=Jj", "invalid base64 character"},
        {"YWJ-", "invalid base64 character"},
    };
    for (const auto& [text, message] : bad) {
        auto decoded = base64_decode(text);
        ASSERT_FALSE(decoded.ok()) << text;
        EXPECT_EQ(decoded.error().message(), message) << text;
    }
}

// Reuses the settings fixture, so tokens pass through the same file and protector.
class Token : public SettingsFile {};

TEST_F(Token, StoresTheTrimmedTokenProtected) {
    auto store = load();
    // The token is trimmed, protected and base64-encoded into encrypted_token, and token()
    // reverses all three. The comparison needs protect to give the same output for the same input.
    ASSERT_TRUE(store.set_token("  secret-token \t").ok());
    EXPECT_EQ(store.settings().encrypted_token, base64_encode(*protector_.protect("secret-token")));
    EXPECT_EQ(store.settings().encrypted_token.find("secret"), std::string::npos);
    EXPECT_EQ(store.token(), "secret-token");

    // Survives a save and a new start.
    ASSERT_TRUE(store.save({SettingsMember::encrypted_token}).ok());
    EXPECT_EQ(read_file(file()).find("secret-token"), std::string::npos);
    EXPECT_EQ(load().token(), "secret-token");
}

TEST_F(Token, NoneOrBlankClears) {
    auto store = load();
    // An absent token and one that is only white space, U+3000 included, both clear the stored
    // text to empty.
    for (std::optional<std::string_view> none :
         {std::optional<std::string_view>(), std::optional<std::string_view>(" \u3000 ")}) {
        ASSERT_TRUE(store.set_token("secret-token").ok());
        ASSERT_TRUE(store.set_token(none).ok());
        EXPECT_EQ(store.settings().encrypted_token, "");
        EXPECT_EQ(store.token(), std::nullopt);
    }
}

TEST_F(Token, FailureToProtectKeepsTheStoredToken) {
    auto store = load();
    ASSERT_TRUE(store.set_token("old-token").ok());
    const std::string before = store.settings().encrypted_token;
    protector_.fail_protect = true;
    // When protecting fails, the error text leaves the new token out and the old stored value is
    // kept.
    auto set = store.set_token("new-token");
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error().message(), "failed to protect token");
    EXPECT_EQ(set.error().full_text().find("new-token"), std::string::npos);
    EXPECT_EQ(store.settings().encrypted_token, before);
    EXPECT_EQ(store.token(), "old-token");
}

TEST_F(Token, StoredTextThatCannotBeReadGivesNoToken) {
    auto store = load();
    FakeTokenProtector other_user("bob");
    const std::string theirs = base64_encode(*other_user.protect("their-token"));
    const std::string not_utf8 = base64_encode(*protector_.protect("\xFF\xFE"));
    const std::string wrapped = base64_encode(*protector_.protect(std::string(80, 't')));
    for (const std::string& stored :
         {std::string("   "), std::string("YWJ"), std::string("Y!Jj"), theirs, not_utf8}) {
        store.settings().encrypted_token = stored;
        EXPECT_EQ(store.token(), std::nullopt) << stored;
    }
    // Line breaks and other ASCII white space inside the text are ignored.
    store.settings().encrypted_token = " " + wrapped.substr(0, 76) + "\r\n" + wrapped.substr(76) + "\n";
    EXPECT_EQ(store.token(), std::string(80, 't'));
}

}  // namespace
}  // namespace cw
