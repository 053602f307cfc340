// Decoding quality and speed of the Morse listener on generated beacon audio.
//
// Each quality case decodes one recording of many beacons at one SNR, speed and variant and
// reports, as counters: exact_pct (lines decoded exactly), cer_pct (character error rate,
// a missed line counting ten errors), false_lines and x_realtime (seconds of audio per
// second of CPU, one core). The field cases (variant index as in morse_bench_tool variants) add
// false lines per 100 beacons, the share of wrong characters at confidence >= 0.99, wrong lines
// printed per 100 beacons, and what an ideal receiver reads through deep fading. The latency
// cases report how long after a beacon's last key-up the listener hands it out when audio
// arrives in sound-card blocks.

#include "bench/morse/field_cell.hpp"
#include "bench/morse/field_variants.hpp"
#include "bench/morse/ideal_receiver.hpp"
#include "bench/morse/line_score.hpp"
#include "morse/beacon_format.hpp"
#include "morse/beacon_listener.hpp"
#include "morse/char_confidence.hpp"
#include "morse/keying_speed.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int BeaconsPerCase = 50;
constexpr int FieldBeaconsPerCase = 24;
constexpr std::size_t BlockFrames = 4096;
/// Noise alone as long as this many 20 WPM beacons, to count false lines per 100 beacons.
constexpr int NoiseOnlyBeacons = 400;
constexpr double BeaconSeconds20Wpm = 8.6;

void report(benchmark::State& state, const orvane::morsebench::LineScore& score,
            double audio_seconds) {
    state.counters["exact_pct"] = 100.0 * score.exact_share();
    state.counters["cer_pct"] = 100.0 * score.char_error_rate();
    state.counters["false_lines"] = score.false_lines;
    state.counters["x_realtime"] =
        benchmark::Counter(audio_seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Decode(benchmark::State& state) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = static_cast<double>(state.range(0));
    recipe.wpm = static_cast<double>(state.range(1));
    recipe.variant = static_cast<orvane::cwgen::Variant>(state.range(2));
    recipe.seed = static_cast<std::uint32_t>(1000 + 7 * state.range(0) + 31 * state.range(1) +
                                             101 * state.range(2));
    const std::vector<std::string> sent = orvane::cwgen::random_lines(BeaconsPerCase, recipe.seed);
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);
    std::vector<std::string> heard;
    for (auto _ : state) {
        heard = orvane::cwgen::lines_of(orvane::cwgen::listen(recording));
        benchmark::DoNotOptimize(heard.data());
    }
    report(state, orvane::morsebench::score_lines(sent, heard), recording.seconds());
}

void decode_cases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"snr", "wpm", "variant"});
    for (const int variant : {0, 1, 2}) {
        for (const int wpm : {15, 20, 25}) {
            for (int snr = 9; snr >= -12; snr -= 3) {
                bench->Args({snr, wpm, variant});
            }
        }
    }
    // The goals for 15 and 25 WPM lie 2 dB, and for drift 1 dB, above those at 20 WPM.
    for (const int wpm : {15, 25}) {
        bench->Args({-4, wpm, 0});
        bench->Args({-7, wpm, 0});
    }
    bench->Args({-5, 20, 1});
    bench->Args({-8, 20, 1});
}

BENCHMARK(BM_Decode)->Apply(decode_cases)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NoiseOnly(benchmark::State& state) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 0.0;
    recipe.seed = 4242;
    const orvane::cwgen::Recording noise =
        orvane::cwgen::render_noise(NoiseOnlyBeacons * BeaconSeconds20Wpm, recipe);
    std::size_t heard = 0;
    for (auto _ : state) {
        heard = orvane::cwgen::listen(noise).size();
    }
    state.counters["false_per_100"] = 100.0 * static_cast<double>(heard) / NoiseOnlyBeacons;
    state.counters["x_realtime"] =
        benchmark::Counter(noise.seconds(), benchmark::Counter::kIsIterationInvariantRate);
}

