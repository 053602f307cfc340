// How long the main window takes, headless, from a change of the beacon text until the frame
// text, the position and the chart show it (repainted), for logs of 100 to 1,000,000 frames;
// a paste and an open against a bare text box given the same text, each with the longest time
// the window could not answer.
#include "bench/support/beacon_log.hpp"
#include "ui/form1.hpp"
#include "ui/piecewise_insert.hpp"
#include "ui/telemetry_chart.hpp"

#include <QApplication>
#include <QBarSet>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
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

/// Runs `step`, then the event loop until `done()` and the loop is idle, a 0-ms timer beating in
/// it all along. Returns the longest time between two beats in ms: the longest the window could
/// not answer, `step` included.
template <typename Step, typename Done> double longest_stall_ms(Step step, Done done) {
    QElapsedTimer clock;
    QEventLoop loop;
    QTimer beat;
    beat.setInterval(0);
    qint64 last = 0;
    double longest = 0.0;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = static_cast<double>(now - last) / 1e6;
        longest = std::max(longest, gap);
        last = now;
        // Nearly nothing done in a turn: what the change left for later is done.
        if (gap < 0.5 && done()) {
            loop.quit();
        }
    });
    beat.start();
    clock.start();
    step();
    loop.exec();
    return longest;
}

/// True once the window is done with a text of `frames` frames: the box takes typing again and
/// the chart holds them all.
bool holds_all(const Window& window, int frames) {
    return !window.Text2->isReadOnly() && window.form.table().FrameCount() == frames &&
           window.chart->layout().frames == frames;
}

void check_chart(benchmark::State& state, const Window& window, int frames) {
    if (window.chart->layout().frames != frames ||
        window.chart->bars()->count() != window.chart->layout().bars) {
        state.SkipWithError(("the chart does not hold every frame: " +
                             std::to_string(window.chart->layout().frames) + " frames, " +
                             std::to_string(window.chart->bars()->count()) + " bars of " +
                             std::to_string(window.chart->layout().bars))
                                .c_str());
    }
}

/// An empty beacon box, as after the window opened.
void empty(Window& window) {
    window.Text2->clear();
    window.settle();
}

/// A whole log pasted (Ctrl+V) into an empty box.
void BM_Paste(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const QString log = make_log(frames);
    Window window;
    double longest = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        empty(window);
        QApplication::clipboard()->setText(log);
        state.ResumeTiming();
        longest = std::max(longest, longest_stall_ms([&] { window.Text2->paste(); },
                                                     [&] { return holds_all(window, frames); }));
    }
    state.counters["longest_stall_ms"] = longest;
    check_chart(state, window, frames);
    report(state, window, frames);
}

/// A whole log opened (File > Open, a drop, Open Recent) into an empty box, or over the same
/// log opened before.
void BM_Open(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const bool over_a_log = state.range(1) != 0;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("beacons.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.write(make_log(frames).toUtf8()) ||
        !file.flush()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    Window window;
    if (over_a_log) {
        window.form.load_file(path);
        while (window.form.loading()) {
            QCoreApplication::processEvents();
        }
    }
    double longest = 0.0;
    for (auto _ : state) {
        if (!over_a_log) {
            state.PauseTiming();
            empty(window);
            state.ResumeTiming();
        }
        longest = std::max(longest, longest_stall_ms([&] { window.form.load_file(path); },
                                                     [&] { return holds_all(window, frames); }));
    }
    state.counters["longest_stall_ms"] = longest;
    check_chart(state, window, frames);
    report(state, window, frames);
}

/// A bare text box of the window's box size and font, shown on the offscreen screen.
struct BareBox {
    QPlainTextEdit box;
    explicit BareBox(const Window& window) {
        box.setFont(window.Text2->font());
        box.resize(window.Text2->size());
        box.show();
        QCoreApplication::processEvents();
    }
};

/// The same log given to a bare text box at once: what the toolkit alone needs.
void BM_PasteBareTextBox(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const QString log = make_log(frames);
    Window window;
    BareBox bare(window);
    double longest = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        bare.box.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        longest = std::max(
            longest, longest_stall_ms([&] { bare.box.setPlainText(log); }, [] { return true; }));
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["frames"] = frames;
}

/// The same log put into a bare text box a piece at a time as the window does: the part of the
/// window's longest stall that is the toolkit's own.
void BM_PiecewiseBareTextBox(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const QString log = make_log(frames);
    Window window;
    BareBox bare(window);
    double longest = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        bare.box.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        std::unique_ptr<orvane::ui::PiecewiseInsert> insert;
        longest = std::max(longest, longest_stall_ms(
                                        [&] {
                                            insert = std::make_unique<orvane::ui::PiecewiseInsert>(
                                                bare.box.textCursor(), log);
                                        },
                                        [&] { return insert->done(); }));
    }
    state.counters["longest_stall_ms"] = longest;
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
BENCHMARK(BM_Open)
    ->ArgNames({"frames", "over_a_log"})
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteBareTextBox)->Apply(large);
BENCHMARK(BM_PiecewiseBareTextBox)->Apply(large);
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
