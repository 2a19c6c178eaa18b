/*
 * Keeps a local SQLite copy of users' collection folders and wantlists, plus the pages of an
 * unfinished Load all and marks on entries whose state is uncertain. The database is opened lazily
 * by database(), which makes the folder, restricts permissions, sets a broken file aside and
 * brings the tables to kSchemaVersion. Every member that touches the database holds mutex_, and
 * each write runs through in_write inside one IMMEDIATE transaction that is rolled back when any
 * step fails. User names are folded to ASCII lower case first, so each user's rows sit under one
 * spelling. A list counts as stored only once it has a row in the lists table, which only
 * write_whole adds, and add_newest refuses lists without one.
 */
#include "core/catalogue/catalogue_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "core/json/json_helpers.hpp"
#include "core/settings/settings.hpp"
#include "core/text/text.hpp"

namespace cw::catalogue {
namespace {

// Raised when the layout of the tables changes; a copy of a version with no way up is dropped and loaded
// again.
constexpr int kSchemaVersion = 2;

// Entries are ordered by position, which may be negative: newer entries go below the lowest one,
// so ORDER BY position shows them first. The kind column holds 0 or 1 for whole lists and 2 or 3
// for the pages of a partial read. Every statement uses IF NOT EXISTS, so the script can also run
// after kFromVersion1 on tables that already exist.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS lists (
    user TEXT NOT NULL,
    kind INTEGER NOT NULL,
    folder INTEGER NOT NULL,
    saved_seconds INTEGER NOT NULL,
    PRIMARY KEY (user, kind, folder)
);
CREATE TABLE IF NOT EXISTS items (
    user TEXT NOT NULL,
    kind INTEGER NOT NULL,
    folder INTEGER NOT NULL,
    position INTEGER NOT NULL,
    item_key INTEGER NOT NULL,
    release_id INTEGER NOT NULL,
    master_id INTEGER NOT NULL,
    instance_id INTEGER NOT NULL,
    folder_id INTEGER NOT NULL,
    folder_name TEXT NOT NULL,
    artist TEXT NOT NULL,
    title TEXT NOT NULL,
    label TEXT NOT NULL,
    catalog_number TEXT NOT NULL,
    format TEXT NOT NULL,
    year INTEGER NOT NULL,
    notes TEXT NOT NULL,
    fields TEXT NOT NULL,
    rating INTEGER NOT NULL,
    date_added TEXT NOT NULL,
    added_seconds INTEGER NOT NULL,
    resource_url TEXT NOT NULL,
    PRIMARY KEY (user, kind, folder, position)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS items_by_key ON items (user, kind, item_key);
CREATE TABLE IF NOT EXISTS partial_reads (
    user TEXT NOT NULL,
    kind INTEGER NOT NULL,
    folder INTEGER NOT NULL,
    pages_read INTEGER NOT NULL,
    pages INTEGER NOT NULL,
    service_count INTEGER NOT NULL,
    PRIMARY KEY (user, kind, folder)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS unsure (
    user TEXT NOT NULL,
    kind INTEGER NOT NULL,
    item_key INTEGER NOT NULL,
    release_id INTEGER NOT NULL,
    added_seconds INTEGER NOT NULL,
    PRIMARY KEY (user, kind, item_key)
) WITHOUT ROWID;
)sql";

// From version 1: user names were kept as typed, so one user's lists could be kept twice under two spellings.
// Lists kept under more than one spelling are dropped (a Load all reads them again); the rest take the
// folded name.
constexpr const char* kFromVersion1 = R"sql(
DELETE FROM items WHERE (lower(user), kind, folder) IN
    (SELECT lower(user), kind, folder FROM lists GROUP BY lower(user), kind, folder HAVING COUNT(*) > 1);
DELETE FROM lists WHERE (lower(user), kind, folder) IN
    (SELECT lower(user), kind, folder FROM lists GROUP BY lower(user), kind, folder HAVING COUNT(*) > 1);
DELETE FROM items WHERE (user, kind, folder) NOT IN (SELECT user, kind, folder FROM lists);
UPDATE lists SET user = lower(user);
UPDATE items SET user = lower(user);
)sql";

// bind_item and read_item walk these 17 columns in this order, and insert_items adds five key
// columns in front for 22 placeholders in all. A column added here must be added in all four
// places.
constexpr const char* kItemColumns =
    "release_id, master_id, instance_id, folder_id, folder_name, artist, title, label, catalog_number, "
    "format, year, notes, fields, rating, date_added, added_seconds, resource_url";

// Each failure of the store is reported under kStoreFailedMessage with the specific cause wrapped
// inside, and is tagged with the wording key CatalogueStoreFailedMessage.
Error store_error(std::string cause) {
    return Error::wrap(std::string(kStoreFailedMessage), Error(std::move(cause)))
        .worded("CatalogueStoreFailedMessage");
}

// The handle is null only when sqlite3_open_v2 could not even allocate one, in which case SQLite
// has no message to give.
Error database_error(sqlite3* db, std::string_view doing) {
    return store_error(std::string(doing) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement, finalized with the object.
class Statement {
  public:
    // The length is passed so SQLite need not search for the terminator; on failure statement_ is
    // left null, ok() reports it and the caller reads the reason from the handle.
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr) !=
            SQLITE_OK) {
            statement_ = nullptr;
        }
    }
    // sqlite3_finalize accepts a null statement and does nothing, so a failed prepare needs no
    // special case.
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    void bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so `value` may view a temporary, like
    // the fields_text result in bind_item.
    void bind(int index, std::string_view value) {
        sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(statement_); }
    // Resetting lets the same statement be stepped again for the next row; clearing the bindings
    // turns any parameter not bound again into NULL, which the NOT NULL columns reject instead of
    // quietly reusing the previous row's value.
    void reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    // A NULL column gives a null pointer and becomes an empty string; the byte count is read after
    // the text so it counts that text's bytes, embedded zeros included.
    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes != nullptr
                   ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string();
    }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