/// One field variant at one speed and SNR, scored as by morse_field_table, which prints the
/// same measures as tables and runs on several threads.
void BM_Field(benchmark::State& state) {
    const auto variants = orvane::morsebench::field_variants();
    const orvane::morsebench::CellSpec spec{
        &variants[static_cast<std::size_t>(state.range(0))], static_cast<double>(state.range(1)),
        static_cast<double>(state.range(2)), FieldBeaconsPerCase,
        static_cast<std::uint32_t>(5000 + 7919 * state.range(0) + 131 * state.range(1) +
                                   state.range(2) + 50)};
    orvane::morsebench::CellResult result;
    for (auto _ : state) {
        result = orvane::morsebench::run_cell(spec, orvane::morse::UncertainBelow,
                                              orvane::morsebench::ReadableMarkDb);
    }
    state.SetLabel(std::string(spec.variant->name));
    const auto per_100 = [&](int count) { return 100.0 * count / std::max(1, result.score.sent); };
    state.counters["exact_pct"] = 100.0 * result.score.exact_share();
    state.counters["cer_pct"] = 100.0 * result.score.char_error_rate();
    state.counters["false_per_100"] = per_100(result.score.false_lines);
    state.counters["sure_wrong_pct"] = result.wrong_chars > 0
                                           ? 100.0 * static_cast<double>(result.sure_wrong_chars) /
                                                 static_cast<double>(result.wrong_chars)
                                           : 0.0;
    state.counters["printed_wrong_per_100"] = per_100(result.printed_wrong_lines);
    state.counters["ideal_pct"] = per_100(result.ideal_lines);
    state.counters["ideal_exact_pct"] = per_100(result.ideal_exact);
    state.counters["lost_wrong_sure"] = result.lost_wrong_sure_chars;
    state.counters["x_realtime"] = result.cpu_s > 0 ? result.audio_s / result.cpu_s : 0.0;
}

void field_cases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"variant", "wpm", "snr"});
    const auto variants = orvane::morsebench::field_variants();
    for (std::size_t v = 0; v < variants.size(); ++v) {
        if (variants[v].kind == orvane::morsebench::VariantKind::Tone) {
            continue;
        }
        const bool keying = variants[v].kind == orvane::morsebench::VariantKind::Keying;
        for (const int wpm : keying ? std::vector<int>{12, 20, 30} : std::vector<int>{20}) {
            for (int snr = 9; snr >= -12; snr -= 3) {
                bench->Args({static_cast<long>(v), wpm, snr});
            }
        }
    }
}

BENCHMARK(BM_Field)->Apply(field_cases)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Ten minutes of CW traffic with no beacon (two QSOs, another beacon, T1 look-alikes) at an
/// SNR: every line heard is false, and four stations at once are the listener's hardest work.
void BM_Traffic(benchmark::State& state) {
    orvane::morsebench::CellResult result;
    for (auto _ : state) {
        result = orvane::morsebench::run_traffic(600.0, static_cast<double>(state.range(0)),
                                                 static_cast<std::uint32_t>(900 + state.range(0)),
                                                 orvane::morse::UncertainBelow);
    }
    state.counters["false_per_hour"] = 6.0 * result.score.false_lines;
    state.counters["printed_per_hour"] = 6.0 * result.printed_lines;
    state.counters["x_realtime"] = result.cpu_s > 0 ? result.audio_s / result.cpu_s : 0.0;
}

BENCHMARK(BM_Traffic)->ArgName("snr")->Arg(6)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_NoiseOnly)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Speed at common sample rates and channel counts, on -6 dB 20 WPM beacons.
void BM_Speed(benchmark::State& state) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = -6.0;
    recipe.sample_rate_hz = static_cast<double>(state.range(0));
    recipe.channels = static_cast<int>(state.range(1));
    const std::vector<std::string> sent = orvane::cwgen::random_lines(10, 99);
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);
    std::vector<std::string> heard;
    for (auto _ : state) {
        heard = orvane::cwgen::lines_of(orvane::cwgen::listen(recording));
    }
    report(state, orvane::morsebench::score_lines(sent, heard), recording.seconds());
}

