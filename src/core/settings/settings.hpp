#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/client/product.hpp"
#include "core/error/error.hpp"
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
    std::vector<SearchHistoryEntry> search_history;         // newest first, at most SEARCH_HISTORY_LIMIT
    SearchHistorySortOrder search_history_sort_order = SearchHistorySortOrder::NewestFirst;

    bool operator==(const AppSettings&) const = default;
};

inline constexpr std::string_view kSettingsFolderName = "CratewiseClient";
inline constexpr std::string_view kSettingsFileName = "settings.json";

// Reads a settings document. A member missing from an otherwise good document takes its default, and a
// missing update_manifest_url takes `default_manifest_url`. Unknown members are skipped. Fails on anything
// else: not UTF-8, a byte-order mark, bad JSON, text after the object, a wrong type (null included), a known
// member given twice, an unknown enumeration name or a bad history entry.
Result<AppSettings> parse_settings(std::string_view text, std::string_view default_manifest_url);

// The document a save writes: the nine members in order, two-space indentation, non-ASCII as UTF-8, no line
// break after the closing brace. Fails only on text that is not UTF-8.
Result<std::string> serialize_settings(const AppSettings& settings);

// The stored form of a token: base64 of the protector's blob of the trimmed token; empty for a blank one.
// Fails with "failed to protect token". Both calls may take a while (a keyring): the program makes them off
// the window's thread.
Result<std::string> protect_token(TokenProtector& protector, std::string_view token);
// The clear token of a stored form; none when there is none or it cannot be read back (damaged text, another
// user's or machine's key, not UTF-8).
std::optional<std::string> unprotect_token(TokenProtector& protector, std::string_view encrypted_token);

// Owns the settings record and its file, <app data>/CratewiseClient/settings.json. The record in memory is
// the truth while the program runs; the file is read once by load and written whole by each save.
class SettingsStore {
  public:
    // Never fails and never reports: a missing, unreadable or unusable file gives the defaults (all empty,
    // NewestFirst). `protector` must outlive the store.
    static SettingsStore load(const std::filesystem::path& app_data_folder, TokenProtector& protector,
                              std::string default_manifest_url = product::default_manifest_url());

    AppSettings& settings() { return settings_; }
    const AppSettings& settings() const { return settings_; }
    const std::filesystem::path& settings_folder() const { return folder_; }
    const std::filesystem::path& settings_file() const { return file_; }

    // Writes the record: "failed to create <folder>", "failed to serialize settings" or
    // "failed to write <file>". The file is replaced in one step, so a failed or interrupted save leaves the
    // previous file whole. The record in memory is never changed.
    Result<void> save() const;

    // Stores the trimmed token encrypted for the current user; none or a blank token clears it. Fails with
    // "failed to protect token" and then leaves the stored value as it was. Changes only the record; the
    // caller saves.
    Result<void> set_token(std::optional<std::string_view> token);

    // The clear token, or none when there is none or it cannot be read back (damaged text, another user's or
    // machine's key, not UTF-8). Decrypts afresh on every call and never reports an error.
    std::optional<std::string> token() const;

  private:
    SettingsStore(std::filesystem::path folder, TokenProtector& protector)
        : folder_(std::move(folder)), file_(folder_ / kSettingsFileName), protector_(&protector) {}

    std::filesystem::path folder_;
    std::filesystem::path file_;
    TokenProtector* protector_;
    AppSettings settings_;
};

}  // namespace cw
