// The chart widget on its own: what the pointer, a click and the keys do, and what it draws.
#include "decoding/beacon_decoder.hpp"
#include "tests/ui/tooltip_reader.hpp"
#include "ui/chart_model.hpp"
#include "ui/telemetry_chart.hpp"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <vector>

using orvane::Quantity;
using orvane::TLM_Table;
using orvane::ui::ChartData;
using orvane::ui::TelemetryChart;

namespace {

// Pixels are counted by exact equality with these two colours, so they have to match what the
// chart paints; a blended edge pixel counts for neither.
const QColor BarColour(32, 96, 176);
const QColor MarkedColour(200, 40, 40);

// Goes from beacon text through the decoder to chart_data, so the tests expect what real codes
// give: a frame that begins with T1M stands for 7.15 V.
ChartData decoded(const char* text, Quantity quantity) {
    TLM_Table table;
    orvane::Decode_Beacon(text, table);
    return orvane::ui::chart_data(table, quantity);
}

/// Seven frames of 7.15 V.
const char* const SevenFrames = "T1MCAJXA01\r\nT1MCAJXA02\r\nT1MCAJXA03\r\nT1MCAJXA04\r\n"
                                "T1MCAJXA05\r\nT1MCAJXA06\r\nT1MCAJXA07";

} // namespace

class TelemetryChartTest : public QObject {
    Q_OBJECT

private:
    // Made anew in init and dropped in cleanup, so no test sees the data, mark or hovered bar of
    // the one before.
    std::unique_ptr<TelemetryChart> chart;

    /// The middle of `bar` at `value` on the chart's viewport.
    QPoint bar_point(int bar, double value) const {
        // mapToPosition answers in the chart item's coordinates, which serve as scene coordinates
        // as long as the chart lies at the scene's origin. mapFromScene then gives viewport
        // coordinates, the ones QTest needs for events sent to the viewport.
        auto* series = chart->chart()->series().front();
        const QPointF scene = chart->chart()->mapToPosition(QPointF(bar, value), series);
        return chart->mapFromScene(scene);
    }

    /// How many pixels of `colour` the grabbed chart has in the column of `bar`.
    int pixels_in_column(int bar, const QColor& colour) const {
        const QImage image = chart->grab().toImage();
        // The grabbed picture shows the whole widget with its frame, so the viewport's x is
        // carried over to the widget first.
        const int x = chart->viewport()->mapTo(chart.get(), bar_point(bar, 0)).x();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
        return count;
    }

    /// The tooltip shown when the pointer rests at `at` on the viewport.
    QString tooltip_at(const QPoint& at) {
        // The move comes first, so that the pointer is already at this point when the help event
        // asks for the tip.
        QTest::mouseMove(chart->viewport(), at);
        return tooltip_shown_at(chart->viewport(), at);
    }

private slots:
    void init() {
        chart = std::make_unique<TelemetryChart>();
        // The size is fixed because the pixel counts and label positions in the tests depend on
        // it.
        chart->resize(625, 265);
        chart->show();
        QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    }

    void cleanup() { chart.reset(); }

    void the_value_tooltip_stays_while_the_pointer_rests_on_a_bar() {
        chart->show_data(decoded(SevenFrames, Quantity::BatteryVoltage));
        // Pending layout work is done first, or bar_point could read positions from before the new
        // data.
        QApplication::processEvents();
        // Bars count from 0 and frames from 1, so bar 6 is frame 7; 3.5 lies about halfway up its
        // 7.15 V.
        const QPoint on_bar = bar_point(6, 3.5);
        QTest::mouseMove(chart->viewport(), on_bar);
        QTRY_COMPARE(chart->hovered_bar(), 6);
        // The widget's own tip comes a moment later; it must not replace the value.
        QCOMPARE(tooltip_at(on_bar), QStringLiteral("Frame 7: 7.15 V"));
        QCOMPARE(chart->toolTip(), QStringLiteral("graphical value"));
        const QPoint above_bars = bar_point(6, chart->data().scale.maximum * 0.98);
        // The move stands inside the retried expression, so it is repeated until the chart reports
        // no bar, for up to two seconds; the comma operator hands hovered_bar() on to the
        // comparison.
        QTRY_COMPARE_WITH_TIMEOUT(
            (QTest::mouseMove(chart->viewport(), above_bars), chart->hovered_bar()), -1, 2000);
        QCOMPARE(tooltip_at(above_bars), QStringLiteral("graphical value"));
    }

