/*
 * Builds the JSON object for one reception by joining two inputs: the reception gives the time,
 * offset, source and confidences, while the reading gives the line and the quantities decoded from
 * it. Quantities with a number go through one helper that adds value and unit, and the two that
 * are words only go through another. Unknown times, offsets and values keep their key and become
 * null, whereas log_line and confidences are left out altogether when absent.
 */
#include "logbook/reception_json.hpp"

#include "decoding/quantity.hpp"
#include "logbook/recording_start.hpp"

#include <QJsonArray>
#include <QJsonValue>

namespace orvane::logbook {

namespace {

// Unit and text stay in place when the number is unknown, and the value is then null, so a reader
// can tell it from a measured 0.
QJsonObject measured(const std::optional<double>& value, Quantity quantity, const QString& text) {
    // A string_view need not end in a zero byte, so its size is passed to fromUtf8 along with the
    // pointer.
    const std::string_view unit = unit_of(quantity);
    return {{QStringLiteral("value"), value ? QJsonValue(*value) : QJsonValue()},
            {QStringLiteral("unit"),
             QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()))},
            {QStringLiteral("text"), text}};
}

QJsonObject textual(const QString& text) {
    return {{QStringLiteral("text"), text}};
}

} // namespace

QJsonObject reception_json(const Reception& reception, const FrameReading& reading) {
    QJsonObject object{
        {QStringLiteral("line"), reading.line},
        {QStringLiteral("time"),
         reception.heard_utc_ms ? QJsonValue(utc_text(*reception.heard_utc_ms)) : QJsonValue()},
        {QStringLiteral("offset_s"),
         reception.offset_s ? QJsonValue(*reception.offset_s) : QJsonValue()},
        {QStringLiteral("source"),
         QJsonObject{{QStringLiteral("kind"), source_kind_name(reception.source_kind)},
                     {QStringLiteral("name"), reception.source_name}}},
        {QStringLiteral("battery_voltage"),
         measured(reading.battery_voltage_v, Quantity::BatteryVoltage,
                  reading.battery_voltage_text)},
        {QStringLiteral("system_current"),
         measured(reading.system_current_ma, Quantity::SystemCurrent, reading.system_current_text)},
        {QStringLiteral("antenna_deployment"), textual(reading.antenna_deployment_text)},
        {QStringLiteral("battery_temperature"),
         measured(reading.battery_temperature_c, Quantity::BatteryTemperature,
                  reading.battery_temperature_text)},
        {QStringLiteral("safe_mode_trigger"), textual(reading.safe_mode_trigger_text)},
        {QStringLiteral("uptime"),
         measured(reading.uptime_min, Quantity::Uptime, reading.uptime_text)},
    };
    if (reception.log_line) {
        object.insert(QStringLiteral("log_line"), *reception.log_line);
    }
    if (!reception.confidences.empty()) {
        QJsonArray confidences;
        for (const double c : reception.confidences) {
            confidences.append(c);
        }
        object.insert(QStringLiteral("confidences"), confidences);
    }
    return object;
}

} // namespace orvane::logbook
