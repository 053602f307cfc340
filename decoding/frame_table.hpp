#pragma once

#include "decoding/quantity.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace orvane {

inline constexpr std::size_t ValueCount = 29;

/// The `Value` of a quantity whose letter has no entry in its code table: it has no number,
/// and a 0 would read as a real 0 mA or 0 °C.
inline constexpr double UnknownValue = std::numeric_limits<double>::quiet_NaN();

/// True when `value` is a number, not `UnknownValue`.
inline bool is_known(double value) {
    return !std::isnan(value);
}

/// One decoded beacon frame.
struct TLM_Record {
    std::string Text;                       ///< decoded lines, each ended by CR LF
    std::array<double, ValueCount> Value{}; ///< indexed by `Quantity`; see `UnknownValue`

    /// The number stored for a quantity, or `UnknownValue`.
    double value(Quantity q) const { return Value[index_of(q)]; }
    /// Equal text and values, an unknown value being equal to an unknown one.
    friend bool operator==(const TLM_Record& a, const TLM_Record& b);
};

/// The decoded frames of the last decode, in slots 1 to `FrameCount`.
///
/// Slots grow with the input and are never dropped, so a later, shorter decode leaves the
/// records above its `FrameCount` as they were; readers stop at `FrameCount`.
class TLM_Table {
public:
    TLM_Table();

    /// Number of frames found by the last decode.
    int FrameCount() const { return frame_count_; }

    /// Slot `k`, 1-based; `k` must be between 1 and the number of slots ever filled.
    const TLM_Record& slot(int k) const { return slots_.at(static_cast<std::size_t>(k)); }

    /// Number of slots that hold a record (filled at some time), slot 0 not counted.
    int filled_slots() const { return static_cast<int>(slots_.size()) - 1; }

    /// Starts a new decode: `FrameCount` becomes 0, the records stay.
    void reset() { frame_count_ = 0; }

    /// Makes room for `frames` slots at once, so that a long log is not moved while it grows.
    void reserve(std::size_t frames) { slots_.reserve(frames + 1); }

    /// Counts one more frame and returns its slot for the decoder to write whole.
    TLM_Record& append();

private:
    std::vector<TLM_Record> slots_;
    int frame_count_ = 0;
};

} // namespace orvane
