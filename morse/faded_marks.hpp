#pragma once

namespace orvane::morse {

/// Marks between these shares of a line's level are faded ones, and FadedMarksShown of them
/// show the line's level swinging fast: spin fading takes a few marks of every null that deep,
/// while a steady sender's marks stay whole (noise alone leaves one now and then). Only there
/// may a mark down in the noise be a null's rather than silence.
inline constexpr double FadedMarkLow = 0.05;
inline constexpr double FadedMarkHigh = 0.5;
inline constexpr int FadedMarksShown = 3;

} // namespace orvane::morse
