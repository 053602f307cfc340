#include "logbook/text_log_json.hpp"

#include "decoding/beacon_decoder.hpp"
#include "decoding/beacon_line.hpp"
#include "decoding/code_tables.hpp"
#include "logbook/frame_reading.hpp"
#include "logbook/reception_json.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace orvane::logbook {

namespace {

constexpr std::size_t Ascii = 128;

std::string compact(const QJsonValue& value) {
    const QByteArray text = value.isArray()
                                ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return text.toStdString();
}

/// One member as QJsonDocument writes it inside an object: `"key":value`.
std::string member_text(const QString& key, const QJsonValue& value) {
    const std::string object = compact(QJsonObject{{key, value}});
    return object.substr(1, object.size() - 2);
}

Reception text_log_reception(const QString& source, int number) {
    Reception r;
    r.source_kind = SourceKind::TextLog;
    r.source_name = source;
    r.log_line = number;
    return r;
}

QString from_utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TextLogJson::Step TextLogJson::step_for(const QString& key) {
    struct Dependency {
        const char* key;
        Part part;
        std::size_t position;
    };
    // The characters each member is made of, as the frame's decoding reads them.
    static const std::array<Dependency, 8> dependencies = {{
        {"line", Part::Line, 0},
        {"log_line", Part::LogLine, 0},
        {"battery_voltage", Part::OneCode, beacon_position(Quantity::BatteryVoltage)},
        {"system_current", Part::OneCode, beacon_position(Quantity::SystemCurrent)},
        {"antenna_deployment", Part::OneCode, 5},
        {"battery_temperature", Part::OneCode, beacon_position(Quantity::BatteryTemperature)},
        {"safe_mode_trigger", Part::OneCode, 8},
        {"uptime", Part::Uptime, 0},
    }};
    Step step;
    step.key = key;
    for (const Dependency& d : dependencies) {
        if (key == QLatin1String(d.key)) {
            step.part = d.part;
            step.position = d.position;
        }
    }
    return step;
}

TextLogJson::TextLogJson(const QString& source) : source_(source) {
    // The members in the order QJsonDocument writes them, from the object of any frame; the
    // members that are the same for every frame, and the punctuation, join the fixed text.
    const QString probe = QStringLiteral("T1AAAAAA00");
    const QJsonObject object = reception_json(text_log_reception(source, 1), *read_frame(probe));
    std::string fixed = "{";
    for (const QString& key : object.keys()) {
        if (fixed != "{") {
            fixed += ',';
        }
        Step step = step_for(key);
        if (step.part == Part::None) {
            fixed += member_text(key, object.value(key));
            continue;
        }
        if (step.part == Part::Line || step.part == Part::LogLine) {
            const std::string null_member = member_text(key, QJsonValue());
            fixed += null_member.substr(0, null_member.size() - std::string_view("null").size());
        }
        if (step.part == Part::Line) {
            fixed += '"';
        }
        step.text = std::move(fixed);
        // The closing quote of the line starts the next fixed text.
        fixed.assign(step.part == Part::Line ? 1 : 0, '"');
        step.made.resize(step.part == Part::OneCode  ? Ascii
                         : step.part == Part::Uptime ? Ascii * Ascii
                                                     : 0);
        steps_.push_back(std::move(step));
    }
    Step end;
    end.text = fixed + "}\n";
    steps_.push_back(std::move(end));
    // The uptime member is its number twice in fixed text: written with the digits of the
    // minutes, which QJsonDocument writes for a whole number, rather than made for each of the
    // 1296 pairs of characters.
    const std::string most = member_text(
        QStringLiteral("uptime"),
        reception_json(text_log_reception(source, 1), *read_frame(QStringLiteral("T1AAAAAAZZ")))
            .value(QStringLiteral("uptime")));
    const std::string_view most_minutes = "1295";
    const std::size_t first = most.find(most_minutes);
    const std::size_t second = most.find(most_minutes, first + most_minutes.size());
    if (second == std::string::npos) {
        throw std::logic_error("the uptime member does not hold its minutes twice");
    }
    uptime_parts_ = {most.substr(0, first),
                     most.substr(first + most_minutes.size(), second - first - most_minutes.size()),
                     most.substr(second + most_minutes.size())};
    for (std::size_t c = 0; c < Ascii; ++c) {
        const std::string text = compact(QJsonArray{QString(QChar(static_cast<char16_t>(c)))});
        // `["x"]`: the character as it stands inside the quotes.
        line_chars_[c] = text.substr(2, text.size() - 4);
        plain_[c] = line_chars_[c].size() == 1;
    }
}

bool TextLogJson::append(std::string_view line, int number, std::string& out) {
    // The lines read_frame takes: no CR inside, normalised from their text as a QString holds it.
    if (line.find('\r') != std::string_view::npos) {
        return false;
    }
    BeaconLine normalised;
    const bool ascii = std::all_of(line.begin(), line.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < Ascii; });
    if (ascii ? !read_beacon_line(line, normalised)
              : !read_beacon_line(from_utf8(line).toStdString(), normalised)) {
        return false;
    }
    if (normalised.size != FrameLength) {
        return append_whole(line, number, out);
    }
    const std::string_view frame = normalised.view();
    for (Step& step : steps_) {
        out += step.text;
        switch (step.part) {
        case Part::None:
            break;
        case Part::Line:
            if (std::all_of(frame.begin(), frame.end(),
                            [this](char c) { return plain_[static_cast<unsigned char>(c)]; })) {
                out += frame;
            } else {
                for (const char c : frame) {
                    out += line_chars_[static_cast<unsigned char>(c)];
                }
            }
            break;
        case Part::LogLine: {
            std::array<char, 16> digits{};
            const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number);
            out.append(digits.data(), static_cast<std::size_t>(end.ptr - digits.data()));
            break;
        }
        case Part::OneCode:
        case Part::Uptime: {
            std::string& made = made_text(step, frame);
            if (made.empty() && step.part == Part::Uptime) {
                made = uptime_member(frame);
            } else if (made.empty()) {
                learn(frame[step.position - 1]);
            }
            out += made;
            break;
        }
        }
    }
    return true;
}

