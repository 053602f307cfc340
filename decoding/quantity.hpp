#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orvane {

/// What a `TLM_Record::Value` index means; the number is the index.
enum class Quantity : int {
    Empty = 0,
    BatteryVoltage = 1,
    SystemCurrent = 2,
    SolarPanelCurrent = 3,
    BatteryTemperature = 4,
    RadioTemperature = 5,
    Uptime = 6,
};

inline constexpr int QuantityCount = 7;

/// Index of a quantity in `TLM_Record::Value`.
constexpr std::size_t index_of(Quantity q) {
    return static_cast<std::size_t>(q);
}

/// The selector caption of each quantity, in index order; also the CSV header names.
inline constexpr std::array<std::string_view, QuantityCount> QuantityCaptions = {
    "empty",
    "Battery Voltage",
    "System Current",
    "Solar panel Current",
    "Battery temperature",
    "Radio temperature",
    "Uptime",
};

/// Caption of a quantity as the selector shows it.
constexpr std::string_view caption_of(Quantity q) {
    return QuantityCaptions[index_of(q)];
}

/// Unit text of a quantity for axis titles; empty for quantities the decoder never writes.
constexpr std::string_view unit_of(Quantity q) {
    switch (q) {
    case Quantity::BatteryVoltage:
        return "V";
    case Quantity::SystemCurrent:
        return "mA";
    case Quantity::BatteryTemperature:
        return "\u00b0C";
    case Quantity::Uptime:
        return "min";
    case Quantity::Empty:
    case Quantity::SolarPanelCurrent:
    case Quantity::RadioTemperature:
        break;
    }
    return "";
}

static_assert(caption_of(Quantity::Uptime) == "Uptime");
static_assert(caption_of(Quantity::BatteryTemperature) == "Battery temperature");

} // namespace orvane
