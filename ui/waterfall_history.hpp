#pragma once

#include "morse/band_spectrum.hpp"

#include <QImage>
#include <QString>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace orvane::ui {

/// A beacon heard, labelled on the waterfall at its time beside its trace.
struct WaterfallLabel {
    double time_s = 0.0;
    double tone_hz = 0.0;
    QString line;
};

/// The last `rows` spectra of a stream as a picture, one row each; the levels they had, the
/// tone followed in each, and the beacons heard.
///
/// The picture is a ring: a new row overwrites the oldest, nothing is moved, so adding a row
/// costs one row whatever the history's length. From newest_row() down to the last row and
/// then from row 0 on, it runs back in time.
class WaterfallHistory {
public:
    /// Keeps `rows` spectra of `bins` bins from `first_bin_hz` on, `bin_hz` apart.
    WaterfallHistory(int rows, int bins, double first_bin_hz, double bin_hz);

    /// Adds the next spectrum of the stream; one of another band is resampled to this one's.
    void add(const morse::BandSpectrum& spectrum);

    /// Labels `label` at its time, while that time is within the history.
    void add_label(WaterfallLabel label);

    /// Forgets everything: a new stream begins.
    void clear();

    /// The ring picture, `bins` wide and `rows` high.
    const QImage& image() const { return image_; }
    int newest_row() const { return newest_; }
    /// Rows holding a spectrum so far (at most `rows`).
    int filled() const { return filled_; }
    int rows() const { return image_.height(); }
    int bins() const { return image_.width(); }
    double first_bin_hz() const { return first_bin_hz_; }
    double bin_hz() const { return bin_hz_; }
    /// Spectra per second of stream time, from the times seen (about 31).
    double rows_per_second() const { return rows_per_second_; }

    /// Level in dB of `bin` in the spectrum `age` rows before the newest.
    float level_db(int age, int bin) const;
    /// The tone followed `age` rows before the newest, none where none stood out.
    std::optional<double> tone_at(int age) const;
    /// Stream time of the newest spectrum.
    double newest_time_s() const { return newest_time_s_; }

    /// The labels whose time is within the history, oldest first.
    const std::deque<WaterfallLabel>& labels() const { return labels_; }

private:
    int ring_index(int age) const;
    void paint_row(int row);

    QImage image_;
    std::vector<float> levels_db_; ///< rows x bins, ring order like the picture
    std::vector<double> tones_;    ///< per ring row; NaN where none stood out
    double first_bin_hz_;
    double bin_hz_;
    int newest_ = 0;
    int filled_ = 0;
    double newest_time_s_ = 0.0;
    double rows_per_second_ = 31.25;
    double floor_db_ = -100.0; ///< noise level the colours start at, following the input
    std::deque<WaterfallLabel> labels_;
};

/// Colour of a level `above_floor_db` over the noise: black through blue, cyan and yellow to
/// white at WaterfallRangeDb and above.
QRgb waterfall_colour(double above_floor_db);

/// Levels shown from the noise floor up; stronger signals are all white.
inline constexpr double WaterfallRangeDb = 40.0;

} // namespace orvane::ui
