// The Waterfall window's line saying which tone is decoded.
#pragma once

#include <QString>
#include <optional>

namespace orvane::ui {

/// What the decoder is doing with the tones: `decoding` is false when no recording is read
/// and nobody listens, so a tone seen last is not reported as heard now.
QString tone_choice_text(bool decoding, std::optional<double> locked_hz,
                         std::optional<double> followed_hz);

} // namespace orvane::ui
