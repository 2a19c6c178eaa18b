// The local copy of a collection: the work done per key press in the filter, a refresh of an unchanged copy
// on this side of the network, and opening a stored copy on first use.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/catalogue/catalogue_store.hpp"
#include "core/catalogue/filter_sort.hpp"
#include "core/catalogue/list_loading.hpp"
#include "core/client/discogs_client.hpp"

namespace {

using namespace cw::catalogue;

// A collection of `count` entries with text of the usual lengths, some of it accented.
std::vector<CatalogueItem> collection(int count) {
    static const char* artists[] = {"Björk",    "Łona",      "Sigur Rós",   "Kraftwerk",       "Nina Simone",
                                    "The Cure", "Motörhead", "Café Tacvba", "Ennio Morricone", "Aphex Twin"};
    static const char* labels[] = {"One Little Indian", "Asfalt", "EMI", "Kling Klang", "Blue Note", "Warp"};
    std::vector<CatalogueItem> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        items.push_back(CatalogueItem{
            .release_id = 100'000 + i,
            .master_id = 50'000 + i / 3,
            .instance_id = 1'000'000 + i,
            .folder_id = 1 + i % 4,
            .folder_name = i % 4 == 0 ? "Uncategorized" : "Jazz",
            .artist = artists[i % 10],
            .title = "Record " + std::to_string(i) + " (Remastered Édition)",
            .label = labels[i % 6],
            .catalog_number = "CAT " + std::to_string(i * 7),
            .format = "Vinyl, LP, Album, Reissue\r\nCD, Album",
            .year = 1960 + i % 60,
            .fields = {{.id = 1, .name = "Media Condition", .value = "Very Good Plus (VG+)"},
                       {.id = 3, .name = "Notes", .value = "bought in Kraków, gatefold sleeve"}},
            .rating = i % 6,
            .date_added = "2020-01-01T00:00:00-08:00",
            .added_seconds = 1'577'865'600 + i,
            .resource_url = "https://api.discogs.com/releases/" + std::to_string(100'000 + i)});
    }
    return items;
}

// One key press: the query as typed so far, filtered and sorted over the whole list.
void BM_FilterKeyPress(benchmark::State& state) {
    const auto items = collection(static_cast<int>(state.range(0)));
    ItemIndex index(items);
    const std::string typed = "record 24";
    std::size_t key = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        key = key % typed.size() + 1;
        auto view = index.view(typed.substr(0, key), SortKey::Artist, SortDirection::Ascending);
        shown = view.size();
        benchmark::DoNotOptimize(view.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["last_shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_FilterKeyPress)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Folding every entry once, when a list is loaded or opened.
void BM_BuildFilterIndex(benchmark::State& state) {
    const auto items = collection(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ItemIndex index(items);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_BuildFilterIndex)->Arg(10'000)->Unit(benchmark::kMillisecond);

struct StoredCopy {
    std::filesystem::path folder;
    std::filesystem::path file;
    ListKey key{.user = "Night Owl", .kind = ListKind::Collection, .folder_id = 0};

    explicit StoredCopy(int count) {
        folder = std::filesystem::temp_directory_path() /
                 ("cratewise-bench-" + std::to_string(std::random_device()()));
        file = catalogue_file(folder);
        CatalogueStore store(file);
        (void)store.replace_list(key, collection(count), 1);
    }
    ~StoredCopy() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// The newest page as the service sends it for an unchanged copy: the copy's newest 100, newest first.
std::string newest_page(const std::vector<CatalogueItem>& items) {
    cw::Json releases = cw::Json::array();
    for (int i = 0; i < 100; ++i) {
        const CatalogueItem& item = items[items.size() - 1 - static_cast<std::size_t>(i)];
        releases.push_back({{"id", item.release_id},
                            {"instance_id", item.instance_id},
                            {"folder_id", item.folder_id},
                            {"rating", item.rating},
                            {"date_added", item.date_added},
                            {"basic_information",
                             {{"id", item.release_id},
                              {"master_id", item.master_id},
                              {"title", item.title},
                              {"year", item.year},
                              {"resource_url", item.resource_url},
                              {"artists", {{{"name", item.artist}}}},
                              {"labels", {{{"name", item.label}, {"catno", item.catalog_number}}}},
                              {"formats", {{{"name", "Vinyl"}, {"qty", "1"}, {"descriptions", {"LP"}}}}}}}});
    }
    cw::Json answer = {
        {"pagination",
         {{"page", 1}, {"pages", items.size() / 100}, {"per_page", 100}, {"items", items.size()}}},
        {"releases", releases}};
    return answer.dump();
}

// Refreshing an unchanged copy, all but the one request: read the copy's keys, read the newest page's bytes,
// find that nothing is new. Nothing is written.
void BM_RefreshUnchangedCopy(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    StoredCopy copy(count);
    const std::string page = newest_page(collection(count));
    CatalogueStore store(copy.file);
    std::size_t added = 0;
    for (auto _ : state) {
        auto stored = store.read_keys(copy.key);
        if (!stored || !*stored) {
            state.SkipWithError("no stored copy");
            break;
        }
        auto outcome = refresh(
            ListKind::Collection, **stored, [&](std::int64_t) -> cw::Result<cw::Paged<CatalogueItem>> {
                auto answer = cw::parse_answer(page);
                if (!answer)
                    return answer.error();
                return cw::Paged<CatalogueItem>{
                    cw::read_json_array(cw::json_member(*answer, "releases"), catalogue_item_from_instance),
                    cw::pagination_from_answer(*answer)};
            });
        if (!outcome || !outcome->whole) {
            state.SkipWithError("the refresh found changes");
            break;
        }
        added = outcome->added.size();
    }
    state.counters["items"] = count;
    state.counters["added"] = static_cast<double>(added);
}
BENCHMARK(BM_RefreshUnchangedCopy)->Arg(5'000)->Unit(benchmark::kMillisecond);

// The first use of a stored copy after start-up: open the database and read the list, then fold it for the
// filter.
void BM_OpenStoredCopy(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    StoredCopy copy(count);
    for (auto _ : state) {
        CatalogueStore store(copy.file);
        auto stored = store.read_list(copy.key);
        if (!stored || !*stored) {
            state.SkipWithError("no stored copy");
            break;
        }
        if (state.range(1) != 0) {
            ItemIndex index((*stored)->items);
            benchmark::DoNotOptimize(index.size());
        }
    }
    state.counters["items"] = count;
}
BENCHMARK(BM_OpenStoredCopy)
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->ArgNames({"items", "index"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
