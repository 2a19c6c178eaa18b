#include "core/settings/settings.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include "core/settings/base64.hpp"
#include "core/settings/file_replace.hpp"
#include "core/settings/record_json.hpp"
#include "core/text/text.hpp"

namespace cw {

namespace {

constexpr std::array<std::string_view, 9> kMembers = {
    "language_code",      "update_manifest_url",    "encrypted_token",
    "known_username",     "collection_browse_user", "wantlist_browse_user",
    "keyboard_shortcuts", "search_history",         "search_history_sort_order",
};

bool is_settings_member(std::string_view name) {
    return std::find(kMembers.begin(), kMembers.end(), name) != kMembers.end();
}

// Paths are shown in messages as UTF-8 on every system.
std::string path_text(const std::filesystem::path& path) {
    auto utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

Result<void> read_text(const Json& value, std::string_view name, std::string& out) {
    if (!value.is_string()) {
        return Error("settings member \"" + std::string(name) + "\" is not a string");
    }
    out = value.get<std::string>();
    return success();
}

Result<void> read_shortcuts(const Json& value, std::map<std::string, std::string>& out) {
    if (!value.is_object()) {
        return Error("keyboard_shortcuts is not an object");
    }
    for (const auto& [action, gesture] : value.items()) {
        if (!gesture.is_string()) {
            return Error("keyboard shortcut \"" + action + "\" is not a string");
        }
        out[action] = gesture.get<std::string>();
    }
    return success();
}

Result<void> read_history(const Json& value, std::vector<SearchHistoryEntry>& out) {
    if (!value.is_array()) {
        return Error("search_history is not an array");
    }
    for (const Json& item : value) {
        auto entry = history_entry_from_json(item);
        if (!entry) {
            return entry.error();
        }
        out.push_back(std::move(*entry));
    }
    return success();
}

Result<void> read_member(const std::string& name, const Json& value, AppSettings& settings) {
    if (name == "language_code") {
        return read_text(value, name, settings.language_code);
    }
    if (name == "update_manifest_url") {
        return read_text(value, name, settings.update_manifest_url);
    }
    if (name == "encrypted_token") {
        return read_text(value, name, settings.encrypted_token);
    }
    if (name == "known_username") {
        return read_text(value, name, settings.known_username);
    }
    if (name == "collection_browse_user") {
        return read_text(value, name, settings.collection_browse_user);
    }
    if (name == "wantlist_browse_user") {
        return read_text(value, name, settings.wantlist_browse_user);
    }
    if (name == "keyboard_shortcuts") {
        return read_shortcuts(value, settings.keyboard_shortcuts);
    }
    if (name == "search_history") {
        return read_history(value, settings.search_history);
    }
    // search_history_sort_order
    auto variant = json_variant_name(value);
    if (!variant) {
        return variant.error();
    }
    auto order = search_history_sort_order_from_name(*variant);
    if (!order) {
        return Error("unknown search_history_sort_order \"" + *variant + "\"");
    }
    settings.search_history_sort_order = *order;
    return success();
}

}  // namespace

Result<AppSettings> parse_settings(std::string_view text, std::string_view default_manifest_url) {
    if (!text::is_valid_utf8(text)) {
        return Error("settings file is not UTF-8");
    }
    auto is_unknown = [](const JsonPath& path) {
        if (path.size() == 1) {
            return !is_settings_member(path[0]);
        }
        if (path.size() == 3 && path[0] == "search_history" && path[1] == "[]") {
            return !is_history_entry_member(path[2]);
        }
        return false;
    };
    auto document = parse_record_json(text, is_unknown);
    if (!document) {
        return document.error();
    }
    if (!document->is_object()) {
        return Error("settings file does not hold a JSON object");
    }
    AppSettings settings;
    settings.update_manifest_url = std::string(default_manifest_url);
    for (const auto& [name, value] : document->items()) {
        if (auto read = read_member(name, value, settings); !read) {
            return read.error();
        }
    }
    return settings;
}

Result<std::string> serialize_settings(const AppSettings& settings) {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["language_code"] = settings.language_code;
    root["update_manifest_url"] = settings.update_manifest_url;
    root["encrypted_token"] = settings.encrypted_token;
    root["known_username"] = settings.known_username;
    root["collection_browse_user"] = settings.collection_browse_user;
    root["wantlist_browse_user"] = settings.wantlist_browse_user;
    auto& shortcuts = root["keyboard_shortcuts"] = nlohmann::ordered_json::object();
    for (const auto& [action, gesture] : settings.keyboard_shortcuts) {
        shortcuts[action] = gesture;
    }
    auto& history = root["search_history"] = nlohmann::ordered_json::array();
    for (const auto& entry : settings.search_history) {
        history.push_back(history_entry_to_json(entry));
    }
    root["search_history_sort_order"] =
        std::string(search_history_sort_order_name(settings.search_history_sort_order));
    try {
        return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& ex) {
        return Error("failed to serialize settings", Error(ex.what()));
    }
}

SettingsStore SettingsStore::load(const std::filesystem::path& app_data_folder, TokenProtector& protector,
                                  std::string default_manifest_url) {
    SettingsStore store(app_data_folder / kSettingsFolderName, protector);

    // Every failure below keeps the record defaults; a broken file stays until the next save replaces it.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(store.file_, ec) || ec) {
        return store;
    }
    std::ifstream in(store.file_, std::ios::binary);
    if (!in) {
        return store;
    }
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        return store;
    }
    if (auto parsed = parse_settings(text, default_manifest_url)) {
        store.settings_ = std::move(*parsed);
    }
    return store;
}

Result<void> SettingsStore::save() const {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        return Error("failed to create " + path_text(folder_), Error(ec.message()));
    }
    auto bytes = serialize_settings(settings_);
    if (!bytes) {
        return bytes.error();
    }
    if (auto written = replace_file_contents(file_, *bytes); !written) {
        return Error("failed to write " + path_text(file_), written.error());
    }
    return success();
}

Result<std::string> protect_token(TokenProtector& protector, std::string_view token) {
    const std::string trimmed = text::trim(token);
    if (trimmed.empty()) {
        return std::string();
    }
    auto blob = protector.protect(trimmed);
    if (!blob) {
        return Error("failed to protect token", blob.error());
    }
    return base64_encode(*blob);
}

std::optional<std::string> unprotect_token(TokenProtector& protector, std::string_view encrypted_token) {
    if (text::is_blank(encrypted_token)) {
        return std::nullopt;
    }
    std::string compact;
    for (char c : encrypted_token) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') {
            compact += c;
        }
    }
    auto blob = base64_decode(compact);
    if (!blob) {
        return std::nullopt;
    }
    auto plain = protector.unprotect(*blob);
    if (!plain || !text::is_valid_utf8(*plain)) {
        return std::nullopt;
    }
    return std::move(*plain);
}

Result<void> SettingsStore::set_token(std::optional<std::string_view> token) {
    auto stored = protect_token(*protector_, token.value_or(std::string_view()));
    if (!stored) {
        return stored.error();
    }
    settings_.encrypted_token = std::move(stored.value());
    return success();
}

std::optional<std::string> SettingsStore::token() const {
    return unprotect_token(*protector_, settings_.encrypted_token);
}

}  // namespace cw
