#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/client/product.hpp"
#include "core/search_history/search_history.hpp"
#include "core/settings/token_protector.hpp"

namespace cw {

// Everything that outlives a run. Members in the order they are stored.
struct AppSettings {
    std::string language_code;        // "en", "pl", ...; empty when never chosen
    std::string update_manifest_url;  // empty on a first run
    std::string encrypted_token;      // base64 of the protector's blob; empty when no token is stored
    std::string known_username;       // owner of the validated token; empty when signed out
    std::string collection_browse_user;
    std::string wantlist_browse_user;
    std::map<std::string, std::string> keyboard_shortcuts;  // action id -> gesture text, byte order of the id
    std::vector<SearchHistoryEntry> search_history;         // newest first, at most kSearchHistoryLimit
    SearchHistorySortOrder search_history_sort_order = SearchHistorySortOrder::NewestFirst;
    // How each list is sorted, by the names of the sort keys and directions; empty: the service's order.
    std::string collection_sort_key;
    std::string collection_sort_direction;
    std::string wantlist_sort_key;
    std::string wantlist_sort_direction;
    // Whether the lists the local copy holds whole are checked against the service in the background.
    bool keep_copy_fresh = true;
    // Whether Remove asks before it removes an entry from a list on the service.
    bool ask_before_removing = true;

    bool operator==(const AppSettings&) const = default;
};

// The members of AppSettings, in the order they are stored.
enum class SettingsMember {
    language_code,
    update_manifest_url,
    encrypted_token,
    known_username,
    collection_browse_user,
    wantlist_browse_user,
    keyboard_shortcuts,
    search_history,
    search_history_sort_order,
    collection_sort_key,
    collection_sort_direction,
    wantlist_sort_key,
    wantlist_sort_direction,
    keep_copy_fresh,
    ask_before_removing,
};

// Some members of AppSettings: those one action changed.
class SettingsMembers {
  public:
    SettingsMembers() = default;
    SettingsMembers(std::initializer_list<SettingsMember> members) {
        for (SettingsMember member : members) {
            add(member);
        }
    }
    static SettingsMembers all();

    SettingsMembers& add(SettingsMember member) {
        bits_ |= bit(member);
        return *this;
    }
    bool contains(SettingsMember member) const { return (bits_ & bit(member)) != 0; }

  private:
    static unsigned bit(SettingsMember member) { return 1u << static_cast<unsigned>(member); }

