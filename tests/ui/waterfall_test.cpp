// The Waterfall window with a recording of a drifting beacon and a second station: both traces
// shown and decoded, the followed one marked, every line labelled beside its trace, a click
// locks the decoder to a trace, Auto and the speed choice, and the window's size remembered.
#include "listening/listener_controls.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/ui/private_home.hpp"
#include "ui/form1.hpp"
#include "ui/hearing_controller.hpp"
#include "ui/waterfall_view.hpp"
#include "ui/waterfall_window.hpp"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

using orvane::ui::Form1;
using orvane::ui::WaterfallWindow;

namespace {

constexpr double SecondHz = 1500.0;

/// A pass: a beacon drifting from 900 Hz down at 3 Hz/s, and a second station sending other
/// lines on a steady 1500 Hz, a little weaker.
struct Pass {
    QString path;
    QStringList drifting;
    QStringList second;
};

Pass write_pass(const QString& folder) {
    orvane::cwgen::Recipe drifting;
    drifting.variant = orvane::cwgen::Variant::Drift;
    drifting.snr_db = 6.0;
    drifting.seed = 5;
    drifting.tail_s = 4.0;
    orvane::cwgen::Recording audio =
        orvane::cwgen::render(orvane::cwgen::random_lines(3, 51), drifting);
    orvane::cwgen::Recipe second;
    second.tone_hz = SecondHz;
    second.wpm = 24.0;
    second.lead_s = 4.0;
    second.amplitude = 0.35;
    const orvane::cwgen::Recording other =
        orvane::cwgen::render(orvane::cwgen::random_lines(3, 52), second);
    orvane::cwgen::mix_into(audio, other);
    orvane::cwgen::scale_to_peak(audio, 0.9);
    Pass pass{folder + QStringLiteral("/pass.wav"), {}, {}};
    orvane::cwgen::write_sound_file(QFile::encodeName(pass.path).toStdString(), audio,
                                    orvane::cwgen::FileKind::Wav16);
    for (const auto& placed : audio.lines) {
        pass.drifting << QString::fromStdString(placed.line);
    }
    for (const auto& placed : other.lines) {
        pass.second << QString::fromStdString(placed.line);
    }
    return pass;
}

/// The lines of both stations, sorted.
QStringList both_stations(const Pass& pass) {
    QStringList lines = pass.drifting + pass.second;
    lines.sort();
    return lines;
}

/// Share of the picture's pixels in the followed tone's colour.
double tone_marks(const QImage& picture) {
    int marked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            marked += c.red() > 200 && c.green() < 90 && c.blue() > 150 ? 1 : 0;
        }
    }
    return static_cast<double>(marked) / (picture.width() * picture.height());
}

} // namespace

class WaterfallTest : public QObject {
    Q_OBJECT

private:
    PrivateHome home;
    QTemporaryDir folder;
    Pass pass;
    std::unique_ptr<Form1> form;

