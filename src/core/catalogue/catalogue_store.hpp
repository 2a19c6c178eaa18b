#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/catalogue/catalogue_item.hpp"

struct sqlite3;

namespace cw::catalogue {

// The database file's name in the program's folder of the user's local data folder.
inline constexpr std::string_view kCatalogueFileName = "catalogue.sqlite3";

// Where the copy lives: "CratewiseClient/catalogue.sqlite3" under the user's local (not roaming) data
// folder, which the platform names ($XDG_DATA_HOME or ~/.local/share; %LOCALAPPDATA%).
std::filesystem::path catalogue_file(const std::filesystem::path& local_data_folder);

// The outermost message of a failure of the local copy.
inline constexpr std::string_view kStoreFailedMessage = "the local copy could not be used";

// A list as it was stored: its entries in the service's order, newest additions first after a refresh.
struct StoredList {
    std::vector<CatalogueItem> items = {};
    std::int64_t saved_seconds = 0;  // when it was last written whole or refreshed, seconds since 1970
};

// The local copy of the lists a user loaded whole, in one SQLite database. Nothing is opened until the
// first call; every write is one transaction, so that a crash or a failure in the middle leaves the copy as
// it was. Calls may come from any thread, one at a time.
class CatalogueStore {
  public:
    // `file`'s folder is made on first use when it is missing.
    explicit CatalogueStore(std::filesystem::path file);
    ~CatalogueStore();
    CatalogueStore(const CatalogueStore&) = delete;
    CatalogueStore& operator=(const CatalogueStore&) = delete;

    const std::filesystem::path& file() const { return file_; }

    // The stored list; none when it was never stored whole.
    Result<std::optional<StoredList>> read_list(const ListKey& key);
    // The keys (item_key) of the stored list's entries, in order; none when it was never stored whole.
    Result<std::optional<std::vector<std::int64_t>>> read_keys(const ListKey& key);
    // Replaces the list with `items` (a Load all), in their order.
    Result<void> replace_list(const ListKey& key, const std::vector<CatalogueItem>& items,
                              std::int64_t now_seconds);
    // Puts `items` (newest first) before the stored ones (a refresh); fails when the list is not stored.
    Result<void> add_newest(const ListKey& key, const std::vector<CatalogueItem>& items,
                            std::int64_t now_seconds);
    // Every entry of the user's stored lists of `kind`, each once (by item_key), in list order.
    Result<std::vector<CatalogueItem>> read_all(std::string_view user, ListKind kind);

    // The program's own change of one entry, carried into every stored list of the user it belongs in:
    // `after` none removes the entry with `key`; otherwise the entry is replaced, or added first to the
    // folder "All" and to its own folder's list. A collection entry whose folder changed leaves the list of
    // its old folder.
    Result<void> apply_change(std::string_view user, ListKind kind, std::int64_t key,
                              const std::optional<CatalogueItem>& after);

  private:
    Result<sqlite3*> database();

    std::filesystem::path file_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace cw::catalogue