    unsigned bits_ = 0;
};

inline constexpr std::string_view kSettingsFolderName = "CratewiseClient";
inline constexpr std::string_view kSettingsFileName = "settings.json";
// Beside the settings file; the user's instances lock it around each save.
inline constexpr std::string_view kSettingsLockName = "settings.lock";

// A settings file as this version reads it: the record, and each member that could not be read whole (a
// wrong type, a sort order or search mode of a newer version, a shortcut that is not text) as it was found.
// Such a member has its default in the record, or keeps the entries that could be read; a save that does not
// change it writes it back as found.
struct SettingsDocument {
    AppSettings settings;
    std::map<SettingsMember, Json> unread;
};

// Reads a settings document. A member missing from the document takes its default, and a missing
// update_manifest_url takes `default_manifest_url`; a member that cannot be read takes the same default, and
// only the entries of a history or shortcut map that cannot be read are left out. Unknown members are
// skipped. Fails only when the document as a whole cannot be read: not UTF-8, a byte-order mark, bad JSON,
// no object, text after it, or a known member given twice.
Result<SettingsDocument> read_settings_document(std::string_view text, std::string_view default_manifest_url);

// The record of read_settings_document.
Result<AppSettings> parse_settings(std::string_view text, std::string_view default_manifest_url);

// The document a save writes: the nine members in order, two-space indentation, non-ASCII as UTF-8, no line
// break after the closing brace; a member of `as_found` is written as found instead of from the record.
// Fails only on text that is not UTF-8.
Result<std::string> serialize_settings(const AppSettings& settings,
                                       const std::map<SettingsMember, Json>& as_found = {});

// The stored form of a token: base64 of the protector's blob of the trimmed token; empty for a blank one.
// Fails with "failed to protect token". Both calls may take a while (a keyring): the program makes them off
// the window's thread.
Result<std::string> protect_token(TokenProtector& protector, std::string_view token);
// The clear token of a stored form; none when there is none or it cannot be read back (damaged text, another
// user's or machine's key, not UTF-8).
std::optional<std::string> unprotect_token(TokenProtector& protector, std::string_view encrypted_token);

// Owns the settings record and its file, <app data>/CratewiseClient/settings.json. The record in memory is
// what this instance works with; the file is shared with the user's other instances. Each save writes only
// the members its action changed onto the file as it is at that moment, so that it neither takes over
// another instance's changes nor writes this instance's unsaved edits.
class SettingsStore {
  public:
    // Never fails and never reports: a missing or unreadable file gives the defaults (all empty,
    // NewestFirst); a member that cannot be read gives that member's default. An unreadable file stays where
    // it is until the first save keeps it aside (see unreadable_file_kept_as). `now` names that copy.
    // `protector` must outlive the store.
    static SettingsStore load(const std::filesystem::path& app_data_folder, TokenProtector& protector,
                              std::string default_manifest_url = product::default_manifest_url(),
                              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    AppSettings& settings() { return settings_; }
    const AppSettings& settings() const { return settings_; }
    const std::filesystem::path& settings_folder() const { return folder_; }
    const std::filesystem::path& settings_file() const { return file_; }

    // When the run started from a file that could not be read: where that file is kept,
    // settings.unreadable-<UTC yyyymmdd-hhmmss>.json in the same folder. The first save moves it there
    // (never over another file: when the name is taken by then, a free one with a number is used, and this
    // then names that one). None when the file was read or missing.
    const std::optional<std::filesystem::path>& unreadable_file_kept_as() const { return kept_as_; }

    // Writes the `changed` members of the record onto the settings file as it is now, under the lock that
    // the user's instances share: the other members keep what the file holds (their defaults when there is
    // no file, or the file cannot be read; such a file is first kept aside as above). Errors:
    // "failed to create <folder>", "failed to serialize settings" or "failed to write <file>". The file is
    // replaced in one step, so a failed or interrupted save leaves the previous file whole. The record in
    // memory is never changed. Two members are merged entry by entry instead of written whole, so that two
    // instances' saves keep each other's entries: the search history keeps the entries another instance
    // recorded since this one last read or wrote the file (in the history's order, the newest use of a search
    // winning, at most kSearchHistoryLimit), and the shortcuts take only the entries this instance changed.
    Result<void> save(SettingsMembers changed);

    // Stores the trimmed token encrypted for the current user; none or a blank token clears it. Fails with
    // "failed to protect token" and then leaves the stored value as it was. Changes only the record; the
    // caller saves.
    Result<void> set_token(std::optional<std::string_view> token);

    // The clear token, or none when there is none or it cannot be read back (damaged text, another user's or
    // machine's key, not UTF-8). Decrypts afresh on every call and never reports an error.
    std::optional<std::string> token() const;

  private:
    SettingsStore(std::filesystem::path folder, TokenProtector& protector, std::string default_manifest_url)
        : folder_(std::move(folder)),
          file_(folder_ / kSettingsFileName),
          protector_(&protector),
          default_manifest_url_(std::move(default_manifest_url)) {}

    Result<void> keep_unreadable_file();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    TokenProtector* protector_;
    std::string default_manifest_url_;
    AppSettings settings_;
    // The search history and the shortcuts this instance held when it last read or wrote them: what it
    // changed since is told apart from what another instance wrote, so that a save keeps both.
    std::vector<SearchHistoryEntry> history_as_synced_;
    std::map<std::string, std::string> shortcuts_as_synced_;
    // Of the unreadable file the run started from; empty otherwise.
    std::string kept_stem_;
    std::optional<std::filesystem::path> kept_as_;
};

}  // namespace cw