    WaterfallWindow& open_waterfall() {
        form->findChild<QAction*>(QStringLiteral("ShowWaterfall"))->trigger();
        auto* window = form->findChild<WaterfallWindow*>(QStringLiteral("Waterfall"));
        return *window;
    }
    QStringList heard_lines() const {
        return form->findChild<QPlainTextEdit*>(QStringLiteral("Text2"))
            ->toPlainText()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void read_pass() {
        QVERIFY(form->hearing().open_recording(pass.path));
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 60000);
    }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        pass = write_pass(folder.path());
    }
    void init() {
        form = std::make_unique<Form1>(folder.path());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void shows_both_traces_the_followed_one_marked_and_every_line_labelled() {
        WaterfallWindow& waterfall = open_waterfall();
        QVERIFY(waterfall.isVisible());
        QCOMPARE(waterfall.windowTitle(), QStringLiteral("Waterfall"));
        read_pass();
        waterfall.take_spectra();
        QStringList heard = heard_lines(); // each tone is decoded on a track of its own
        heard.sort();
        QCOMPARE(heard, both_stations(pass));

        const orvane::ui::WaterfallHistory& history = waterfall.history();
        QVERIFY(history.filled() > 500);
        // Each trace is found where it is now: the drifting one some 75 Hz below its start.
        const int ten_seconds_ago = static_cast<int>(10.0 * history.rows_per_second());
        const double second = orvane::ui::tone_for_click(history, SecondHz + 20.0, ten_seconds_ago);
        QVERIFY2(std::abs(second - SecondHz) < 16.0, qPrintable(QString::number(second)));
        const double drift_now = *history.tone_at(history.filled() / 2);
        QVERIFY2(drift_now < 880.0 && drift_now > 780.0, qPrintable(QString::number(drift_now)));
        // Every line heard is labelled at its time beside its own trace.
        QCOMPARE(static_cast<int>(history.labels().size()), both_stations(pass).size());
        for (const auto& label : history.labels()) {
            if (pass.second.contains(label.line)) {
                QVERIFY2(std::abs(label.tone_hz - SecondHz) < 16.0,
                         qPrintable(QString::number(label.tone_hz)));
            } else {
                QVERIFY(pass.drifting.contains(label.line));
                QVERIFY2(label.tone_hz < 910.0 && label.tone_hz > 700.0,
                         qPrintable(QString::number(label.tone_hz)));
            }
        }

        waterfall.resize(900, 600);
        QTest::qWait(100);
        const QImage picture = waterfall.grab().toImage();
        picture.save(QStringLiteral("waterfall_offscreen.png"));
        QVERIFY2(tone_marks(picture) > 0.0005, qPrintable(QString::number(tone_marks(picture))));
    }

    void a_click_on_the_second_trace_decodes_it_and_auto_returns() {
        WaterfallWindow& waterfall = open_waterfall();
        read_pass();
        waterfall.take_spectra();
        auto* view = waterfall.findChild<orvane::ui::WaterfallView*>();
        const orvane::ui::WaterfallScale scale = view->scale();
        // Beside the trace, half a minute ago.
        QTest::mouseClick(view, Qt::LeftButton, {},
                          QPoint(static_cast<int>(scale.x_of(SecondHz - 25.0)),
                                 static_cast<int>(scale.y_of(10.0))));
        const std::optional<double> locked = form->hearing().controls().locked_tone();
        QVERIFY(locked);
        QVERIFY2(std::abs(*locked - SecondHz) < 16.0, qPrintable(QString::number(*locked)));
        auto* automatic = waterfall.findChild<QPushButton*>(QStringLiteral("WaterfallAuto"));
        QVERIFY(automatic->isEnabled());

        // Read again, the locked station's lines are the ones heard.
        form->findChild<QPlainTextEdit*>(QStringLiteral("Text2"))->clear();
        read_pass();
        QCOMPARE(heard_lines(), pass.second);

        // The keys move the lock: Right a bin up, Shift+Left ten down.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(*form->hearing().controls().locked_tone(), *locked + 15.0);
        QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(*form->hearing().controls().locked_tone(), *locked + 15.0 - 150.0);

        automatic->click();
        QVERIFY(!form->hearing().controls().locked_tone());
        QVERIFY(!automatic->isEnabled());
    }

    void the_speed_is_automatic_or_fixed() {
        WaterfallWindow& waterfall = open_waterfall();
        auto* speed = waterfall.findChild<QComboBox*>(QStringLiteral("WaterfallSpeed"));
        QCOMPARE(speed->currentText(), QStringLiteral("Automatic"));
        QCOMPARE(speed->itemText(1), QStringLiteral("10 WPM"));
        QCOMPARE(speed->itemText(speed->count() - 1), QStringLiteral("35 WPM"));
        speed->setCurrentIndex(speed->findText(QStringLiteral("20 WPM")));
        QCOMPARE(form->hearing().controls().fixed_speed(), std::optional<double>(20.0));
        speed->setCurrentIndex(0);
        QVERIFY(!form->hearing().controls().fixed_speed());
    }

    void beacons_heard_before_it_opens_are_labelled_too() {
        read_pass();
        const WaterfallWindow& waterfall = open_waterfall();
        QCOMPARE(static_cast<int>(waterfall.history().labels().size()), both_stations(pass).size());
        QVERIFY(waterfall.history().filled() > 500);
    }

    void says_nothing_is_decoded_once_the_recording_ends() {
        WaterfallWindow& waterfall = open_waterfall();
        const auto* tone = waterfall.findChild<QLabel*>(QStringLiteral("WaterfallTone"));
        QCOMPARE(tone->text(), QStringLiteral("Nothing is being decoded"));
        QVERIFY(form->hearing().open_recording(pass.path));
        QVERIFY(tone->text().startsWith(QStringLiteral("Decoding the strongest tone")));
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 60000);
        waterfall.take_spectra(); // the last spectra arrive after the end
        QCOMPARE(tone->text(), QStringLiteral("Nothing is being decoded"));
    }

    // It takes the icon from the main window it belongs to; this guards that it keeps one.
    void shows_the_program_icon() {
        const QIcon icon = open_waterfall().windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(32).toImage(), form->windowIcon().pixmap(32).toImage());
    }

    // Run also at QT_SCALE_FACTOR=2, where the screen is smaller than the controls row wants.
    void its_first_size_fits_the_screen() {
        QSettings(QStringLiteral("orvane-decoder"), QStringLiteral("waterfall-window"))
            .remove(QStringLiteral("geometry"));
        const WaterfallWindow& waterfall = open_waterfall();
        const QRect available = waterfall.screen()->availableGeometry();
        QVERIFY2(waterfall.width() <= available.width() && waterfall.height() <= available.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(waterfall.width())
                                .arg(waterfall.height())
                                .arg(available.width())
                                .arg(available.height())));
    }

    void its_size_is_remembered() {
        WaterfallWindow& waterfall = open_waterfall();
        waterfall.resize(640, 420);
        QTest::qWait(50);
        waterfall.close();
        form.reset();
        init();
        QCOMPARE(open_waterfall().size(), QSize(640, 420));
    }
};

QTEST_MAIN(WaterfallTest)
#include "waterfall_test.moc"
