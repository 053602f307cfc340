// Decoding speed on realistic logs: some lower case, spaces, and lines that are not frames.
#include "bench/support/beacon_log.hpp"
#include "decoding/beacon_decoder.hpp"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void set_counters(benchmark::State& state, const std::string& text,
                  const orvane::TLM_Table& table) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * table.FrameCount(), benchmark::Counter::kIsRate);
    state.counters["frames"] = table.FrameCount();
}

/// The same text again, as on a keystroke that changes no frame.
void BM_Redecode(benchmark::State& state) {
    const std::string text = orvane::bench::beacon_log(static_cast<int>(state.range(0)));
    orvane::TLM_Table table;
    orvane::Decode_Beacon(text, table);
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvane::Decode_Beacon(text, table));
    }
    set_counters(state, text, table);
}

/// A fresh table every time: the first decode of a pasted log.
void BM_FirstDecode(benchmark::State& state) {
    const std::string text = orvane::bench::beacon_log(static_cast<int>(state.range(0)));
    orvane::TLM_Table last;
    for (auto _ : state) {
        state.PauseTiming();
        last = orvane::TLM_Table();
        state.ResumeTiming();
        benchmark::DoNotOptimize(orvane::Decode_Beacon(text, last));
    }
    set_counters(state, text, last);
}

/// Every frame different from the table's: the whole text is written again.
void BM_DecodeChangedFrames(benchmark::State& state) {
    const std::string a = orvane::bench::beacon_log(static_cast<int>(state.range(0)));
    std::string b = a;
    for (std::size_t i = 0; i + 3 < b.size(); ++i) {
        if (b[i] == '\n' && b[i + 1] != 'Q') {
            b[i - 2] = b[i - 2] == '0' ? '1' : '0';
        }
    }
    orvane::TLM_Table table;
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvane::Decode_Beacon(flip ? a : b, table));
        flip = !flip;
    }
    set_counters(state, a, table);
}

BENCHMARK(BM_Redecode)->Arg(100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDecode)->Arg(100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeChangedFrames)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
