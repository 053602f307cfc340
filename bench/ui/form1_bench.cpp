// How long the main window takes, headless, from a change of the beacon text until the frame
// text, the position and the chart show it (repainted), for logs of 100 to 1,000,000 frames;
// a paste against a bare text box given the same text.
#include "bench/support/beacon_log.hpp"
#include "ui/form1.hpp"
#include "ui/telemetry_chart.hpp"

#include <QApplication>
#include <QBarSet>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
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

/// Runs `step`, then the event loop until it is idle, and returns the longest of these in ms:
/// the longest time the window could not answer.
template <typename Step> double longest_block_ms(Step step, QWidget& window) {
    QElapsedTimer timer;
    timer.start();
    step();
    double longest = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // Until a round finds nearly nothing to do: what a paste leaves for later is done then.
    for (int round = 0; round < 1000; ++round) {
        timer.restart();
        QCoreApplication::processEvents();
        window.repaint();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        longest = std::max(longest, ms);
        if (ms < 0.5) {
            break;
        }
    }
    return longest;
}

/// A whole log pasted into an empty box.
void BM_Paste(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const QString log = make_log(frames);
    Window window;
    double longest = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        window.Text2->clear();
        window.settle();
        state.ResumeTiming();
        longest = std::max(longest,
                           longest_block_ms([&] { window.Text2->setPlainText(log); }, window.form));
    }
    state.counters["longest_block_ms"] = longest;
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

/// The same log pasted into a bare text box of the same size: what the toolkit alone needs.
void BM_PasteBareTextBox(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const QString log = make_log(frames);
    Window window;
    QPlainTextEdit bare;
    bare.setFont(window.Text2->font());
    bare.resize(window.Text2->size());
    bare.show();
    double longest = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        bare.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        longest = std::max(longest, longest_block_ms([&] { bare.setPlainText(log); }, bare));
    }
    state.counters["longest_block_ms"] = longest;
    state.counters["frames"] = frames;
}

/// One keystroke in a frame line at the start, middle or end of the log: Backspace takes the
/// frame's last character (the frame is gone, those after it move up one), the next keystroke
/// types it again. Timed from the key until the chart and the position show the change.
void BM_KeystrokeInFrame(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const auto where = state.range(1);
    Window window;
    window.Text2->setPlainText(make_log(frames));
    window.settle();
    QTextDocument* document = window.Text2->document();
    const int middle = document->blockCount() / 2;
    const int line = where == 0 ? 0 : where == 1 ? middle : document->blockCount() - 2;
    QTextBlock block = document->findBlockByNumber(line);
    // The nearest frame line, looking away from the end (the log's last line may be no frame).
    while (block.isValid() && !block.text().startsWith(QLatin1String("T1"))) {
        block = where == 2 ? block.previous() : block.next();
    }
    const QString text = block.text();
    const QChar last = text.back();
    bool removed = false;
    for (auto _ : state) {
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock);
        window.Text2->setTextCursor(cursor);
        if (removed) {
            QTest::keyClicks(window.Text2, QString(last));
        } else {
            QTest::keyClick(window.Text2, Qt::Key_Backspace);
        }
        removed = !removed;
        window.settle();
        state.PauseTiming();
        if (window.form.table().FrameCount() != (removed ? frames - 1 : frames)) {
            state.SkipWithError("the keystroke did not change the frames");
            break;
        }
        state.ResumeTiming();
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

void large(benchmark::internal::Benchmark* b) {
    b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Paste)->Apply(sizes)->Arg(1000000);
BENCHMARK(BM_PasteBareTextBox)->Apply(large);
BENCHMARK(BM_KeystrokeInFrame)
    ->ArgNames({"frames", "start_middle_end"})
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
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
