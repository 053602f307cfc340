#include "logbook/frame_reading.hpp"
#include "logbook/reception_json.hpp"
#include "logbook/text_log_json.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace orvane::logbook {
namespace {

/// What the logbook's own JSON gives for line `number` of a text log: the object QJsonDocument
/// writes for reception_json, or nothing when the logbook takes no frame from the line.
std::string library_json(const std::string& line, int number, const QString& source) {
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    const std::optional<FrameReading> reading = read_frame(text);
    if (!reading) {
        return {};
    }
    Reception r;
    r.line = text;
    r.source_kind = SourceKind::TextLog;
    r.source_name = source;
    r.log_line = number;
    return QJsonDocument(reception_json(r, *reading)).toJson(QJsonDocument::Compact).toStdString() +
           '\n';
}

/// `lines` through one writer, each compared with the library's JSON of it and read back.
void expect_library_json(const std::vector<std::string>& lines, const QString& source) {
    TextLogJson json(source);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        std::string out;
        const bool frame = json.append(lines[i], number, out);
        const std::string expected = library_json(lines[i], number, source);
        EXPECT_EQ(frame, !expected.empty()) << lines[i];
        EXPECT_EQ(out, expected) << lines[i];
        if (frame) {
            QJsonParseError error;
            const QJsonDocument parsed =
                QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << out;
            EXPECT_EQ(parsed.object(),
                      QJsonDocument::fromJson(QByteArray::fromStdString(expected)).object());
        }
    }
}

const std::vector<std::string> HostileLines = {
    "T1KCAJXA05",
    "t1 kcaj xa05",
    "T1\"\\\"\\\"\\\"\\",                  // quotes and backslashes in every code
    "T1\t\x0b\x0c\x7f\x1f\x01KCAJ",        // control characters
    std::string("T1KC\0JXA05", 10),        // NUL, shown as a replacement character
    "T1\xc3\xa9\xc3\xa9JXA05\xe2\x80\xa8", // beyond ASCII, a line separator
    "T1\xff\xfe\xc0\x80JXA05",             // broken and overlong byte sequences
    "T1\xed\xa0\x80KCAJXA",                // an encoded surrogate
    "T1\xe2\x82KCAJXA0",                   // a sequence cut short
    "T1\xef\xbb\xbfKCAJXA0",               // a byte order mark inside
    "T1\xf0\x9f\x98\x80KCAJXA0",           // beyond the 16-bit plane
    "T1KCAJ\rXA05",                        // a CR inside: no frame for the logbook
    "T1KCAJXA0",                           // too short
    "T1KCAJXA055",                         // too long
    "",
    "noise",
    "T1 ZZZZZZZZ",
    "T1<>&'/\\u00e9A", // what other writers escape
};

TEST(TextLogJson, HostileLinesGiveTheLibrarysBytes) {
    expect_library_json(HostileLines, QStringLiteral("/home/ops/beacons.txt"));
}

TEST(TextLogJson, HostileSourceNamesGiveTheLibrarysBytes) {
    for (const QString& source :
         {QStringLiteral("standard input"), QStringLiteral("/tmp/we\"ird\\dir/\t\x01.txt"),
          QString::fromUtf8("/home/j\xc3\xbcrgen/\xe2\x80\xa8\xf0\x9f\x98\x80.txt"),
          QString(QChar(0xD800)) + QStringLiteral("lone surrogate")}) {
        expect_library_json({"T1KCAJXA05", "T1\"\\\xc3\xa9JXA05"}, source);
    }
}

TEST(TextLogJson, ManyFramesGiveTheLibrarysBytesOnceTheirPartsAreKnown) {
    // Every part is made on first sight and reused after: the lines repeat codes often.
    std::mt19937 rng(11);
    const std::string codes = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcz\"\\#~ \x7f";
    std::uniform_int_distribution<std::size_t> pick(0, codes.size() - 1);
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i) {
        std::string line = i % 7 == 0 ? "t1" : "T1";
        for (int k = 0; k < 8; ++k) {
            line += codes[pick(rng)];
        }
        lines.push_back(line);
    }
    expect_library_json(lines, QStringLiteral("/var/log/pass.txt"));
}

} // namespace
} // namespace orvane::logbook
