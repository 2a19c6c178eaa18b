// How far our parser is from a fast one on the same bytes: nlohmann/json (with the nesting check and the
// service-message rule) next to simdjson's DOM parser, which only builds its own read-only tree. simdjson is
// the floor, not a candidate drop-in: the program's JSON model, raw view and key order come from nlohmann.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "answers.hpp"
#include "core/client/discogs_client.hpp"

namespace {

enum Answer { Search50, Release30, Collection100, SearchWorst, Release2000 };

const std::string& answer_bytes(int which) {
    static const std::string answers[] = {
        cw::bench::search_answer(50), cw::bench::release_answer(30),   cw::bench::collection_page(100),
        cw::bench::search_answer(0),  cw::bench::release_answer(2000),
    };
    return answers[which];
}

void label(benchmark::State& state) {
    static const char* names[] = {"search 50 hits", "release 30 tracks", "collection 100 items",
                                  "search 10 MiB", "release 2000 tracks"};
    const std::string& bytes = answer_bytes(static_cast<int>(state.range(0)));
    state.SetLabel(names[state.range(0)]);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["answer_bytes"] = static_cast<double>(bytes.size());
}

void BM_ParseOurs(benchmark::State& state) {
    const std::string& bytes = answer_bytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto answer = cw::parse_answer(bytes);
        benchmark::DoNotOptimize(answer.ok());
    }
    label(state);
}

void BM_ParseSimdjson(benchmark::State& state) {
    const simdjson::padded_string bytes(answer_bytes(static_cast<int>(state.range(0))));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(bytes).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    label(state);
}

BENCHMARK(BM_ParseOurs)->DenseRange(Search50, Release2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseSimdjson)->DenseRange(Search50, Release2000)->Unit(benchmark::kMicrosecond);

}  // namespace
