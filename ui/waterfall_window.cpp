/*
 * Joins the incoming spectra, the history, its view and the decoder's controls. While the window
 * is shown, a timer takes the waiting spectra into the history, then refreshes the status line and
 * the view. User choices go the other way: clicks, keys, Auto and the speed box call the shared
 * controls, and the status line is then read back from them rather than from a copy kept here. A
 * restart reported with the spectra empties the history before the new ones are added.
 */
#include "ui/waterfall_window.hpp"

#include "listening/listener_controls.hpp"
#include "listening/spectrum_rows.hpp"
#include "morse/band_spectrum.hpp"
#include "morse/keying_speed.hpp"
#include "morse/working_rate.hpp"
#include "ui/waterfall_status.hpp"
#include "ui/waterfall_view.hpp"
#include "ui/window_fit.hpp"
#include "ui/window_settings.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane::ui {

namespace {

/// 20 frames a second.
constexpr int FrameMs = 50;
/// Rows of history: 48 s of the tone search's spectra, one each 32 ms.
constexpr int HistoryRows = 1500;
/// The tone search's bins: 8000 Hz over 512 points.
constexpr double BinHz = morse::WorkingRateHz / 512.0;

const QString SettingsName = QStringLiteral("waterfall-window");
const QString GeometryKey = QStringLiteral("geometry");

// Counts both end bins, rounding outwards so that the whole band is covered. For 200 to 2700 Hz
// with bins of 15.625 Hz these are bins 12 to 173, so 162.
int bins_of_band() {
    return static_cast<int>(std::ceil(morse::HighestToneHz / BinHz)) -
           static_cast<int>(std::floor(morse::LowestToneHz / BinHz)) + 1;
}

} // namespace

