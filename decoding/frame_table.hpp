#pragma once

#include "decoding/quantity.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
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
/// A slot keeps only the frame's normalised beacon line, as a ten-byte key in place (a line with
/// characters beyond ASCII in a side store): the text and numbers are a function of it and are
/// made when read. Slots grow with the input and are never dropped, so a later, shorter decode
/// leaves the records above its `FrameCount` as they were; readers stop at `FrameCount`.
class TLM_Table {
public:
    TLM_Table();

    /// Number of frames found by the last decode.
    int FrameCount() const { return frame_count_; }

    /// The record of slot `k`, 1-based; `k` must be between 1 and the number of slots ever filled.
    TLM_Record slot(int k) const;

    /// The normalised beacon line of slot `k`, as `slot` requires it.
    std::string_view line(int k) const;

    /// `slot(k).value(q)` without making the frame's text.
    double value(int k, Quantity q) const;

    /// Number of slots that hold a record (filled at some time), slot 0 not counted.
    int filled_slots() const { return static_cast<int>(slots_.size()) - 1; }

    /// Starts a new decode: `FrameCount` becomes 0, the records stay.
    void reset() { frame_count_ = 0; }

    /// Counts one more frame, the one of the normalised beacon `line`, and stores it in its
    /// slot; false when the slot held that frame already.
    bool append(std::string_view line) {
        ++frame_count_;
        if (static_cast<std::size_t>(frame_count_) >= slots_.size()) {
            slots_.emplace_back();
        }
        Key& key = slots_[static_cast<std::size_t>(frame_count_)];
        if (line.size() == KeySize) {
            if (std::memcmp(key.bytes.data(), line.data(), KeySize) == 0) {
                return false;
            }
            release(key);
            std::memcpy(key.bytes.data(), line.data(), KeySize);
            return true;
        }
        return store_wide(key, line);
    }

    /// Replaces frames `first` + 1 to `first` + `removed` (frames `first` is 0-based) with the
    /// frames of the normalised beacon `lines`, the frames after them moving up or down; false
    /// when that changes no frame.
    bool replace_frames(int first, int removed, std::span<const std::string> lines);

private:
    static constexpr std::size_t KeySize = 10;
    /// A normalised line of ten ASCII bytes; or, with a first byte 0 (a line always starts with
    /// "T1"), the index of a longer line in `wide_lines_`, and all 0 in a slot never filled.
    struct Key {
        std::array<char, KeySize> bytes{};
    };
    static bool is_wide(const Key& key) { return key.bytes[0] == '\0' && key.bytes[1] != '\0'; }
    static std::uint32_t wide_index(const Key& key);
    bool store_wide(Key& key, std::string_view line);
    void release(const Key& key);

    std::vector<Key> slots_;
    std::vector<std::string> wide_lines_;
    std::vector<std::uint32_t> free_wide_;
    int frame_count_ = 0;
};

} // namespace orvane
