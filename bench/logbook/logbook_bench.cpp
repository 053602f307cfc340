// The logbook's speed where a listener feels it: logging a beacon as it is heard, opening a
// logbook of years of passes, and one year of a quantity for a chart.
#include "bench/support/logbook_fill.hpp"
#include "logbook/logbook.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using orvane::logbook::Logbook;

constexpr int LargeLogbook = 1'000'000;
constexpr int YearOfReceptions = 100'000;

/// A logbook of a million receptions, ten years of 100,000, made once per run.
const QString& large_logbook() {
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("large.sqlite"));
        orvane::bench::fill_logbook(file, LargeLogbook);
        return file;
    }();
    return path;
}

void BM_AddOneReception(benchmark::State& state) {
    QTemporaryDir folder;
    const auto logbook = Logbook::open(folder.filePath(QStringLiteral("logbook.sqlite")));
    orvane::logbook::Reception r;
    r.line = QStringLiteral("T1KCAJXA05");
    r.source_kind = orvane::logbook::SourceKind::Live;
    r.source_name = QStringLiteral("USB Audio");
    r.confidences = {1, 1, 0.98, 1, 1, 0.97, 1, 1, 1, 0.99};
    qint64 time = 1'800'000'000'000;
    for (auto _ : state) {
        r.heard_utc_ms = time += 20'000;
        benchmark::DoNotOptimize(logbook->add(r));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddOneReception)->Unit(benchmark::kMicrosecond);

/// Opening the logbook and the first query a window makes: the passes of the last day.
void BM_OpenLargeLogbookToFirstQuery(benchmark::State& state) {
    const QString& path = large_logbook();
    const qint64 last = orvane::bench::reception_time({}, LargeLogbook - 1);
    for (auto _ : state) {
        const auto logbook = Logbook::open(path);
        benchmark::DoNotOptimize(
            logbook->passes(orvane::logbook::TimeRange{last - 86'400'000, last}));
        benchmark::DoNotOptimize(logbook->count());
    }
}
BENCHMARK(BM_OpenLargeLogbookToFirstQuery)->Unit(benchmark::kMillisecond);

void BM_YearOfOneQuantity(benchmark::State& state) {
    const auto logbook = Logbook::open(large_logbook());
    const orvane::bench::PassPlan plan;
    const orvane::logbook::TimeRange year{
        orvane::bench::reception_time(plan, 0),
        orvane::bench::reception_time(plan, YearOfReceptions - 1)};
    std::size_t points = 0;
    for (auto _ : state) {
        const auto series = logbook->series(orvane::Quantity::BatteryVoltage, year);
        points = series.size();
        benchmark::DoNotOptimize(series.data());
    }
    state.counters["points"] = static_cast<double>(points);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points));
}
BENCHMARK(BM_YearOfOneQuantity)->Unit(benchmark::kMillisecond);

/// All passes of the whole million: the logbook window's pass list without a time range.
void BM_AllPassesOfLargeLogbook(benchmark::State& state) {
    const auto logbook = Logbook::open(large_logbook());
    for (auto _ : state) {
        benchmark::DoNotOptimize(logbook->passes());
    }
}
BENCHMARK(BM_AllPassesOfLargeLogbook)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
