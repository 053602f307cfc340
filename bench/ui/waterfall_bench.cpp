// The waterfall's two speed goals: a frame (the spectra of 50 ms added and the window's plot
// painted) well within the 50 ms of 20 frames a second, and the decoder not held back by
// handing its spectra over.
#include "listening/spectrum_rows.hpp"
#include "morse/beacon_listener.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "ui/waterfall_history.hpp"
#include "ui/waterfall_view.hpp"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <utility>

namespace {

constexpr double BinHz = 15.625;
constexpr double FirstHz = 187.5;
constexpr int Bins = 162;
constexpr int Rows = 1500;

orvane::morse::BandSpectrum noisy_spectrum(double time_s, std::mt19937& rng) {
    orvane::morse::BandSpectrum s;
    s.time_s = time_s;
    s.first_bin_hz = FirstHz;
    s.bin_hz = BinHz;
    std::exponential_distribution<float> noise(1.0f);
    s.power.resize(Bins);
    for (float& p : s.power) {
        p = 1e-6f * noise(rng);
    }
    s.power[40] = 1e-2f;
    s.tone_hz = FirstHz + 40 * BinHz;
    s.tone_present = true;
    return s;
}

/// One frame at 20 frames a second: the 1.6 spectra of 50 ms taken from the decoder's buffer
/// into a full history, and the plot (with five labels) painted at `width` x `height`.
void BM_WaterfallFrame(benchmark::State& state) {
    std::mt19937 rng(1);
    orvane::ui::WaterfallHistory history(Rows, Bins, FirstHz, BinHz);
    double t = 0.0;
    for (int i = 0; i < Rows; ++i, t += 0.032) {
        history.add(noisy_spectrum(t, rng));
    }
    for (int i = 0; i < 5; ++i) {
        history.add_label({t - 8.0 * (i + 1), FirstHz + 40 * BinHz, QStringLiteral("T1AVZSXN1A")});
    }
    orvane::ui::WaterfallView view(history);
    view.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage canvas(view.size(), QImage::Format_RGB32);
    orvane::listening::SpectrumRows rows(2048);
    int frame = 0;
    for (auto _ : state) {
        // 50 ms hold 1 or 2 spectra of 32 ms.
        for (int k = 0; k < (frame % 5 == 4 ? 1 : 2); ++k, t += 0.032) {
            rows.push(noisy_spectrum(t, rng));
        }
        for (const auto& spectrum : rows.take().spectra) {
            history.add(spectrum);
        }
        view.render(&canvas);
        ++frame;
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_WaterfallFrame)
    ->ArgNames({"width", "height"})
    ->Args({900, 600})
    ->Args({1800, 1200})
    ->Unit(benchmark::kMillisecond);

/// Two minutes of a 20 WPM pass at 48 kHz decoded with its spectra handed to the waterfall's
/// buffer (1) or not wanted (0): the handing over must cost the decoder next to nothing.
void BM_DecodeWithSpectra(benchmark::State& state) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 0.0;
    recipe.sample_rate_hz = 48000.0;
    const orvane::cwgen::Recording recording =
        orvane::cwgen::render(orvane::cwgen::random_lines(12, 7), recipe);
    for (auto _ : state) {
        orvane::morse::BeaconListener listener(recording.sample_rate_hz);
        auto rows = std::make_shared<orvane::listening::SpectrumRows>(2048);
        if (state.range(0) != 0) {
            listener.set_spectrum_observer(
                [rows](orvane::morse::BandSpectrum spectrum) { rows->push(std::move(spectrum)); });
        }
        listener.push(recording.samples);
        listener.finish();
        benchmark::DoNotOptimize(listener.take_beacons());
    }
    state.counters["x_real_time"] = benchmark::Counter(
        recording.seconds() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DecodeWithSpectra)->ArgName("spectra")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