bool TextLogJson::append_whole(std::string_view line, int number, std::string& out) const {
    const std::optional<FrameReading> reading = read_frame(from_utf8(line));
    if (!reading) {
        return false;
    }
    out += compact(reception_json(text_log_reception(source_, number), *reading));
    out += '\n';
    return true;
}

void TextLogJson::learn(char code) {
    // A member depends on its own character only, so one frame of that character throughout
    // teaches the member of every position that has not seen it yet.
    const std::string frame = "T1" + std::string(FrameLength - 2, code);
    const QJsonObject object =
        reception_json(text_log_reception(source_, 1), *read_frame(from_utf8(frame)));
    for (Step& step : steps_) {
        if (step.part == Part::OneCode && made_text(step, frame).empty()) {
            made_text(step, frame) = member_text(step.key, object.value(step.key));
        }
    }
}

std::string TextLogJson::uptime_member(std::string_view frame) const {
    const auto high = codes::uptime_digit(static_cast<unsigned char>(frame[8]));
    const auto low = codes::uptime_digit(static_cast<unsigned char>(frame[9]));
    // The frame's text counts a character that is no digit as 0; its value is then unknown.
    std::array<char, 8> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(),
                                   36 * high.value_or(0) + low.value_or(0));
    const std::string_view minutes(digits.data(),
                                   static_cast<std::size_t>(end.ptr - digits.data()));
    std::string member = uptime_parts_[0];
    member += minutes;
    member += uptime_parts_[1];
    member += high && low ? minutes : std::string_view("null");
    member += uptime_parts_[2];
    return member;
}

std::string& TextLogJson::made_text(Step& step, std::string_view frame) {
    const auto code = [&frame](std::size_t position) {
        return static_cast<unsigned char>(frame[position - 1]);
    };
    return step.part == Part::Uptime ? step.made[code(9) * Ascii + code(10)]
                                     : step.made[code(step.position)];
}

} // namespace orvane::logbook