// The history's first bin is the low edge rounded down to a whole bin, 12 * 15.625 = 187.5 Hz for
// 200 Hz. It has to round the same way as bins_of_band(), or the columns would stand at wrong
// frequencies.
WaterfallWindow::WaterfallWindow(std::shared_ptr<listening::SpectrumRows> rows,
                                 listening::ListenerControls& controls, QWidget* parent)
    : QWidget(parent, Qt::Window), rows_(std::move(rows)), controls_(controls),
      history_(HistoryRows, bins_of_band(), std::floor(morse::LowestToneHz / BinHz) * BinHz,
               BinHz) {
    setObjectName(QStringLiteral("Waterfall"));
    setWindowTitle(QStringLiteral("Waterfall"));
    view_ = new WaterfallView(history_, this);

    tone_text_ = new QLabel(this);
    tone_text_->setObjectName(QStringLiteral("WaterfallTone"));
    // Wraps rather than holding the window wider than the user wants it.
    tone_text_->setWordWrap(true);
    tone_text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto_button_ = new QPushButton(QStringLiteral("&Auto"), this);
    auto_button_->setObjectName(QStringLiteral("WaterfallAuto"));
    auto_button_->setAccessibleDescription(QStringLiteral("Decode the strongest tone again"));
    auto* speed_label = new QLabel(QStringLiteral("&Speed:"), this);
    speed_ = new QComboBox(this);
    speed_->setObjectName(QStringLiteral("WaterfallSpeed"));
    // Carries no item data, which speed_chosen() reads as no fixed speed; the entries below carry
    // their WPM.
    speed_->addItem(QStringLiteral("Automatic"));
    for (int wpm = static_cast<int>(morse::SlowestWpm); wpm <= static_cast<int>(morse::FastestWpm);
         ++wpm) {
        speed_->addItem(QStringLiteral("%1 WPM").arg(wpm), wpm);
    }
    speed_label->setBuddy(speed_);
    // Done before the signals are connected, so showing the present speed does not send it back to
    // the controls.
    if (const std::optional<double> wpm = controls_.fixed_speed()) {
        speed_->setCurrentIndex(speed_->findData(static_cast<int>(std::lround(*wpm))));
    }

    auto* controls_row = new QHBoxLayout;
    controls_row->addWidget(tone_text_, 1);
    controls_row->addWidget(auto_button_);
    controls_row->addSpacing(12);
    controls_row->addWidget(speed_label);
    controls_row->addWidget(speed_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(controls_row);

    connect(view_, &WaterfallView::tone_clicked, this, &WaterfallWindow::lock_tone);
    connect(view_, &WaterfallView::tone_stepped, this, &WaterfallWindow::step_tone);
    connect(auto_button_, &QPushButton::clicked, this, &WaterfallWindow::automatic_tone);
    connect(speed_, &QComboBox::currentIndexChanged, this, &WaterfallWindow::speed_chosen);
    // Only set up here; showEvent() starts the timer and hideEvent() stops it, so a hidden window
    // does no drawing work.
    frames_.setInterval(FrameMs);
    connect(&frames_, &QTimer::timeout, this, &WaterfallWindow::take_spectra);

    if (!restoreGeometry(window_settings(SettingsName).value(GeometryKey).toByteArray())) {
        // Its controls row asks for more than a small screen at a large scale factor has; a
        // restored geometry Qt itself fits into the screen.
        resize(first_window_size(sizeHint(), screen()->availableGeometry().size()));
    }
    show_tone_choice();
}

WaterfallWindow::~WaterfallWindow() = default;

void WaterfallWindow::showEvent(QShowEvent* event) {
    // Brings the picture up to date at once instead of after the first 50 ms tick.
    take_spectra();
    frames_.start();
    QWidget::showEvent(event);
}

void WaterfallWindow::hideEvent(QHideEvent* event) {
    frames_.stop();
    // Closing a window hides it too, so the geometry is also saved then.
    window_settings(SettingsName).setValue(GeometryKey, saveGeometry());
    QWidget::hideEvent(event);
}

void WaterfallWindow::take_spectra() {
    listening::SpectrumRows::Taken taken = rows_->take();
    // Must come before the loop: the spectra taken along with a restart are kept, and clearing
    // afterwards would lose them.
    if (taken.restarted) {
        history_.clear();
    }
    for (const morse::BandSpectrum& spectrum : taken.spectra) {
        history_.add(spectrum);
    }
    // Ticks that bring nothing cost no repaint.
    if (taken.restarted || !taken.spectra.empty()) {
        show_tone_choice();
        view_->update();
    }
}

void WaterfallWindow::add_beacon(const morse::HeardBeacon& beacon) {
    // A new stream's start must be seen before its first beacon is labelled.
    take_spectra();
    history_.add_label({beacon.time_offset_s, beacon.tone_hz, QString::fromStdString(beacon.line)});
    // take_spectra() repaints only when something came, so the label needs an update of its own.
    view_->update();
}

void WaterfallWindow::lock_tone(double hz) {
    controls_.lock_tone(hz);
    show_tone_choice();
}

// The result becomes the lock, so repeated presses add up from there. With a band of 200 to 2700
// Hz and neither lock nor tone, Right goes from 1450 to 1465 Hz; from 2695 Hz it stops at 2700.
void WaterfallWindow::step_tone(double hz) {
    // From the lock, else from the tone followed now, else from the middle of the band.
    const double from = controls_.locked_tone().value_or(
        history_.tone_at(0).value_or(0.5 * (morse::LowestToneHz + morse::HighestToneHz)));
    lock_tone(std::clamp(from + hz, morse::LowestToneHz, morse::HighestToneHz));
}

void WaterfallWindow::automatic_tone() {
    controls_.lock_tone(std::nullopt);
    show_tone_choice();
}

void WaterfallWindow::speed_chosen(int index) {
    const QVariant wpm = speed_->itemData(index);
    controls_.fix_speed(wpm.isValid() ? std::optional<double>(wpm.toInt()) : std::nullopt);
}

void WaterfallWindow::set_decoding(bool decoding) {
    decoding_ = decoding;
    show_tone_choice();
}

// Has to run after each change of the lock, the decoding state or the newest spectrum, as the text
// depends on all three. Auto is enabled only while there is a lock to release.
void WaterfallWindow::show_tone_choice() {
    const std::optional<double> locked = controls_.locked_tone();
    tone_text_->setText(tone_choice_text(decoding_, locked, history_.tone_at(0)));
    auto_button_->setEnabled(locked.has_value());
}

} // namespace orvane::ui