BENCHMARK(BM_Speed)
    ->ArgNames({"rate", "channels"})
    ->Args({8000, 1})
    ->Args({11025, 1})
    ->Args({44100, 2})
    ->Args({48000, 1})
    ->Args({96000, 2})
    ->Unit(benchmark::kMillisecond);

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/// Memory over a long stream: the same two minutes of beacons pushed again and again.
void BM_LongStream(benchmark::State& state) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = -3.0;
    const orvane::cwgen::Recording block =
        orvane::cwgen::render(orvane::cwgen::random_lines(14, 5), recipe);
    const long minutes = state.range(0);
    long growth = 0;
    std::size_t heard = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        orvane::morse::BeaconListener listener(block.sample_rate_hz);
        long settled = 0;
        heard = 0;
        seconds = 0.0;
        for (int round = 0; seconds < 60.0 * static_cast<double>(minutes); ++round) {
            for (std::size_t at = 0; at < block.samples.size(); at += BlockFrames) {
                listener.push(std::span<const float>(block.samples)
                                  .subspan(at, std::min(BlockFrames, block.samples.size() - at)));
            }
            heard += listener.take_beacons().size();
            seconds += block.seconds();
            const long now = resident_kib();
            if (round == 0) {
                settled = now;
            }
            growth = std::max(growth, now - settled);
        }
        listener.finish();
        heard += listener.take_beacons().size();
    }
    state.counters["rss_growth_kib"] = static_cast<double>(growth);
    state.counters["beacons"] = static_cast<double>(heard);
    state.counters["x_realtime"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_LongStream)
    ->ArgName("minutes")
    ->Arg(10)
    ->Arg(120)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

/// Seconds from a line's first key-down to its last key-up at `wpm`.
double keyed_seconds(const std::string& line, double wpm) {
    int units = (static_cast<int>(line.size()) - 1) * orvane::morse::CharacterGapUnits;
    for (const char letter : line) {
        units += orvane::morse::pattern_units(
            orvane::morse::Alphabet[static_cast<std::size_t>(orvane::morse::symbol_index(letter))]
                .pattern);
    }
    return units * orvane::morse::unit_seconds(wpm);
}

/// Release latency when listening live: the audio goes in 20 ms blocks, take_beacons() after
/// each, and each line's latency is the audio pushed when it comes out less the end of its
/// keying. Case 0 sends beacons one after another, case 1 each alone between 20 s of noise.
void BM_ReleaseLatency(benchmark::State& state) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = -3.0;
    recipe.wpm = static_cast<double>(state.range(0));
    recipe.seed = static_cast<std::uint32_t>(300 + state.range(0) + 7 * state.range(1));
    const bool alone = state.range(1) == 1;
    std::vector<orvane::cwgen::Recording> parts;
    if (alone) {
        recipe.lead_s = 20.0;
        recipe.tail_s = 20.0;
        for (int repeat = 0; repeat < 5; ++repeat) {
            recipe.seed += 1;
            parts.push_back(
                orvane::cwgen::render(orvane::cwgen::random_lines(1, recipe.seed), recipe));
        }
    } else {
        parts.push_back(
            orvane::cwgen::render(orvane::cwgen::random_lines(10, recipe.seed), recipe));
    }
    constexpr double BlockSeconds = 0.02;
    double latency_sum = 0.0;
    double latency_max = 0.0;
    int released = 0;
    int sent = 0;
    for (auto _ : state) {
        latency_sum = 0.0;
        latency_max = 0.0;
        released = 0;
        sent = 0;
        for (const orvane::cwgen::Recording& part : parts) {
            orvane::morse::BeaconListener listener(part.sample_rate_hz);
            const auto block = static_cast<std::size_t>(BlockSeconds * part.sample_rate_hz);
            sent += static_cast<int>(part.lines.size());
            for (std::size_t at = 0; at < part.samples.size(); at += block) {
                listener.push(std::span<const float>(part.samples)
                                  .subspan(at, std::min(block, part.samples.size() - at)));
                for (const orvane::morse::HeardBeacon& beacon : listener.take_beacons()) {
                    const auto line =
                        std::find_if(part.lines.begin(), part.lines.end(),
                                     [&](const orvane::cwgen::PlacedLine& p) {
                                         return std::abs(p.start_s - beacon.time_offset_s) < 0.5;
                                     });
                    if (line == part.lines.end()) {
                        continue;
                    }
                    const double latency = listener.seconds_heard() - line->start_s -
                                           keyed_seconds(line->line, recipe.wpm);
                    latency_sum += latency;
                    latency_max = std::max(latency_max, latency);
                    ++released;
                }
            }
        }
    }
    state.counters["latency_mean_s"] = released > 0 ? latency_sum / released : 0.0;
    state.counters["latency_max_s"] = latency_max;
    state.counters["released_pct"] = 100.0 * released / std::max(1, sent);
}

BENCHMARK(BM_ReleaseLatency)
    ->ArgNames({"wpm", "alone"})
    ->ArgsProduct({{10, 15, 20, 25, 35}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
