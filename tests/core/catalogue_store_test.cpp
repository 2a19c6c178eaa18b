#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

std::vector<std::int64_t> instances_of(const std::vector<CatalogueItem>& items) {
    std::vector<std::int64_t> ids;
    for (const CatalogueItem& item : items)
        ids.push_back(item.instance_id);
    return ids;
}

const ListKey all{.user = "Night Owl", .kind = ListKind::Collection, .folder_id = 0};

TEST(CatalogueStore, OpensNothingUntilFirstUseThenKeepsListsWholePerUserAndList) {
    testing::ScratchFolder scratch;
    const auto file = catalogue_file(scratch.path());
    EXPECT_EQ(file, scratch / "CratewiseClient" / "catalogue.sqlite3");
    CatalogueStore store(file);
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));

    auto never = store.read_list(all);
    ASSERT_TRUE(never) << never.error().full_text();
    EXPECT_FALSE(*never);
    EXPECT_TRUE(std::filesystem::exists(file));
#ifndef _WIN32
    using std::filesystem::perms;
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
    ASSERT_TRUE(store.replace_list(all, items, 100));
    const ListKey other_user{.user = "night owl", .kind = ListKind::Collection, .folder_id = 0};
    const ListKey wantlist{.user = "Night Owl", .kind = ListKind::Wantlist, .folder_id = 0};
    ASSERT_TRUE(store.replace_list(other_user, {instance(1, 1, "Other")}, 100));

    CatalogueStore reopened(file);
    auto read = reopened.read_list(all);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->items, items);
    EXPECT_EQ((*read)->saved_seconds, 100);
    EXPECT_EQ(reopened.read_list(other_user).value()->items.size(), 1u);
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

    ASSERT_TRUE(store.add_newest(all, {instance(11, 1, "New 1"), instance(10, 1, "New 2")}, 2));
    EXPECT_EQ(instances_of(store.read_list(all).value()->items), (std::vector<std::int64_t>{11, 10, 7, 8}));
    EXPECT_EQ(store.read_list(all).value()->saved_seconds, 2);
    EXPECT_FALSE(store.add_newest({.user = "x"}, {instance(1, 1, "A")}, 2));

    const auto ids = [&](const ListKey& key) { return instances_of(store.read_list(key).value()->items); };
    using Ids = std::vector<std::int64_t>;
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
        ASSERT_TRUE(store.apply_change("Night Owl", ListKind::Collection, step.key, step.after)) << step.what;
        EXPECT_EQ(ids(all), step.all) << step.what;
        EXPECT_EQ(ids(folder1), step.folder1) << step.what;
        EXPECT_EQ(ids(folder2), step.folder2) << step.what;
    }
    EXPECT_EQ(store.read_list(all).value()->items[3].rating, 5);

    // Every entry of the user's lists, each once.
    auto everything = store.read_all("Night Owl", ListKind::Collection);
    ASSERT_TRUE(everything);
    EXPECT_EQ(everything->size(), 4u);
}

TEST(CatalogueStore, AFileThatIsNoDatabaseIsSetAsideAndANewCopyBegins) {
    testing::ScratchFolder scratch;
    const auto file = scratch / "c.sqlite3";
    testing::write_file(file, std::string(4096, 'x'));
    CatalogueStore store(file);
    auto read = store.read_list(all);
    ASSERT_TRUE(read) << read.error().full_text();
    EXPECT_FALSE(*read);
    EXPECT_EQ(testing::read_file(scratch / "c.sqlite3.broken"), std::string(4096, 'x'));
    EXPECT_TRUE(store.replace_list(all, {instance(1, 1, "A")}, 1));
}

TEST(CatalogueStore, AFolderThatCannotBeMadeIsAnError) {
    testing::ScratchFolder scratch;
    testing::write_file(scratch / "file", "not a folder");
    CatalogueStore store(scratch / "file" / "c.sqlite3");
    auto read = store.read_list(all);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), kStoreFailedMessage);
}

#ifndef _WIN32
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
    const auto second = numbered(2000, 10'000, "second");
    {
        CatalogueStore store(file);
        ASSERT_TRUE(store.replace_list(all, first, 1));
    }
    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            CatalogueStore store(file);
            for (int i = 0;; ++i) {
                if (i == 1)
                    (void)!write(ready[1], "w", 1);
                (void)store.replace_list(all, i % 2 == 0 ? second : first, 2);
            }
        }
        close(ready[1]);
        char signal_byte = 0;
        ASSERT_EQ(read(ready[0], &signal_byte, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(20'000 + round * 37'000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        CatalogueStore store(file);
        auto read = store.read_list(all);
        ASSERT_TRUE(read && *read) << round;
        const auto& items = (*read)->items;
        EXPECT_TRUE(items == first || items == second) << round << ": " << items.size() << " items";
    }
}
#endif

}  // namespace
}  // namespace cw::catalogue
