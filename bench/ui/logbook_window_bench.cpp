// How the logbook window feels on a logbook of a million receptions (ten years of 100,000):
// opening it to the first paint, on its last month and on the whole logbook; scrolling the
// table a page; zooming the chart over 100,000 points. Headless (offscreen), repainted.
#include "bench/support/logbook_fill.hpp"
#include "logbook/reception_browsing.hpp"
#include "ui/logbook_window.hpp"
#include "ui/reception_table_model.hpp"
#include "ui/reception_time_chart.hpp"

#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using orvane::ui::LogbookWindow;

constexpr int LargeLogbook = 1'000'000;

/// The logbook, made once per run; ORVANE_BENCH_LOGBOOK names a file to make once and keep.
const QString& large_logbook() {
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString kept = qEnvironmentVariable("ORVANE_BENCH_LOGBOOK");
        const QString file =
            kept.isEmpty() ? folder.filePath(QStringLiteral("large.sqlite")) : kept;
        if (!QFileInfo::exists(file)) {
            orvane::bench::fill_logbook(file, LargeLogbook);
        }
        return file;
    }();
    return path;
}

std::unique_ptr<LogbookWindow> open_window() {
    auto window = std::make_unique<LogbookWindow>(orvane::logbook::Logbook::open(large_logbook()),
                                                  orvane::output::Settings{}, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1180, 800);
    window->show();
    QCoreApplication::processEvents();
    window->repaint();
    return window;
}

/// From opening the file to the window painted on the logbook's last month.
void BM_OpenWindowOnMillionReceptions(benchmark::State& state) {
    large_logbook();
    for (auto _ : state) {
        auto window = open_window();
        state.PauseTiming();
        state.counters["rows_total"] = static_cast<double>(window->receptions().total());
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindowOnMillionReceptions)->Unit(benchmark::kMillisecond)->Iterations(5);

/// "All": the table and the chart on every one of the million receptions, painted.
void BM_ShowWholeLogbook(benchmark::State& state) {
    auto window = open_window();
    const auto span = orvane::logbook::time_span(window->logbook());
    for (auto _ : state) {
        window->set_time_range(*span);
        window->repaint();
        state.PauseTiming();
        state.counters["rows_total"] = static_cast<double>(window->receptions().total());
        window->set_time_range({span->to_utc_ms - 86'400'000, span->to_utc_ms});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowWholeLogbook)->Unit(benchmark::kMillisecond)->Iterations(3);

/// One page down the table of the whole logbook, fetching rows as the view asks, painted.
void BM_ScrollTablePage(benchmark::State& state) {
    auto window = open_window();
    const auto span = orvane::logbook::time_span(window->logbook());
    orvane::logbook::ReceptionFilter all;
    all.range = *span;
    window->receptions().set_filter(all);
    QTableView* table = window->reception_table();
    QScrollBar* bar = table->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep());
        QCoreApplication::processEvents();
        table->viewport()->repaint();
    }
    state.counters["rows_fetched"] = window->receptions().rowCount();
}
BENCHMARK(BM_ScrollTablePage)->Unit(benchmark::kMillisecond);

/// A wheel step in or out on a chart of 100,000 points (a year), painted.
void BM_ZoomChart100k(benchmark::State& state) {
    auto window = open_window();
    const auto span = orvane::logbook::time_span(window->logbook());
    orvane::logbook::ReceptionFilter year;
    year.range = orvane::logbook::TimeRange{span->to_utc_ms - 365LL * 86'400'000, span->to_utc_ms};
    auto rows = orvane::logbook::chart_rows(window->logbook(), year);
    state.counters["points"] = static_cast<double>(rows.size());
    orvane::ui::ReceptionTimeChart* chart = window->chart();
    chart->set_rows(std::move(rows));
    chart->viewport()->repaint();
    const QPointF centre = chart->viewport()->rect().center();
    bool in = true;
    for (auto _ : state) {
        chart->zoom_around(in ? 1.25 : 0.8, centre);
        chart->viewport()->repaint();
        in = !in;
    }
}
BENCHMARK(BM_ZoomChart100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's remembered sizes stay out of the user's settings.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
