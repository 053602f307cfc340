#pragma once

#include "morse/heard_beacon.hpp"
#include "ui/waterfall_history.hpp"

#include <QTimer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace orvane::listening {
class ListenerControls;
class SpectrumRows;
} // namespace orvane::listening

namespace orvane::ui {

class WaterfallView;

/// The Waterfall window: the band over the last minute while a recording is read or the input
/// listened to, with the tone to decode chosen by a click (Auto for the strongest) and the
/// speed automatic or fixed. Its size and place are remembered.
class WaterfallWindow : public QWidget {
    Q_OBJECT

public:
    /// Shows the spectra that come to `rows`; the choices go to `controls`.
    WaterfallWindow(std::shared_ptr<listening::SpectrumRows> rows,
                    listening::ListenerControls& controls, QWidget* parent = nullptr);
    ~WaterfallWindow() override;

    /// Labels a beacon heard at its time.
    void add_beacon(const morse::HeardBeacon& beacon);

    /// Takes the spectra that came since the last frame and draws them (20 times a second
    /// while shown).
    void take_spectra();

    /// Whether a recording is read or listening runs; when neither, the tone line says that
    /// nothing is decoded instead of naming the last tone seen.
    void set_decoding(bool decoding);

    const WaterfallHistory& history() const { return history_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void lock_tone(double hz);
    void step_tone(double hz);
    void automatic_tone();
    void speed_chosen(int index);
    void show_tone_choice();

    std::shared_ptr<listening::SpectrumRows> rows_;
    listening::ListenerControls& controls_;
    WaterfallHistory history_;
    WaterfallView* view_ = nullptr;
    QLabel* tone_text_ = nullptr;
    QPushButton* auto_button_ = nullptr;
    QComboBox* speed_ = nullptr;
    QTimer frames_;
    bool decoding_ = false;
};

} // namespace orvane::ui