// sqlite3_exec runs every statement of a semicolon-separated script in turn, which the schema
// scripts and the transaction commands rely on.
Result<void> execute(sqlite3* db, const char* sql, std::string_view doing) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return database_error(db, doing);
    return success();
}

// Runs one statement that returns no rows, with `values` bound in order.
template <class... Values>
Result<void> run(sqlite3* db, const std::string& sql, std::string_view doing, const Values&... values) {
    // A statement that yields a row fails here too, because only SQLITE_DONE counts as done.
    Statement statement(db, sql);
    if (!statement.ok())
        return database_error(db, "prepare a write");
    // SQLite numbers parameters from 1; the comma fold binds the values left to right in the order
    // given.
    int index = 1;
    (statement.bind(index++, values), ...);
    if (statement.step() != SQLITE_DONE)
        return database_error(db, doing);
    return success();
}

// A write transaction that is rolled back unless it was committed.
class Transaction {
  public:
    // Does nothing until begin(); the caller must call begin() before writing, or nothing rolls
    // back.
    explicit Transaction(sqlite3* db) : db_(db) {}
    // An early return between begin() and commit() lands here and undoes every write of the
    // transaction.
    ~Transaction() {
        if (open_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Result<void> begin() {
        // IMMEDIATE takes the write lock at once, so that another writer makes this one wait, not fail late.
        auto begun = execute(db_, "BEGIN IMMEDIATE", "begin a write");
        open_ = begun.ok();
        return begun;
    }
    // When COMMIT fails, open_ stays true, so the destructor still issues ROLLBACK.
    Result<void> commit() {
        auto committed = execute(db_, "COMMIT", "commit a write");
        if (committed)
            open_ = false;
        return committed;
    }

  private:
    sqlite3* db_;
    bool open_ = false;
};

// Stores the custom fields as one compact JSON array, e.g. [{"id":1,"name":"Notes","value":"x"}];
// the replace handler turns invalid UTF-8 into replacement characters rather than throwing from
// dump.
std::string fields_text(const std::vector<FieldValue>& fields) {
    Json list = Json::array();
    for (const FieldValue& field : fields)
        list.push_back(Json{{"id", field.id}, {"name", field.name}, {"value", field.value}});
    return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Parsing with exceptions turned off never throws: text that is not JSON becomes a discarded
// value, which is handed to read_json_array like any other.
std::vector<FieldValue> fields_from_text(const std::string& text) {
    Json list = Json::parse(text, nullptr, false);
    return read_json_array(&list, [](const Json& field) {
        return FieldValue{.id = json_integer(json_member(field, "id")),
                          .name = json_text(json_member(field, "name")),
                          .value = json_text(json_member(field, "value"))};
    });
}

// Binds the item's columns from parameter `first` on, in the order of kItemColumns.
void bind_item(Statement& statement, int first, const CatalogueItem& item) {
    int i = first;
    statement.bind(i++, item.release_id);
    statement.bind(i++, item.master_id);
    statement.bind(i++, item.instance_id);
    statement.bind(i++, item.folder_id);
    statement.bind(i++, item.folder_name);
    statement.bind(i++, item.artist);
    statement.bind(i++, item.title);
    statement.bind(i++, item.label);
    statement.bind(i++, item.catalog_number);
    statement.bind(i++, item.format);
    statement.bind(i++, item.year);
    statement.bind(i++, item.notes);
    // The field values live in a single text column as JSON rather than in a table of their own.
    statement.bind(i++, fields_text(item.fields));
    statement.bind(i++, item.rating);
    statement.bind(i++, item.date_added);
    statement.bind(i++, item.added_seconds);
    statement.bind(i++, item.resource_url);
}

// Reads the item's columns from column `first` on, in the order of kItemColumns.
CatalogueItem read_item(const Statement& statement, int first) {
    // Columns are read back by index with no check of their names, so this order must match
    // bind_item and kItemColumns exactly.
    int i = first;
    CatalogueItem item;
    item.release_id = statement.integer(i++);
    item.master_id = statement.integer(i++);
    item.instance_id = statement.integer(i++);
    item.folder_id = statement.integer(i++);
    item.folder_name = statement.text(i++);
    item.artist = statement.text(i++);
    item.title = statement.text(i++);
    item.label = statement.text(i++);
    item.catalog_number = statement.text(i++);
    item.format = statement.text(i++);
    item.year = statement.integer(i++);
    item.notes = statement.text(i++);
    item.fields = fields_from_text(statement.text(i++));
    item.rating = statement.integer(i++);
    item.date_added = statement.text(i++);
    item.added_seconds = statement.integer(i++);
    item.resource_url = statement.text(i++);
    return item;
}

// The service compares user names without regard to case, so one user's lists are kept under one name.
std::string folded_user(std::string_view user) {
    return text::ascii_lower(user);
}

// Every public member folds its key before any query; the version 1 step folds with SQLite's
// lower(), which folds ASCII letters only, as ascii_lower does.
ListKey folded(const ListKey& key) {
    return ListKey{.user = folded_user(key.user), .kind = key.kind, .folder_id = key.folder_id};
}

// read_list_times maps back with 0 as Collection and anything else as Wantlist; partial reads
// store these numbers plus kPartialKind, i.e. 2 and 3.
std::int64_t kind_number(ListKind kind) {
    return kind == ListKind::Collection ? 0 : 1;
}

// The entries of a Load all not yet finished are kept in the items table under their kind's number plus this,
// where no reader of whole lists looks; partial_reads says how far the read went.
constexpr std::int64_t kPartialKind = 2;

// Inserts `items` into `key`'s list (or its partial read) at positions first_position, first_position + 1,
// ...
Result<void> insert_items(sqlite3* db, const ListKey& key, const std::vector<CatalogueItem>& items,
                          std::int64_t first_position, bool partial = false) {
    // One statement is prepared and rebound for every item. Positions count upward from
    // first_position: three items at -3 land at -3, -2 and -1. A failing row returns at once, and
    // the caller's transaction undoes the rows already written.
    Statement insert(db, std::string("INSERT INTO items (user, kind, folder, position, item_key, ") +
                             kItemColumns +
                             ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?, ?)");
    if (!insert.ok())
        return database_error(db, "prepare a write");
    std::int64_t position = first_position;
    for (const CatalogueItem& item : items) {
        insert.bind(1, key.user);
        insert.bind(2, kind_number(key.kind) + (partial ? kPartialKind : 0));
        insert.bind(3, key.folder_id);
        insert.bind(4, position++);
        insert.bind(5, item_key(key.kind, item));
        bind_item(insert, 6, item);
        if (insert.step() != SQLITE_DONE)
            return database_error(db, "write an item");
        insert.reset();
    }
    return success();
}

// The row's presence is what marks a list as read whole; read_list, read_keys,
// replace_if_unchanged and add_newest all test it through saved_seconds. Saving again only moves
// the time.
Result<void> mark_saved(sqlite3* db, const ListKey& key, std::int64_t now_seconds) {
    Statement mark(db,
                   "INSERT INTO lists (user, kind, folder, saved_seconds) VALUES (?, ?, ?, ?) "
                   "ON CONFLICT (user, kind, folder) DO UPDATE SET saved_seconds = excluded.saved_seconds");
    if (!mark.ok())
        return database_error(db, "prepare a write");
    mark.bind(1, key.user);
    mark.bind(2, kind_number(key.kind));
    mark.bind(3, key.folder_id);
    mark.bind(4, now_seconds);
    if (mark.step() != SQLITE_DONE)
        return database_error(db, "write a list");
    return success();
}

// An empty optional means the list was never saved whole; a database failure is an error instead,
// so callers can tell the two apart.
Result<std::optional<std::int64_t>> saved_seconds(sqlite3* db, const ListKey& key) {
    Statement find(db, "SELECT saved_seconds FROM lists WHERE user = ? AND kind = ? AND folder = ?");
    if (!find.ok())
        return database_error(db, "prepare a read");
    find.bind(1, key.user);
    find.bind(2, kind_number(key.kind));
    find.bind(3, key.folder_id);
    int stepped = find.step();
    if (stepped == SQLITE_DONE)
        return std::optional<std::int64_t>();
    if (stepped != SQLITE_ROW)
        return database_error(db, "read a list");
    return std::optional<std::int64_t>(find.integer(0));
}

// The first free position before the list's entries.
Result<std::int64_t> lowest_position(sqlite3* db, const ListKey& key) {
    // Returns the smallest position in use, or 0 for an empty list; callers subtract from it. With
    // positions 0 to 9, two newest entries go to -2 and -1.
    Statement lowest(
        db, "SELECT COALESCE(MIN(position), 0) FROM items WHERE user = ? AND kind = ? AND folder = ?");
    if (!lowest.ok())
        return database_error(db, "prepare a read");
    lowest.bind(1, key.user);
    lowest.bind(2, kind_number(key.kind));
    lowest.bind(3, key.folder_id);
    if (lowest.step() != SQLITE_ROW)
        return database_error(db, "read a list");
    return lowest.integer(0);
}

// Forgets the partial read of `key`'s list, or of every list of the user and kind when `folder` is none.
Result<void> drop_partial(sqlite3* db, std::string_view user, ListKind kind,
                          std::optional<std::int64_t> folder) {
    // The progress row sits under the plain kind number and the kept entries under kind plus
    // kPartialKind, so each table gets its own value; without a folder the WHERE clause leaves it
    // out and every folder of the user and kind is cleared.
    const std::string where = std::string(" WHERE user = ? AND kind = ?") + (folder ? " AND folder = ?" : "");
    for (const auto& [table, kind_value] : {std::pair{"partial_reads", kind_number(kind)},
                                            std::pair{"items", kind_number(kind) + kPartialKind}}) {
        const std::string sql = std::string("DELETE FROM ") + table + where;
        auto dropped = folder ? run(db, sql, "forget a partial read", user, kind_value, *folder)
                              : run(db, sql, "forget a partial read", user, kind_value);
        if (!dropped)
            return dropped;
    }
    return success();
}

// The entries of `key`'s list (or of its partial read) in their order.
Result<std::vector<CatalogueItem>> select_items(sqlite3* db, const ListKey& key, bool partial = false) {
    // Rows of a partial read are reached only through `partial`, since they are stored under a
    // different kind number.
    Statement select(db, std::string("SELECT ") + kItemColumns +
                             " FROM items WHERE user = ? AND kind = ? AND folder = ? ORDER BY position");
    if (!select.ok())
        return database_error(db, "prepare a read");
    select.bind(1, key.user);
    select.bind(2, kind_number(key.kind) + (partial ? kPartialKind : 0));
    select.bind(3, key.folder_id);
    std::vector<CatalogueItem> items;
    int stepped;
    while ((stepped = select.step()) == SQLITE_ROW)
        items.push_back(read_item(select, 0));
    if (stepped != SQLITE_DONE)
        return database_error(db, "read a list");
    return items;
}

// Permissions only mean something on POSIX; elsewhere the user's profile folder already keeps others out.
void keep_private([[maybe_unused]] const std::filesystem::path& path,
                  [[maybe_unused]] std::filesystem::perms perms) {
#ifndef _WIN32
    // A failure to set permissions is ignored through the error code, so it never stops the store
    // from opening.
    std::error_code ec;
    std::filesystem::permissions(path, perms, std::filesystem::perm_options::replace, ec);
#endif
}

// Only these two codes mean the file is not a usable database; busy, I/O and other errors are
// returned as failures and leave the file where it is.
bool is_broken_file(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Brings the tables to kSchemaVersion in one write, reading the version under the write lock.
Result<void> make_tables(sqlite3* db) {
    // BEGIN IMMEDIATE comes before the version is read, so a second instance waits for the first
    // one's tables and then finds the current version and returns without writing. The early
    // return leaves the transaction to the destructor, which rolls back a transaction that wrote
    // nothing.
    Transaction made(db);
    if (auto begun = made.begin(); !begun)
        return begun;
    int version = 0;
    {
        Statement read_version(db, "PRAGMA user_version");
        if (!read_version.ok() || read_version.step() != SQLITE_ROW)
            return database_error(db, "read the version");
        version = static_cast<int>(read_version.integer(0));
    }
    if (version == kSchemaVersion)
        return success();
    // Version 1 is migrated in place; any other version, including the 0 of a newly created file,
    // drops all four tables and builds them afresh. user_version is set in the same script, so the
    // new tables and the new number are committed together.
    std::string steps;
    if (version == 1)
        steps = std::string(kFromVersion1) + kSchema;
    else
        steps = std::string(
                    "DROP TABLE IF EXISTS items; DROP TABLE IF EXISTS lists; DROP TABLE IF EXISTS unsure; "
                    "DROP TABLE IF EXISTS partial_reads;") +
                kSchema;
    steps += "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    if (auto built = execute(db, steps.c_str(), "make the tables"); !built)
        return built;
    return made.commit();
}

// Puts `items` in place of the list, read whole at `now_seconds`, inside the caller's transaction.
Result<void> write_whole(sqlite3* db, const ListKey& key, const std::vector<CatalogueItem>& items,
                         std::int64_t now_seconds) {
    // Must run inside the caller's transaction. Clears the folder's entries, writes the new ones
    // at positions 0 to n-1, records the time and forgets that folder's partial read; when the
    // folder is 0 it also drops every unsure mark of the user and kind.
    if (auto cleared = run(db, "DELETE FROM items WHERE user = ? AND kind = ? AND folder = ?", "clear a list",
                           key.user, kind_number(key.kind), key.folder_id);
        !cleared)
        return cleared;
    if (auto inserted = insert_items(db, key, items, 0); !inserted)
        return inserted;
    if (auto marked = mark_saved(db, key, now_seconds); !marked)
        return marked;
    if (auto dropped = drop_partial(db, key.user, key.kind, key.folder_id); !dropped)
        return dropped;
    // The whole list (a collection's folder "All", a wantlist) as the service holds it: no entry of it is
    // unsure.
    if (key.folder_id == 0)
        return run(db, "DELETE FROM unsure WHERE user = ? AND kind = ?", "clear the marks", key.user,
                   kind_number(key.kind));
    return success();
}

}  // namespace

// Both parts below the data folder come from settings constants.
std::filesystem::path catalogue_file(const std::filesystem::path& local_data_folder) {
    return local_data_folder / kSettingsFolderName / kCatalogueFileName;
}

CatalogueStore::CatalogueStore(std::filesystem::path file) : file_(std::move(file)) {}

// sqlite3_close_v2 accepts a null handle, so a store that was never opened closes without a check.
CatalogueStore::~CatalogueStore() {
    sqlite3_close_v2(db_);
}

// Opens and prepares the database on first use and caches the handle; callers hold mutex_. The
// first attempt that meets a broken file renames it with ".broken" appended and tries once more; a
// second broken read fails with the read error.
Result<sqlite3*> CatalogueStore::database() {
    if (db_ != nullptr)
        return db_;
    std::error_code ec;
    const std::filesystem::path folder = file_.parent_path();
    if (!folder.empty()) {
        if (!std::filesystem::exists(folder, ec)) {
            std::filesystem::create_directories(folder, ec);
            if (ec)
                return store_error("cannot make the folder: " + ec.message());
        }
        // The user's lists are theirs alone, like the token key that may share the folder, whoever made it.
        keep_private(folder, std::filesystem::perms::owner_all);
    }
    // The copy is only ever a copy of what the service holds: a file that is not a database of ours is set
    // aside (not deleted) and a new one begins.
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        // SQLite takes file names as UTF-8, so the path is converted through u8string on every
        // platform.
        const std::string name = reinterpret_cast<const char*>(file_.u8string().c_str());
        // OPEN_CREATE makes an empty file when none exists, which reads as version 0 and so gets
        // fresh tables; FULLMUTEX serializes use of the handle.
        int opened = sqlite3_open_v2(
            name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        // A failed open can still hand back a handle holding the message, so the error is built
        // before that handle is closed.
        if (opened != SQLITE_OK) {
            Error failure = database_error(db, "open " + name);
            sqlite3_close_v2(db);
            return failure;
        }
        // SQLite gives its journal the database file's permissions.
        keep_private(file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // Waits up to five seconds for another connection's lock before a statement gives up with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, 5000);
        // Extended codes are kept off so the codes compared below are the primary ones, such as
        // SQLITE_NOTADB.
        sqlite3_extended_result_codes(db, 0);
        int version_code = SQLITE_OK;
        int version = 0;
        {
            // SQLite reads the file only when a statement runs, so this first read is where a file
            // that is not a database shows up.
            Statement read_version(db, "PRAGMA user_version");
            version_code = read_version.ok() ? read_version.step() : sqlite3_errcode(db);
            if (version_code == SQLITE_ROW)
                version = static_cast<int>(read_version.integer(0));
        }
        if (is_broken_file(version_code) && attempt == 0) {
            sqlite3_close_v2(db);
            std::filesystem::path aside = file_;
            aside += ".broken";
            std::filesystem::rename(file_, aside, ec);
            if (ec)
                return store_error("cannot set aside the broken file: " + ec.message());
            continue;
        }
        if (version_code != SQLITE_ROW) {
            Error failure = database_error(db, "read " + name);
            sqlite3_close_v2(db);
            return failure;
        }
        // Only a version that differs here is checked again, inside make_tables' write, so the
        // common open takes no write lock.
        if (version != kSchemaVersion) {
            // Decided again inside the write: another instance may be making the tables at this moment.
            if (auto made = make_tables(db); !made) {
                sqlite3_close_v2(db);
                return made.error();
            }
        }
        // The handle is kept only once the tables are current, so a failed open is tried again on
        // the next call.
        db_ = db;
        return db_;
    }
    return store_error("cannot open " + file_.string());
}

// The lock covers the whole transaction. A failure returned by `body` skips the commit, and the
// Transaction destructor rolls every write of `body` back.
Result<void> CatalogueStore::in_write(const std::function<Result<void>(sqlite3*)>& body) {
    std::lock_guard lock(mutex_);
    auto db = database();
    if (!db)
        return db.error();
    Transaction write(*db);
    if (auto begun = write.begin(); !begun)
        return begun;
    if (auto done = body(*db); !done)
        return done;
    return write.commit();
}

// A list never saved whole gives an empty optional even when a partial read of it exists; a list
// saved whole with no entries gives an empty vector.
Result<std::optional<StoredList>> CatalogueStore::read_list(const ListKey& given) {
    const ListKey key = folded(given);
    std::lock_guard lock(mutex_);
    auto db = database();
    if (!db)
        return db.error();
    auto saved = saved_seconds(*db, key);
    if (!saved)
        return saved.error();
    if (!*saved)
        return std::optional<StoredList>();
    auto items = select_items(*db, key);
    if (!items)
        return items.error();
    return std::optional<StoredList>(StoredList{.items = std::move(*items), .saved_seconds = **saved});
}

// Same test as read_list, but returns only the keys in list order: instance ids for a collection,
// release ids for a wantlist.
Result<std::optional<std::vector<std::int64_t>>> CatalogueStore::read_keys(const ListKey& given) {
    const ListKey key = folded(given);
    using Keys = std::optional<std::vector<std::int64_t>>;
    std::lock_guard lock(mutex_);
    auto db = database();
    if (!db)
        return db.error();
    auto saved = saved_seconds(*db, key);
    if (!saved)
        return saved.error();
    if (!*saved)
        return Keys();
    Statement select(
        *db, "SELECT item_key FROM items WHERE user = ? AND kind = ? AND folder = ? ORDER BY position");
    if (!select.ok())
        return database_error(*db, "prepare a read");
    select.bind(1, key.user);
    select.bind(2, kind_number(key.kind));
    select.bind(3, key.folder_id);
    std::vector<std::int64_t> keys;
    int stepped;
    while ((stepped = select.step()) == SQLITE_ROW)
        keys.push_back(select.integer(0));
    if (stepped != SQLITE_DONE)
        return database_error(*db, "read a list");
    return Keys(std::move(keys));
}

Result<void> CatalogueStore::replace_list(const ListKey& given, const std::vector<CatalogueItem>& items,
                                          std::int64_t now_seconds) {
    const ListKey key = folded(given);
    return in_write([&](sqlite3* db) -> Result<void> {
        if (auto written = write_whole(db, key, items, now_seconds); !written)
            return written;
        return success();
    });
}

// Replaces the list only when it was saved whole, its stored entries equal `expected` field by
// field and in order, and the user and kind have no unsure mark. When `items` equals `expected`
// only the time is refreshed. Returns false when any condition fails; errors come only from the
// database.
Result<bool> CatalogueStore::replace_if_unchanged(const ListKey& given,
                                                  const std::vector<CatalogueItem>& expected,
                                                  const std::vector<CatalogueItem>& items,
                                                  std::int64_t now_seconds) {
    const ListKey key = folded(given);
    bool taken = false;
    auto written = in_write([&](sqlite3* db) -> Result<void> {
        auto saved = saved_seconds(db, key);
        if (!saved)
            return saved.error();
        auto held = select_items(db, key);
        if (!held)
            return held.error();
        Statement marks(db, "SELECT 1 FROM unsure WHERE user = ? AND kind = ? LIMIT 1");
        if (!marks.ok())
            return database_error(db, "prepare a read");
        marks.bind(1, key.user);
        marks.bind(2, kind_number(key.kind));
        const int marked = marks.step();
        if (marked != SQLITE_ROW && marked != SQLITE_DONE)
            return database_error(db, "read the marks");
        if (!*saved || *held != expected || marked == SQLITE_ROW)
            return success();
        taken = true;
        if (items == expected)
            return mark_saved(db, key, now_seconds);
        return write_whole(db, key, items, now_seconds);
    });
    if (!written)
        return written.error();
    return taken;
}

// Refuses a list never saved whole. The items go just below the lowest position in their given
// order: with the lowest at 0, three items take -3, -2 and -1, so items[0] is listed first.
// Duplicates are not checked.
Result<void> CatalogueStore::add_newest(const ListKey& given, const std::vector<CatalogueItem>& items) {
    const ListKey key = folded(given);
    return in_write([&](sqlite3* db) -> Result<void> {
        auto saved = saved_seconds(db, key);
        if (!saved)
            return saved.error();
        if (!*saved)
            return store_error("the list was never loaded whole");
        auto lowest = lowest_position(db, key);
        if (!lowest)
            return lowest.error();
        if (auto inserted = insert_items(db, key, items, *lowest - static_cast<std::int64_t>(items.size()));
            !inserted)
            return inserted;
        return success();
    });
}

// Gathers every saved folder of one kind, ordered by folder and then position; partial reads are
// left out because their kind number differs. An entry held in several folders is kept once, from
// the folder read first, so folder 0 wins over any positive folder id.
Result<std::vector<CatalogueItem>> CatalogueStore::read_all(std::string_view given_user, ListKind kind) {
    const std::string user = folded_user(given_user);
    std::lock_guard lock(mutex_);
    auto db = database();
    if (!db)
        return db.error();
    Statement select(*db, std::string("SELECT item_key, ") + kItemColumns +
                              " FROM items WHERE user = ? AND kind = ? ORDER BY folder, position");
    if (!select.ok())
        return database_error(*db, "prepare a read");
    select.bind(1, user);
    select.bind(2, kind_number(kind));
    std::vector<CatalogueItem> items;
    std::set<std::int64_t> seen;
    int stepped;
    while ((stepped = select.step()) == SQLITE_ROW) {
        if (seen.insert(select.integer(0)).second)
            items.push_back(read_item(select, 1));
    }
    if (stepped != SQLITE_DONE)
        return database_error(*db, "read the lists");
    return items;
}

// An empty `after` removes the entry. Only lists with a row in the lists table are touched, so a
// folder never saved gains nothing.
Result<void> CatalogueStore::apply_change(std::string_view given_user, ListKind kind, std::int64_t key,
                                          const std::optional<CatalogueItem>& after) {
    const std::string user = folded_user(given_user);
    return in_write([&](sqlite3* db) -> Result<void> {
        // A Load all cut short goes on from its first page after a change of the program's own: the pages it
        // kept may hold the entry as it was.
        if (auto dropped = drop_partial(db, user, kind, std::nullopt); !dropped)
            return dropped;
        // The folder ids are gathered first so this statement is finished before the loop writes
        // to the same tables.
        std::vector<std::int64_t> folders;
        {
            Statement lists(db, "SELECT folder FROM lists WHERE user = ? AND kind = ?");
            if (!lists.ok())
                return database_error(db, "prepare a read");
            lists.bind(1, user);
            lists.bind(2, kind_number(kind));
            int stepped;
            while ((stepped = lists.step()) == SQLITE_ROW)
                folders.push_back(lists.integer(0));
            if (stepped != SQLITE_DONE)
                return database_error(db, "read the lists");
        }
        for (std::int64_t folder : folders) {
            const ListKey list{.user = std::string(user), .kind = kind, .folder_id = folder};
            // Where the entry stands now in this list, if it does.
            std::optional<std::int64_t> position;
            {
                Statement find(
                    db,
                    "SELECT position FROM items WHERE user = ? AND kind = ? AND folder = ? AND item_key = ?");
                if (!find.ok())
                    return database_error(db, "prepare a read");
                find.bind(1, user);
                find.bind(2, kind_number(kind));
                find.bind(3, folder);
                find.bind(4, key);
                int stepped = find.step();
                if (stepped == SQLITE_ROW)
                    position = find.integer(0);
                else if (stepped != SQLITE_DONE)
                    return database_error(db, "read a list");
            }
            // A wantlist and folder 0 hold every entry; another folder holds it only when it is
            // the entry's folder. For an instance moved to folder 5, folder 0 keeps it in place,
            // folder 3 loses it and folder 5 gains it at the front.
            const bool belongs =
                after && (kind == ListKind::Wantlist || folder == 0 || folder == after->folder_id);
            // The old row is removed before the new one is written, since both use the same
            // position and the primary key would otherwise clash.
            if (position) {
                Statement remove(
                    db, "DELETE FROM items WHERE user = ? AND kind = ? AND folder = ? AND position = ?");
                if (!remove.ok())
                    return database_error(db, "prepare a write");
                remove.bind(1, user);
                remove.bind(2, kind_number(kind));
                remove.bind(3, folder);
                remove.bind(4, *position);
                if (remove.step() != SQLITE_DONE)
                    return database_error(db, "remove an item");
            }
            if (belongs) {
                std::int64_t at = 0;
                if (position) {
                    at = *position;
                } else {
                    auto lowest = lowest_position(db, list);
                    if (!lowest)
                        return lowest.error();
                    // An entry new to this folder goes just before its first entry; in an empty
                    // folder that is position -1.
                    at = *lowest - 1;
                }
                if (auto inserted = insert_items(db, list, {*after}, at); !inserted)
                    return inserted;
            }
        }
        return success();
    });
}

// INSERT OR REPLACE means marking a key again replaces its release id and time rather than
// failing. The mark and the dropped partial read are two separate statements, not one transaction.
Result<void> CatalogueStore::mark_unsure(std::string_view given_user, ListKind kind,
                                         const UnsureEntry& entry) {
    const std::string user = folded_user(given_user);
    std::lock_guard lock(mutex_);
    auto db = database();
    if (!db)
        return db.error();
    auto marked =
        run(*db,
            "INSERT OR REPLACE INTO unsure (user, kind, item_key, release_id, added_seconds) "
            "VALUES (?, ?, ?, ?, ?)",
            "mark an entry", user, kind_number(kind), entry.key, entry.release_id, entry.added_seconds);
    if (!marked)
        return marked;
    // The pages of a Load all cut short may hold the entry either way.
    return drop_partial(*db, user, kind, std::nullopt);
}

// Clearing a key that has no mark deletes nothing and still succeeds.
Result<void> CatalogueStore::clear_unsure(std::string_view given_user, ListKind kind, std::int64_t key) {
    std::lock_guard lock(mutex_);
    auto db = database();
    if (!db)
        return db.error();
    return run(*db, "DELETE FROM unsure WHERE user = ? AND kind = ? AND item_key = ?", "clear a mark",
               folded_user(given_user), kind_number(kind), key);
}

// Marks come back ordered by key, not by the time they were made.
Result<std::vector<UnsureEntry>> CatalogueStore::read_unsure(std::string_view given_user, ListKind kind) {
    std::lock_guard lock(mutex_);
    auto db = database();
    if (!db)
        return db.error();
    Statement select(*db,
                     "SELECT item_key, release_id, added_seconds FROM unsure WHERE user = ? AND kind = ? "
                     "ORDER BY item_key");
    if (!select.ok())
        return database_error(*db, "prepare a read");
    select.bind(1, folded_user(given_user));
    select.bind(2, kind_number(kind));
    std::vector<UnsureEntry> entries;
    int stepped;
    while ((stepped = select.step()) == SQLITE_ROW)
        entries.push_back(UnsureEntry{
            .key = select.integer(0), .release_id = select.integer(1), .added_seconds = select.integer(2)});
    if (stepped != SQLITE_DONE)
        return database_error(*db, "read the marks");
    return entries;
}

// Lists only lists saved whole, with their time of saving, ordered with the collection's folders
// before the wantlist; partial reads have no row in the lists table.
Result<std::vector<std::pair<ListKey, std::int64_t>>> CatalogueStore::read_list_times(
    std::string_view given_user) {
    std::lock_guard lock(mutex_);
    auto db = database();
    if (!db)
        return db.error();
    Statement select(*db,
                     "SELECT kind, folder, saved_seconds FROM lists WHERE user = ? ORDER BY kind, folder");
    if (!select.ok())
        return database_error(*db, "prepare a read");
    const std::string user = folded_user(given_user);
    select.bind(1, user);
    std::vector<std::pair<ListKey, std::int64_t>> lists;
    int stepped;
    while ((stepped = select.step()) == SQLITE_ROW) {
        const ListKind kind = select.integer(0) == 0 ? ListKind::Collection : ListKind::Wantlist;
        lists.emplace_back(ListKey{.user = user, .kind = kind, .folder_id = select.integer(1)},
                           select.integer(2));
    }
    if (stepped != SQLITE_DONE)
        return database_error(*db, "read a list");
    return lists;
}

// Appends one batch of a Load all after the highest position the partial read already holds, or at
// 0 when it holds none, and records the progress; `total` is stored as service_count. With
// from_start the old partial read is wiped first. Two batches of 50 entries take positions 0 to
// 49, then 50 to 99.
Result<void> CatalogueStore::keep_pages(const ListKey& given, const std::vector<CatalogueItem>& items,
                                        std::int64_t pages_read, std::int64_t pages, std::int64_t total,
                                        bool from_start) {
    const ListKey key = folded(given);
    return in_write([&](sqlite3* db) -> Result<void> {
        if (from_start) {
            if (auto dropped = drop_partial(db, key.user, key.kind, key.folder_id); !dropped)
                return dropped;
        }
        Statement next(
            db,
            "SELECT COALESCE(MAX(position) + 1, 0) FROM items WHERE user = ? AND kind = ? AND folder = ?");
        if (!next.ok())
            return database_error(db, "prepare a read");
        next.bind(1, key.user);
        next.bind(2, kind_number(key.kind) + kPartialKind);
        next.bind(3, key.folder_id);
        if (next.step() != SQLITE_ROW)
            return database_error(db, "read a partial read");
        if (auto inserted = insert_items(db, key, items, next.integer(0), true); !inserted)
            return inserted;
        auto progressed = run(
            db,
            "INSERT INTO partial_reads (user, kind, folder, pages_read, pages, service_count) "
            "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (user, kind, folder) DO UPDATE SET "
            "pages_read = excluded.pages_read, pages = excluded.pages, "
            "service_count = excluded.service_count",
            "write a partial read", key.user, kind_number(key.kind), key.folder_id, pages_read, pages, total);
        if (!progressed)
            return progressed;
        return success();
    });
}

// An empty optional means no Load all of this list is pending; otherwise the progress row comes
// back with every entry kept so far, in order.
Result<std::optional<PartialRead>> CatalogueStore::read_partial(const ListKey& given) {
    const ListKey key = folded(given);
    std::lock_guard lock(mutex_);
    auto db = database();
    if (!db)
        return db.error();
    Statement find(
        *db,
        "SELECT pages_read, pages, service_count FROM partial_reads WHERE user = ? AND kind = ? AND "
        "folder = ?");
    if (!find.ok())
        return database_error(*db, "prepare a read");
    find.bind(1, key.user);
    find.bind(2, kind_number(key.kind));
    find.bind(3, key.folder_id);
    const int found = find.step();
    if (found == SQLITE_DONE)
        return std::optional<PartialRead>();
    if (found != SQLITE_ROW)
        return database_error(*db, "read a partial read");
    PartialRead partial{.pages_read = find.integer(0), .pages = find.integer(1), .total = find.integer(2)};
    auto items = select_items(*db, key, true);
    if (!items)
        return items.error();
    partial.items = std::move(*items);
    return std::optional<PartialRead>(std::move(partial));
}

}  // namespace cw::catalogue
