#pragma once

namespace orvane::morse {

/// Rate all analysis runs at: covers the 300-2500 Hz tone range with room for the filters.
inline constexpr double WorkingRateHz = 8000.0;
/// Working-rate samples per baseband frame; sets the 2.5 ms time resolution of the envelope.
inline constexpr int SamplesPerFrame = 20;
/// Baseband frames per second.
inline constexpr double FrameRateHz = WorkingRateHz / SamplesPerFrame;

/// Lowest and highest input sample rates the decoder accepts.
inline constexpr double MinInputRateHz = 8000.0;
inline constexpr double MaxInputRateHz = 96000.0;

/// Band searched for the tone, a little wider than the 300-2500 Hz beacons use.
inline constexpr double LowestToneHz = 200.0;
inline constexpr double HighestToneHz = 2700.0;

} // namespace orvane::morse
