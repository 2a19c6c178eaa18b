// From the raw bytes of a search answer to the finished list lines, for a typical answer of 50 hits and for
// one as large as the read limit allows. This runs on the UI thread while the window waits, so the whole
// path counts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "answers.hpp"
#include "core/client/discogs_client.hpp"
#include "core/client/search.hpp"
#include "core/http/transport.hpp"
#include "core/text/text.hpp"

namespace {

using cw::Json;

// The worst case: a search answer as large as the read limit allows; an argument above 0 is a typical answer
// of that many hits.
const std::string& answer_bytes(int hits = 0) {
    static const std::string worst = cw::bench::search_answer(0);
    static const std::string typical = cw::bench::search_answer(50);
    if (hits == 0)
        return worst;
    if (hits != 50)
        std::abort();
    return typical;
}

std::vector<std::string> to_lines(const Json& answer) {
    static const cw::Localizer english{"en"};
    std::vector<std::string> lines;
    for (const cw::SearchResult& result : cw::search_results_from_answer(answer)) {
        lines.push_back(cw::result_line(result, english));
    }
    return lines;
}

void count_bytes(benchmark::State& state, int hits = 0) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer_bytes(hits).size()));
    state.counters["answer_bytes"] = static_cast<double>(answer_bytes(hits).size());
}

// The whole path: UTF-8 check (done by the transport), parse, records, lines.
void BM_SearchAnswerToLines(benchmark::State& state) {
    const int wanted = static_cast<int>(state.range(0));
    const std::string& bytes = answer_bytes(wanted);
    size_t hits = 0;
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
        auto lines = to_lines(*answer);
        hits = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["hits"] = static_cast<double>(hits);
    count_bytes(state, wanted);
}
BENCHMARK(BM_SearchAnswerToLines)->Arg(50)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SearchAnswerUtf8Check(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(cw::text::is_valid_utf8(answer_bytes()));
    count_bytes(state);
}
BENCHMARK(BM_SearchAnswerUtf8Check)->Unit(benchmark::kMillisecond);

// Parse with the nesting check and the service message rule.
void BM_SearchAnswerParse(benchmark::State& state) {
    for (auto _ : state) {
        auto answer = cw::parse_answer(answer_bytes());
        benchmark::DoNotOptimize(answer.ok());
    }
    count_bytes(state);
}
BENCHMARK(BM_SearchAnswerParse)->Unit(benchmark::kMillisecond);

void BM_SearchRecordsAndLines(benchmark::State& state) {
    const Json answer = Json::parse(answer_bytes());
    for (auto _ : state) {
        auto lines = to_lines(answer);
        benchmark::DoNotOptimize(lines.data());
    }
    count_bytes(state);
}
BENCHMARK(BM_SearchRecordsAndLines)->Unit(benchmark::kMillisecond);

}  // namespace
