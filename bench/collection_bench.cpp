// From the raw bytes of a collection page of 100 items (the page size the program asks for) to the finished
// list lines. This runs on the UI thread while the window waits, so the whole path counts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "answers.hpp"
#include "core/client/collection.hpp"
#include "core/client/discogs_client.hpp"
#include "core/text/text.hpp"

namespace {

void BM_CollectionPageToLines(benchmark::State& state) {
    const std::string bytes = cw::bench::collection_page(static_cast<int>(state.range(0)));
    const cw::Localizer english{"en"};
    size_t items = 0;
    for (auto _ : state) {
        if (!cw::text::is_valid_utf8(bytes)) {
            state.SkipWithError("not UTF-8");
            break;
        }
        auto answer = cw::parse_answer(bytes);
        if (!answer) {
            state.SkipWithError("parse failed");
            break;
        }
        auto records =
            cw::read_json_array(cw::json_member(*answer, "releases"), cw::collection_item_from_json);
        std::vector<std::string> lines;
        lines.reserve(records.size());
        for (const cw::CollectionItem& item : records)
            lines.push_back(cw::collection_item_line(item, english));
        items = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["answer_bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CollectionPageToLines)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
