// How long the main window takes, headless, from a change of the beacon text until the frame
// text, the position and the chart show it (repainted), for logs of 100 to 100,000 frames.
#include "bench/support/beacon_log.hpp"
#include "ui/form1.hpp"
#include "ui/telemetry_chart.hpp"

#include <QApplication>
#include <QBarSet>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

/// The benchmarks' log, with the line ends the text box keeps.
QString make_log(int frames) {
    return QString::fromStdString(orvane::bench::beacon_log(frames, "\n"));
}

/// The window with its controls, shown on the offscreen screen.
struct Window {
    orvane::ui::Form1 form;
    QPlainTextEdit* Text2 = form.findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
    QLabel* Label2 = form.findChild<QLabel*>(QStringLiteral("Label2"));
    orvane::ui::TelemetryChart* chart =
        form.findChild<orvane::ui::TelemetryChart*>(QStringLiteral("MSChart1"));

    Window() {
        form.show();
        settle();
    }
    /// What the event loop does after an edit: deferred chart updates, then the repaint.
    void settle() {
        QCoreApplication::processEvents();
        form.repaint();
    }
    void type_at_end(Qt::Key key, char text = 0) {
        Text2->moveCursor(QTextCursor::End);
        if (text != 0) {
            QTest::keyClick(Text2, text);
        } else {
            QTest::keyClick(Text2, key);
        }
    }
};

void report(benchmark::State& state, const Window& window, int frames) {
    state.counters["frames"] = frames;
    state.SetLabel(window.Label2->text().toStdString());
}

/// A whole log pasted into an empty box.
void BM_Paste(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const QString log = make_log(frames);
    Window window;
    for (auto _ : state) {
        state.PauseTiming();
        window.Text2->clear();
        window.settle();
        state.ResumeTiming();
        window.Text2->setPlainText(log);
        window.settle();
    }
    if (window.chart->layout().frames != frames ||
        window.chart->bars()->count() != window.chart->layout().bars) {
        state.SkipWithError(("the chart does not hold every frame: " +
                             std::to_string(window.chart->layout().frames) + " frames, " +
                             std::to_string(window.chart->bars()->count()) + " bars of " +
                             std::to_string(window.chart->layout().bars))
                                .c_str());
    }
    report(state, window, frames);
}

/// One keystroke at the end of the log that completes no frame (typing, then Backspace).
void BM_KeystrokeNoNewFrame(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    Window window;
    window.Text2->setPlainText(make_log(frames) + QStringLiteral("T1KC"));
    window.settle();
    bool typed = false;
    for (auto _ : state) {
        if (typed) {
            window.type_at_end(Qt::Key_Backspace);
        } else {
            window.type_at_end(Qt::Key_A, 'a');
        }
        typed = !typed;
        window.settle();
    }
    report(state, window, frames);
}

/// One keystroke that completes frame N + 1 at the end of the log.
void BM_KeystrokeNewFrame(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    Window window;
    window.Text2->setPlainText(make_log(frames) + QStringLiteral("T1KCAJXA0"));
    window.settle();
    for (auto _ : state) {
        window.type_at_end(Qt::Key_5, '5');
        window.settle();
        state.PauseTiming();
        if (window.form.table().FrameCount() != frames + 1) {
            state.SkipWithError("the keystroke completed no frame");
            break;
        }
        window.type_at_end(Qt::Key_Backspace);
        window.settle();
        state.ResumeTiming();
    }
    report(state, window, frames);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Paste)->Apply(sizes);
BENCHMARK(BM_KeystrokeNoNewFrame)->Apply(sizes);
BENCHMARK(BM_KeystrokeNewFrame)->Apply(sizes);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
