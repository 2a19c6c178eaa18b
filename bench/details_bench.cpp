// From the raw bytes of a release answer (a typical one of 30 tracks, a large one of 2000) to the finished
// texts of the details tab. These run on the UI thread while the window waits, so the whole path counts.
#include <benchmark/benchmark.h>

#include <string>

#include "answers.hpp"
#include "core/client/discogs_client.hpp"
#include "core/client/entities.hpp"
#include "core/details/entity_details.hpp"

namespace {

using cw::Json;

std::string release_bytes(int tracks) {
    return cw::bench::release_answer(tracks);
}

const cw::Localizer english{"en"};

void BM_ReleaseBytesToTexts(benchmark::State& state) {
    const std::string bytes = release_bytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto answer = cw::parse_answer(bytes);
        if (!answer) {
            state.SkipWithError("parse failed");
            break;
        }
        cw::EntityDetails details = cw::release_details(*answer, 123456, english);
        std::string text = cw::compose_details_text(details, english);
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(details.raw_json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["answer_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReleaseBytesToTexts)->Arg(30)->Arg(2000)->Unit(benchmark::kMillisecond);

// The stages on their own, to see where the time goes.
void BM_ParseOnly(benchmark::State& state) {
    const std::string bytes = release_bytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto answer = cw::parse_answer(bytes);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ParseOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RenderReleaseOnly(benchmark::State& state) {
    const Json answer = Json::parse(release_bytes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        cw::EntityDetails details = cw::render_release(answer, 123456, english);
        benchmark::DoNotOptimize(details);
    }
}
BENCHMARK(BM_RenderReleaseOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RawJsonOnly(benchmark::State& state) {
    const Json answer = Json::parse(release_bytes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::string text = cw::raw_json(answer);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_RawJsonOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ComposeOnly(benchmark::State& state) {
    const cw::EntityDetails details =
        cw::render_release(Json::parse(release_bytes(static_cast<int>(state.range(0)))), 123456, english);
    for (auto _ : state) {
        std::string text = cw::compose_details_text(details, english);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ComposeOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