    void an_unknown_code_has_no_bar_and_its_tooltip_says_so() {
        chart->show_data(
            decoded("T1KCAJXA05\r\nT1K6AJXA05\r\nT1KEAJXA05", Quantity::SystemCurrent));
        QApplication::processEvents();
        // The unknown frame keeps its place with height 0, so the frame after it stays in the
        // third column.
        QCOMPARE(chart->bars()->at(1), 0.0);
        // Shows that bars are painted at all; without it the zero count in the next check would
        // also hold for a blank picture.
        QVERIFY(pixels_in_column(0, BarColour) > 20);
        QCOMPARE(pixels_in_column(1, BarColour), 0);
        // The pointer on the empty place of frame 2 reads why it is empty.
        const QPoint place = bar_point(1, chart->data().scale.maximum / 2);
        QCOMPARE(tooltip_at(place), QStringLiteral("Frame 2: unknown code 6"));
        QCOMPARE(tooltip_at(bar_point(0, 100)), QStringLiteral("Frame 1: 250 mA"));
        // Between two places the chart's own tip shows.
        QCOMPARE(tooltip_at(bar_point(0, 0) / 2 + bar_point(1, 0) / 2 - QPoint(0, 20)),
                 QStringLiteral("graphical value"));
    }

    void every_frame_axis_label_is_whole_inside_the_chart_data() {
        QTest::addColumn<int>("frames");
        // Each count becomes a row, and QtTest runs the test once per row with its own init and
        // cleanup.
        for (const int frames : {7, 95, 100000, 1000000}) {
            QTest::addRow("%d frames", frames) << frames;
        }
    }

    void every_frame_axis_label_is_whole_inside_the_chart() {
        QFETCH(int, frames);
        ChartData data;
        // The values are filled in by hand, which spares decoding a million frames; the scale has
        // to be set by hand too.
        data.values.assign(static_cast<std::size_t>(frames), 7.15);
        data.scale = orvane::ui::value_scale(0, 7.15);
        chart->show_data(data);
        QApplication::processEvents();
        auto* axis = qobject_cast<QCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).front());
        const QFontMetricsF metrics(axis->labelsFont());
        auto* series = chart->chart()->series().front();
        for (const QString& label : axis->categoriesLabels()) {
            const double x =
                chart->chart()->mapToPosition(QPointF(axis->endValue(label), 0), series).x();
            const double half = metrics.horizontalAdvance(label) / 2;
            QVERIFY2(x - half >= 0 && x + half <= chart->chart()->size().width(),
                     qPrintable(label));
        }
        // Without this check a chart that left the last label out would still pass the loop.
        QCOMPARE(axis->categoriesLabels().back(), QString::number(frames));
    }

    void a_click_on_a_bar_chooses_its_frame() {
        chart->show_data(decoded(SevenFrames, Quantity::BatteryVoltage));
        QApplication::processEvents();
        QSignalSpy chosen(chart.get(), &TelemetryChart::frame_chosen);
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, bar_point(4, 3.0));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.front().front().toInt(), 5);
    }

    void the_marked_frame_is_highlighted_and_the_keys_step_from_it() {
        chart->show_data(decoded(SevenFrames, Quantity::BatteryVoltage));
        QApplication::processEvents();
        // Frames count from 1 and bars from 0: marking frame 3 selects bar 2.
        chart->mark_frame(3);
        QCOMPARE(chart->bars()->selectedBars(), QList<int>{2});
        QApplication::processEvents();
        QVERIFY(pixels_in_column(2, MarkedColour) > 20);
        // Only the hairline edge that keeps thin bars visible stays in the bars' colour.
        QVERIFY(pixels_in_column(2, BarColour) <= 2);
        QVERIFY(pixels_in_column(3, BarColour) > 20);

        // New data keeps the mark on the frame.
        chart->show_data(decoded(SevenFrames, Quantity::Uptime));
        QCOMPARE(chart->bars()->selectedBars(), QList<int>{2});

        QSignalSpy chosen(chart.get(), &TelemetryChart::frame_chosen);
        chart->setFocus();
        QTest::keyClick(chart.get(), Qt::Key_Left);
        QTest::keyClick(chart.get(), Qt::Key_Right);
        QTest::keyClick(chart.get(), Qt::Key_End);
        QCOMPARE(chosen.count(), 3);
        // The keys announce a frame but leave the mark where it is: Left gives 2 and Right then
        // gives 4, both counted from the marked frame 3.
        QCOMPARE(chosen.at(0).front().toInt(), 2);
        QCOMPARE(chosen.at(1).front().toInt(), 4);
        QCOMPARE(chosen.at(2).front().toInt(), 7);
        // Frame 0 does not exist, so marking it takes the mark away.
        chart->mark_frame(0);
        QVERIFY(chart->bars()->selectedBars().isEmpty());
    }
};

QTEST_MAIN(TelemetryChartTest)
#include "telemetry_chart_test.moc"
