/*
 * Exercises CatalogueStore, the SQLite file that keeps users' collection and wantlist lists,
 * against files in a scratch folder. Each test builds entries with `instance`, writes them with
 * replace_list, add_newest, apply_change, keep_pages or mark_unsure, and reads them back with the
 * matching read calls, often through a second store on the same file to show what lasts past the
 * program. User names match without regard to case. Other tests cover two stores creating one file
 * at once, a file in an older layout, a file that is no database, a folder that cannot be made,
 * and a writer killed mid-write.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/catalogue/catalogue_store.hpp"
#include "scratch_folder.hpp"
#include "support/test_data.hpp"

namespace cw::catalogue {
namespace {

// Builds a collection entry keyed by its instance id, with release 1000 + instance id (instance 7
// is release 1007). Folder 1 is named "Uncategorized" and any other folder "Jazz", and one custom
// field is set so that fields make the round trip.
CatalogueItem instance(std::int64_t instance_id, std::int64_t folder_id, std::string title) {
    return CatalogueItem{.release_id = 1000 + instance_id,
                         .master_id = 500,
                         .instance_id = instance_id,
                         .folder_id = folder_id,
                         .folder_name = folder_id == 1 ? "Uncategorized" : "Jazz",
                         .artist = "Night Shift",
                         .title = std::move(title),
                         .year = 1998,
                         .fields = {{.id = 3, .name = "Notes", .value = "bought in Berlin"}},
                         .rating = 4,
                         .date_added = "2014-07-16T15:03:59-07:00",
                         .added_seconds = 1405548239};
}

// Reduces entries to their instance ids in order, so that tests compare the order of lists.
std::vector<std::int64_t> instances_of(const std::vector<CatalogueItem>& items) {
    std::vector<std::int64_t> ids;
    for (const CatalogueItem& item : items)
        ids.push_back(item.instance_id);
    return ids;
}

// Folder 0 of the collection, which the tests treat as the whole collection, next to the single
// folders 1 and 2.
const ListKey all{.user = "Night Owl", .kind = ListKind::Collection, .folder_id = 0};

TEST(CatalogueStore, OpensNothingUntilFirstUseThenKeepsListsWholePerUserAndList) {
    testing::ScratchFolder scratch;
    const auto file = catalogue_file(scratch.path());
    EXPECT_EQ(file, scratch / "CratewiseClient" / "catalogue.sqlite3");
    CatalogueStore store(file);
    // Constructing the store touches nothing on disk; the folder and file appear only at the first
    // read.
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));

    // A list never written reads as success holding no list, which is not the same as an error.
    auto never = store.read_list(all);
    ASSERT_TRUE(never) << never.error().full_text();
    EXPECT_FALSE(*never);
    EXPECT_TRUE(std::filesystem::exists(file));
#ifndef _WIN32
    using std::filesystem::perms;
    // On POSIX the folder is readable only by its owner, and the file is read and write for the
    // owner alone.
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions() & perms::all, perms::owner_all);
    EXPECT_EQ(std::filesystem::status(file).permissions() & perms::all,
              perms::owner_read | perms::owner_write);
#endif

    // Text that would end an SQL string goes in as data.
    std::vector<CatalogueItem> items = {instance(7, 1, "Static Rooms"),
                                        instance(8, 2, "x'); DROP TABLE items; --"),
                                        instance(9, 2, "Żółć \"quoted\"\r\nline")};
    items[1].fields.push_back({.id = 4, .name = "Média", .value = "ünïcode"});
    items[2].notes = "only the first press";
    // The last argument is the time of the whole read, returned as saved_seconds.
    ASSERT_TRUE(store.replace_list(all, items, 100));
    const ListKey other_user{.user = "Early Bird", .kind = ListKind::Collection, .folder_id = 0};
    const ListKey wantlist{.user = "Night Owl", .kind = ListKind::Wantlist, .folder_id = 0};
    ASSERT_TRUE(store.replace_list(other_user, {instance(1, 1, "Other")}, 100));

    // A second store on the same file proves the lists were written to disk and not only held in
    // memory.
    CatalogueStore reopened(file);
    auto read = reopened.read_list(all);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->items, items);
    EXPECT_EQ((*read)->saved_seconds, 100);
    EXPECT_EQ(reopened.read_list(other_user).value()->items.size(), 1u);
    // read_keys gives the instance ids in stored order.
    EXPECT_EQ(*reopened.read_keys(all).value(), (std::vector<std::int64_t>{7, 8, 9}));
    EXPECT_FALSE(*reopened.read_list(wantlist));
    EXPECT_FALSE(*reopened.read_keys(wantlist));

    // A Load all again replaces the list.
    ASSERT_TRUE(reopened.replace_list(all, {items[2]}, 200));
    EXPECT_EQ(instances_of(reopened.read_list(all).value()->items), (std::vector<std::int64_t>{9}));
}

TEST(CatalogueStore, RefreshPutsNewestFirstAndOwnChangesReachEveryListTheyBelongIn) {
    testing::ScratchFolder scratch;
    CatalogueStore store(scratch / "c.sqlite3");
    const ListKey folder1{.user = "Night Owl", .kind = ListKind::Collection, .folder_id = 1};
    const ListKey folder2{.user = "Night Owl", .kind = ListKind::Collection, .folder_id = 2};
    ASSERT_TRUE(store.replace_list(all, {instance(7, 1, "A"), instance(8, 2, "B")}, 1));
    ASSERT_TRUE(store.replace_list(folder1, {instance(7, 1, "A")}, 1));
    ASSERT_TRUE(store.replace_list(folder2, {instance(8, 2, "B")}, 1));

    // The new entries go ahead of the kept ones in the order given, so 11, 10, 7, 8.
    ASSERT_TRUE(store.add_newest(all, {instance(11, 1, "New 1"), instance(10, 1, "New 2")}));
    EXPECT_EQ(instances_of(store.read_list(all).value()->items), (std::vector<std::int64_t>{11, 10, 7, 8}));
    // A refresh sees only new entries: the list's time stays that of its last whole read.
    EXPECT_EQ(store.read_list(all).value()->saved_seconds, 1);
    // Adding to a list that was never read whole fails instead of creating one.
    EXPECT_FALSE(store.add_newest({.user = "x"}, {instance(1, 1, "A")}));

    const auto ids = [&](const ListKey& key) { return instances_of(store.read_list(key).value()->items); };
    using Ids = std::vector<std::int64_t>;
    // Instance 7 rated 5 and moved from folder 1 to folder 2.
    CatalogueItem moved = instance(7, 2, "A");
    moved.rating = 5;
    const struct {
        const char* what;
        std::int64_t key;
        std::optional<CatalogueItem> after;
        Ids all, folder1, folder2;
    } steps[] = {
        {"rated and moved to folder 2", 7, moved, {11, 10, 7, 8}, {}, {7, 8}},
        {"removed", 8, std::nullopt, {11, 10, 7}, {}, {7}},
        {"added to folder 1", 12, instance(12, 1, "C"), {12, 11, 10, 7}, {12}, {7}},
    };
    for (const auto& step : steps) {
        // apply_change takes the instance id and the entry as it now is, or nullopt for a removal.
        // The whole list updates in place, while folder lists lose or gain the entry; a new entry
        // goes first.
        ASSERT_TRUE(store.apply_change("Night Owl", ListKind::Collection, step.key, step.after)) << step.what;
        EXPECT_EQ(ids(all), step.all) << step.what;
        EXPECT_EQ(ids(folder1), step.folder1) << step.what;
        EXPECT_EQ(ids(folder2), step.folder2) << step.what;
    }
    // After the steps the whole list is 12, 11, 10, 7, so index 3 is the moved entry with its new
    // rating.
    EXPECT_EQ(store.read_list(all).value()->items[3].rating, 5);

    // Every entry of the user's lists, each once.
    auto everything = store.read_all("Night Owl", ListKind::Collection);
    ASSERT_TRUE(everything);
    // Instances 7 and 12 sit in two lists each, yet read_all counts 12, 11, 10 and 7 once.
    EXPECT_EQ(everything->size(), 4u);
}

// The service compares user names without regard to case: "night owl" is the same user as "Night Owl".
TEST(CatalogueStore, OneUserWhateverTheCaseOfTheName) {
    testing::ScratchFolder scratch;
    CatalogueStore store(scratch / "c.sqlite3");
    ASSERT_TRUE(store.replace_list(all, {instance(7, 1, "A")}, 1));
    const ListKey lower{.user = "night owl", .kind = ListKind::Collection, .folder_id = 0};
    EXPECT_EQ(instances_of(store.read_list(lower).value()->items), (std::vector<std::int64_t>{7}));
    // A key giving only the user defaults to the whole collection, the same list as `all`.
    EXPECT_EQ(*store.read_keys({.user = "NIGHT OWL"}).value(), (std::vector<std::int64_t>{7}));
    ASSERT_TRUE(store.add_newest(lower, {instance(8, 1, "B")}));
    // A removal under a third spelling still reaches the one list, leaving only instance 8.
    ASSERT_TRUE(store.apply_change("NIGHT owl", ListKind::Collection, 7, std::nullopt));
    EXPECT_EQ(instances_of(store.read_all("Night Owl", ListKind::Collection).value()),
              (std::vector<std::int64_t>{8}));
    // A Load all under another spelling replaces the one list.
    ASSERT_TRUE(store.replace_list(lower, {instance(9, 1, "C")}, 3));
    // The replaced list is the one `all` reads, not a second list under "night owl".
    EXPECT_EQ(instances_of(store.read_list(all).value()->items), (std::vector<std::int64_t>{9}));
}

// A change that went out without an answer marks its entry until the entry is read again or the whole list
// is.
TEST(CatalogueStore, UnsureEntriesStayMarkedUntilReadAgain) {
    testing::ScratchFolder scratch;
    const auto file = scratch / "c.sqlite3";
    const UnsureEntry rated{.key = 7, .release_id = 1007, .added_seconds = 1405548239};
    const UnsureEntry moved{.key = 8, .release_id = 1008, .added_seconds = 1};
    {
        CatalogueStore store(file);
        // Marks made under two spellings land with one user and come back in the order they were
        // made. The wantlist mark stays separate.
        ASSERT_TRUE(store.mark_unsure("Night Owl", ListKind::Collection, rated));
        ASSERT_TRUE(store.mark_unsure("night owl", ListKind::Collection, moved));
        ASSERT_TRUE(store.mark_unsure("Night Owl", ListKind::Wantlist, {.key = 1008}));
    }
    CatalogueStore store(file);  // the marks outlive the program
    using Marks = std::vector<UnsureEntry>;
    EXPECT_EQ(store.read_unsure("NIGHT OWL", ListKind::Collection).value(), (Marks{rated, moved}));
    // Clearing takes the key, and only that entry's mark goes.
    ASSERT_TRUE(store.clear_unsure("Night Owl", ListKind::Collection, 7));
    EXPECT_EQ(store.read_unsure("Night Owl", ListKind::Collection).value(), (Marks{moved}));
    // A folder read whole says nothing of entries in other folders; the folder "All" does.
    ASSERT_TRUE(store.replace_list({.user = "Night Owl", .folder_id = 2}, {instance(8, 2, "B")}, 1));
    EXPECT_EQ(store.read_unsure("Night Owl", ListKind::Collection).value(), (Marks{moved}));
    ASSERT_TRUE(store.replace_list(all, {instance(8, 2, "B")}, 1));
    EXPECT_TRUE(store.read_unsure("Night Owl", ListKind::Collection).value().empty());
    EXPECT_EQ(store.read_unsure("Night Owl", ListKind::Wantlist).value().size(), 1u);
}

// A Load all's pages are kept as they arrive, apart from the lists kept whole, until the list is read whole.
TEST(CatalogueStore, ABackgroundReadTakesThePlaceOfAListOnlyWhereNothingMovedMeanwhile) {
    testing::ScratchFolder scratch;
    CatalogueStore store(scratch / "c.sqlite3");
    const std::vector<CatalogueItem> before{instance(7, 1, "A"), instance(8, 1, "B")};
    std::vector<CatalogueItem> now = before;
    now[1].rating = 2;
    ASSERT_TRUE(store.replace_list(all, before, 10));
    const ListKey wantlist{.user = "night owl", .kind = ListKind::Wantlist, .folder_id = 0};
    ASSERT_TRUE(store.replace_list(wantlist, {}, 20));

    // The program changed an entry while the read went on: the read began from another copy.
    std::vector<CatalogueItem> stale = before;
    stale[0].title = "Old";
    // replace_if_unchanged writes `now` only if the stored entries equal the given starting copy;
    // here one title differs, so it answers false.
    EXPECT_FALSE(store.replace_if_unchanged(all, stale, now, 30).value());
    // A change without an answer is read again by the next refresh, not overwritten.
    ASSERT_TRUE(store.mark_unsure("Night Owl", ListKind::Collection, {.key = 8, .release_id = 1008}));
    // The copy matches, but a marked entry still blocks the write, and the list stays as it was.
    EXPECT_FALSE(store.replace_if_unchanged(all, before, now, 30).value());
    ASSERT_TRUE(store.clear_unsure("Night Owl", ListKind::Collection, 8));
    EXPECT_EQ(store.read_list(all).value()->items, before);

    // With no mark and a matching copy the new entries and time 40 are written.
    EXPECT_TRUE(store.replace_if_unchanged(all, before, now, 40).value());
    EXPECT_EQ(store.read_list(all).value()->items, now);
    EXPECT_EQ(store.read_list(all).value()->saved_seconds, 40);
    // Nothing changed: only the time of the whole read moves.
    EXPECT_TRUE(store.replace_if_unchanged(all, now, now, 50).value());
    EXPECT_EQ(store.read_list(all).value()->saved_seconds, 50);
    // A list never read whole is not made by a background read.
    EXPECT_FALSE(store.replace_if_unchanged({.user = "x"}, {}, now, 60).value());

    // Gives each of the user's lists with its saved time, matched without regard to case, here
    // collection first and then the empty wantlist saved at 20.
    const auto times = store.read_list_times("NIGHT OWL").value();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].first.kind, ListKind::Collection);
    EXPECT_EQ(times[0].second, 50);
    EXPECT_EQ(times[1].first.kind, ListKind::Wantlist);
    EXPECT_EQ(times[1].second, 20);
    EXPECT_TRUE(store.read_list_times("someone else").value().empty());
}

TEST(CatalogueStore, APartialReadIsKeptApartUntilTheListIsWhole) {
    testing::ScratchFolder scratch;
    const auto file = scratch / "c.sqlite3";
    const std::vector<CatalogueItem> page1 = {instance(1, 1, "A"), instance(2, 1, "B")};
    const std::vector<CatalogueItem> page2 = {instance(3, 1, "C")};
    {
        CatalogueStore store(file);
        ASSERT_TRUE(store.replace_list(all, {instance(9, 1, "Old")}, 1));
        // The arguments after the entries are the page number, the number of pages and the
        // service's total. true starts the kept pages afresh, while false adds to those already
        // kept, as the second call under another spelling shows.
        ASSERT_TRUE(store.keep_pages(all, page1, 1, 3, 5, true));
        ASSERT_TRUE(store.keep_pages({.user = "NIGHT OWL"}, page2, 2, 3, 5, false));
    }
    CatalogueStore store(file);  // kept over the program's end
    const auto partial = [&] { return store.read_partial(all).value(); };
    ASSERT_TRUE(partial());
    EXPECT_EQ(instances_of(partial()->items), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(partial()->pages_read, 2);
    EXPECT_EQ(partial()->pages, 3);
    EXPECT_EQ(partial()->total, 5);
    // Never taken for the whole list, nor for entries the user holds.
    EXPECT_EQ(instances_of(store.read_list(all).value()->items), (std::vector<std::int64_t>{9}));
    EXPECT_EQ(instances_of(store.read_all("Night Owl", ListKind::Collection).value()),
              (std::vector<std::int64_t>{9}));
    EXPECT_FALSE(store.read_partial({.user = "Night Owl", .kind = ListKind::Wantlist}).value());

    // Begun again from the start; then gone once the list is read whole.
    ASSERT_TRUE(store.keep_pages(all, page2, 1, 1, 1, true));
    EXPECT_EQ(instances_of(partial()->items), (std::vector<std::int64_t>{3}));
    // A whole read of the list removes its kept pages.
    ASSERT_TRUE(store.replace_list(all, page1, 2));
    EXPECT_FALSE(partial());

    // A change of the program's own, sure or unsure, forgets the pages: they may hold the entry as it was.
    for (int change = 0; change < 2; ++change) {
        ASSERT_TRUE(store.keep_pages(all, page1, 1, 3, 5, true));
        ASSERT_TRUE(change == 0 ? store.apply_change("Night Owl", ListKind::Collection, 1, std::nullopt)
                                : store.mark_unsure("Night Owl", ListKind::Collection, {.key = 2}));
        EXPECT_FALSE(partial()) << change;
    }
}

// Two programs that make the copy at the same moment: the second must not drop what the first wrote.
TEST(CatalogueStore, TwoStoresMakingOneNewFileKeepBothLists) {
    testing::ScratchFolder scratch;
    // Each round uses a new file, so that both stores find it missing.
    for (int round = 0; round < 10; ++round) {
        const auto file = scratch / ("c" + std::to_string(round) + ".sqlite3");
        const ListKey early{.user = "Early Bird"};
        std::atomic<bool> go{false};
        std::vector<Result<void>> written(2, success());
        std::vector<std::thread> writers;
        for (int i = 0; i < 2; ++i) {
            writers.emplace_back([&, i] {
                CatalogueStore store(file);
                // Both threads have built their stores before the flag is set, so the two writes
                // start almost together.
                while (!go) {
                }
                written[static_cast<std::size_t>(i)] =
                    store.replace_list(i == 0 ? all : early, {instance(7 + i, 1, "A")}, 1);
            });
        }
        go = true;
        for (std::thread& writer : writers)
            writer.join();
        ASSERT_TRUE(written[0] && written[1]) << round;
        CatalogueStore store(file);
        EXPECT_TRUE(store.read_list(all).value().has_value()) << round;
        EXPECT_TRUE(store.read_list(early).value().has_value()) << round;
    }
}

// A copy made by the first version kept user names as typed: one spelling of a user is kept, under the
// folded name; a user's list kept under two spellings is dropped (a Load all reads it again).
TEST(CatalogueStore, ACopyOfTheFirstVersionIsKeptWithFoldedNames) {
    testing::ScratchFolder scratch;
    const auto file = scratch / "c.sqlite3";
    {
        // Writes by hand a file in the older layout, marked by user_version 1, where the same user
        // appears as "Night Owl" and as "night owl".
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
        const char* v1 = R"sql(
CREATE TABLE lists (user TEXT NOT NULL, kind INTEGER NOT NULL, folder INTEGER NOT NULL,
    saved_seconds INTEGER NOT NULL, PRIMARY KEY (user, kind, folder));
CREATE TABLE items (user TEXT NOT NULL, kind INTEGER NOT NULL, folder INTEGER NOT NULL,
    position INTEGER NOT NULL, item_key INTEGER NOT NULL, release_id INTEGER NOT NULL,
    master_id INTEGER NOT NULL, instance_id INTEGER NOT NULL, folder_id INTEGER NOT NULL,
    folder_name TEXT NOT NULL, artist TEXT NOT NULL, title TEXT NOT NULL, label TEXT NOT NULL,
    catalog_number TEXT NOT NULL, format TEXT NOT NULL, year INTEGER NOT NULL, notes TEXT NOT NULL,
    fields TEXT NOT NULL, rating INTEGER NOT NULL, date_added TEXT NOT NULL, added_seconds INTEGER NOT NULL,
    resource_url TEXT NOT NULL, PRIMARY KEY (user, kind, folder, position)) WITHOUT ROWID;
CREATE INDEX items_by_key ON items (user, kind, item_key);
INSERT INTO lists VALUES ('Early Bird', 0, 0, 5), ('Night Owl', 0, 0, 5), ('night owl', 0, 0, 6);
INSERT INTO items VALUES
    ('Early Bird', 0, 0, 0, 7, 1007, 0, 7, 1, 'Uncategorized', 'A', 'T', '', '', '', 0, '', '[]', 3, '', 0, ''),
    ('Night Owl', 0, 0, 0, 8, 1008, 0, 8, 1, 'Uncategorized', 'A', 'T', '', '', '', 0, '', '[]', 0, '', 0, ''),
    ('night owl', 0, 0, 0, 9, 1009, 0, 9, 1, 'Uncategorized', 'A', 'T', '', '', '', 0, '', '[]', 0, '', 0, '');
PRAGMA user_version = 1;
)sql";
        EXPECT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    CatalogueStore store(file);
    // A user stored under one spelling is found under any case, with its rating and saved time
    // kept.
    auto early = store.read_list({.user = "EARLY BIRD"});
    ASSERT_TRUE(early && *early) << (early ? "" : early.error().full_text());
    EXPECT_EQ(instances_of((*early)->items), (std::vector<std::int64_t>{7}));
    EXPECT_EQ((*early)->items[0].rating, 3);
    EXPECT_EQ((*early)->saved_seconds, 5);
    // Both spellings of "Night Owl" held a list, so both are gone, and read_all finds nothing.
    EXPECT_FALSE(*store.read_list(all));
    EXPECT_TRUE(store.read_all("Night Owl", ListKind::Collection).value().empty());
    // The opened file takes new marks, so the unsure table exists after the upgrade.
    EXPECT_TRUE(store.mark_unsure("Early Bird", ListKind::Collection, {.key = 7}));
}

TEST(CatalogueStore, AFileThatIsNoDatabaseIsSetAsideAndANewCopyBegins) {
    testing::ScratchFolder scratch;
    const auto file = scratch / "c.sqlite3";
    // 4096 bytes of 'x' are not an SQLite file.
    testing::write_file(file, std::string(4096, 'x'));
    CatalogueStore store(file);
    auto read = store.read_list(all);
    ASSERT_TRUE(read) << read.error().full_text();
    EXPECT_FALSE(*read);
    // The unreadable file is renamed with ".broken" and its bytes unchanged; the read reports no
    // list instead of failing.
    EXPECT_EQ(testing::read_file(scratch / "c.sqlite3.broken"), std::string(4096, 'x'));
    EXPECT_TRUE(store.replace_list(all, {instance(1, 1, "A")}, 1));
}

TEST(CatalogueStore, AFolderThatCannotBeMadeIsAnError) {
    testing::ScratchFolder scratch;
    testing::write_file(scratch / "file", "not a folder");
    // The parent path is a plain file, so the folder cannot be created.
    CatalogueStore store(scratch / "file" / "c.sqlite3");
    auto read = store.read_list(all);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), kStoreFailedMessage);
}

#ifndef _WIN32
// count entries in folder 1 with consecutive instance ids from first_instance, titled after
// `title` and their index.
std::vector<CatalogueItem> numbered(int count, std::int64_t first_instance, const std::string& title) {
    std::vector<CatalogueItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(instance(first_instance + i, 1, title + " " + std::to_string(i)));
    return items;
}

// A process killed in the middle of writing leaves the copy as the last whole write left it.
TEST(CatalogueStore, AWriterKilledMidWriteLeavesTheLastWholeCopy) {
    testing::ScratchFolder scratch;
    const auto file = scratch / "c.sqlite3";
    const auto first = numbered(3000, 1, "first");
    // The second list starts at instance 10000, so the two lists share no entry and any mixture
    // shows.
    const auto second = numbered(2000, 10'000, "second");
    {
        CatalogueStore store(file);
        ASSERT_TRUE(store.replace_list(all, first, 1));
    }
    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        // The child writes the two lists in turn without end, until it is killed.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            CatalogueStore store(file);
            for (int i = 0;; ++i) {
                // The byte goes out once the first write is done, so that the parent kills during
                // a later write.
                if (i == 1)
                    (void)!write(ready[1], "w", 1);
                (void)store.replace_list(all, i % 2 == 0 ? second : first, 2);
            }
        }
        close(ready[1]);
        char signal_byte = 0;
        ASSERT_EQ(read(ready[0], &signal_byte, 1), 1);
        close(ready[0]);
        // Waits 20, 57 and then 94 ms, so that each round kills at a different point of a write.
        usleep(static_cast<useconds_t>(20'000 + round * 37'000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The child must have died of the signal, not by ending on its own.
        ASSERT_TRUE(WIFSIGNALED(status));

        CatalogueStore store(file);
        auto read = store.read_list(all);
        ASSERT_TRUE(read && *read) << round;
        const auto& items = (*read)->items;
        // The list read back is one of the two whole lists, never part of one or a mixture.
        EXPECT_TRUE(items == first || items == second) << round << ": " << items.size() << " items";
    }
}
#endif

}  // namespace
}  // namespace cw::catalogue
