#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    std::int64_t saved_seconds = 0;  // when it was last read whole, seconds since 1970
};

// An entry whose change went out without an answer: the service may or may not have made it, so the copy's
// entry is read again before the copy is trusted.
struct UnsureEntry {
    std::int64_t key = 0;  // item_key
    std::int64_t release_id = 0;
    std::int64_t added_seconds = 0;  // where a list in the order of addition holds it

    bool operator==(const UnsureEntry&) const = default;
};

// The pages a Load all has read so far of a list it has not finished.
struct PartialRead {
    std::vector<CatalogueItem> items = {};
    std::int64_t pages_read = 0;
    std::int64_t pages = 0;
    std::int64_t total = 0;  // the entries the service said the list holds

    bool operator==(const PartialRead&) const = default;
};

// The local copy of the lists a user loaded whole, in one SQLite database. User names are compared without
// regard to case, as the service compares them. Nothing is opened until the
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
    // Puts `items` (newest first) before the stored ones (a refresh); fails when the list is not stored. The
    // list's time stays that of its last whole read: entries changed elsewhere are not seen by a refresh.
    Result<void> add_newest(const ListKey& key, const std::vector<CatalogueItem>& items);
    // A whole list read in the background: takes `items` in place of the list only when the copy still holds
    // `expected` (what the read began from) and no entry of the user's list is unsure, so that a change made
    // meanwhile is not undone; false when it did not. Taken, the list counts as read whole at `now_seconds`.
    Result<bool> replace_if_unchanged(const ListKey& key, const std::vector<CatalogueItem>& expected,
                                      const std::vector<CatalogueItem>& items, std::int64_t now_seconds);
    // The user's lists the copy holds whole, each with when it was last read whole.
    Result<std::vector<std::pair<ListKey, std::int64_t>>> read_list_times(std::string_view user);
    // Every entry of the user's stored lists of `kind`, each once (by item_key), in list order.
    Result<std::vector<CatalogueItem>> read_all(std::string_view user, ListKind kind);

    // The program's own change of one entry, carried into every stored list of the user it belongs in:
    // `after` none removes the entry with `key`; otherwise the entry is replaced, or added first to the
    // folder "All" and to its own folder's list. A collection entry whose folder changed leaves the list of
    // its old folder.
    Result<void> apply_change(std::string_view user, ListKind kind, std::int64_t key,
                              const std::optional<CatalogueItem>& after);

    // Keeps a Load all's pages as they arrive (one write a page), so that one cut short by a cancel, a
    // failure or the program's end goes on where it stopped: `from_start` begins the partial read again with
    // `items`, else `items` follow what it holds. The list read whole (replace_list) takes its place; a
    // change of the program's own (apply_change) forgets it, the pages may hold the entry as it was.
    Result<void> keep_pages(const ListKey& key, const std::vector<CatalogueItem>& items,
                            std::int64_t pages_read, std::int64_t pages, std::int64_t total, bool from_start);
    // None when no Load all of the list is unfinished.
    Result<std::optional<PartialRead>> read_partial(const ListKey& key);

    // Marks an entry before its change goes out; the mark stays until the change's answer or a read of the
    // entry clears it, so a cancel, a lost answer or a crash leaves it.
    Result<void> mark_unsure(std::string_view user, ListKind kind, const UnsureEntry& entry);
    Result<void> clear_unsure(std::string_view user, ListKind kind, std::int64_t key);
    Result<std::vector<UnsureEntry>> read_unsure(std::string_view user, ListKind kind);

  private:
    Result<sqlite3*> database();
    // Runs `body` in one write transaction of the open copy, committed when it succeeds.
    Result<void> in_write(const std::function<Result<void>(sqlite3*)>& body);

    std::filesystem::path file_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace cw::catalogue
