// orvane-decode --json, --logbook and --start, read back the way a script would.
#include "app/decode_cli.hpp"
#include "logbook/logbook.hpp"
#include "tests/app/cli_run.hpp"
#include "tests/morse/support/cw_generator.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::cli {
namespace {

/// Each line of `out` parsed as one JSON object; a line that is none fails the test.
std::vector<QJsonObject> json_lines(const std::string& out) {
    std::vector<QJsonObject> objects;
    std::istringstream lines(out);
    std::string line;
    // A blank line would fail the parse below, so the output must hold nothing but objects. Empty
    // output gives an empty list, which is why the tests check the size before they index.
    while (std::getline(lines, line)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        // gtest's ASSERT macros need a function returning void, so these only note the failure; a
        // bad line still adds an empty object and the count stays the number of lines.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        EXPECT_TRUE(doc.isObject()) << line;
        objects.push_back(doc.object());
    }
    return objects;
}

/// A folder for the logbook, the settings and the recordings, and no other settings read.
class CliLogbook : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test writes to a folder
        // that was not made.
        ASSERT_TRUE(folder_.isValid());
        // run_cli() calls the program inside this process, so it sees these variables: the default
        // logbook then lies under data and conf.ini under config, both in the temporary folder.
        qputenv("XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", folder_.filePath(QStringLiteral("config")).toUtf8());
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a later test would otherwise look in a
        // folder that is already deleted.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    std::string path(const char* name) const { return folder_.filePath(name).toStdString(); }
    std::string write(const char* name, const std::string& text) const {
        // Opening creates the file or empties an old one, but makes no parent folders. Without the
        // Text flag the bytes are written as given, so "\r\n" stays in the log.
        QFile file(folder_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path(name);
    }
    /// A recording of two beacons; the lines sent.
    std::vector<cwgen::PlacedLine> write_recording(const char* name) const {
        // The placed lines carry each beacon's text and its start in seconds, which the tests
        // compare with what was decoded.
        const cwgen::Recording recording = cwgen::render(cwgen::random_lines(2, 7), {});
        cwgen::write_sound_file(path(name), recording, cwgen::FileKind::Wav16);
        return recording.lines;
    }
    std::unique_ptr<logbook::Logbook> open_logbook(const std::string& file) const {
        return logbook::Logbook::open(QString::fromStdString(file));
    }

    QTemporaryDir folder_;
};

TEST_F(CliLogbook, JsonOfATextLogHasEveryQuantity) {
    // Three cases in one log: a line without a frame, a frame in lower case with spaces and a
    // carriage return, and a frame holding unknown codes.
    const std::string log = write("beacons.txt", "noise\nt1 kcaj xa05\r\nT1AVZSXN1A\n");
    const CliRun r = run_cli({"--json", log});
    ASSERT_EQ(r.status, ExitStatus::Ok) << r.err;
    EXPECT_EQ(r.err, "");
    const auto frames = json_lines(r.out);
    ASSERT_EQ(frames.size(), 2u);

    const QJsonObject& first = frames[0];
    EXPECT_EQ(first["line"].toString(), QStringLiteral("T1KCAJXA05"));
    // isNull() is false for a missing key, so this also proves that the key is written, with null
    // as its value.
    EXPECT_TRUE(first["time"].isNull());
    EXPECT_TRUE(first["offset_s"].isNull());
    EXPECT_EQ(first["log_line"].toInt(), 2);
    EXPECT_EQ(first["source"]["kind"].toString(), QStringLiteral("text_log"));
    EXPECT_EQ(first["source"]["name"].toString(), QString::fromStdString(log));
    // The code stands for a range and the value is its middle: 6.9 to 7.0 gives 6.95.
    EXPECT_EQ(first["battery_voltage"]["value"].toDouble(), 6.95);
    EXPECT_EQ(first["battery_voltage"]["unit"].toString(), QStringLiteral("V"));
    EXPECT_EQ(first["battery_voltage"]["text"].toString(),
              QStringLiteral("Battery Voltage: 6.9V .. 7.0V"));
    EXPECT_EQ(first["system_current"]["value"].toDouble(), 250);
    EXPECT_EQ(first["battery_temperature"]["unit"].toString(), QStringLiteral("°C"));
    EXPECT_EQ(first["uptime"]["value"].toDouble(), 5);
    EXPECT_EQ(first["antenna_deployment"]["text"].toString(),
              QStringLiteral("Antenna Deployment: Side A-0"));
    EXPECT_EQ(first["safe_mode_trigger"]["text"].toString(),
              QStringLiteral("Safe Mode trigger: none"));
    EXPECT_FALSE(first.contains("confidences")) << "a typed line has none";

    const QJsonObject& second = frames[1];
    // V stands where T1KCAJXA05 has C, the code that gave 250. An unknown code keeps its text but
    // has null for a value, so a script can't take it for a measurement.
    EXPECT_TRUE(second["system_current"]["value"].isNull()) << "V is no current code";
    EXPECT_EQ(second["system_current"]["text"].toString(),
              QStringLiteral("System Current: unknown code V"));
    EXPECT_TRUE(second["battery_temperature"]["value"].isNull());
}

TEST_F(CliLogbook, JsonEscapesWhatTheLineHolds) {
    // A quote, a backslash and a character outside ASCII in a frame's unknown codes.
    const CliRun r = run_cli({"--json"}, "T1\"\\\u00e9JXA05\n");
    // An unescaped quote or backslash would already fail the parse in json_lines(). The é is two
    // bytes in UTF-8 but one character, which makes exactly eight after "T1".
    const auto frames = json_lines(r.out);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]["line"].toString(), QStringLiteral("T1\"\\\u00e9JXA05"));
}

TEST_F(CliLogbook, LogbookTellsHowManyFramesWereNew) {
    const std::string log = write("beacons.txt", "T1KCAJXA05\nT1KCAJXA06\n");
    const std::string db = path("log.sqlite");
    const CliRun first = run_cli({"--logbook=" + db, log});
    EXPECT_EQ(first.status, ExitStatus::Ok);
    // 22 is the length of this first line: 11 for "CW beacon: ", 10 for the frame and 1 for the
    // line break. What is printed after it is not compared.
    EXPECT_EQ(first.out.substr(0, 22), "CW beacon: T1KCAJXA05\n") << "the text is still printed";
    EXPECT_EQ(first.err, "orvane-decode: 2 frames, 2 new in the logbook " + db + "\n");
    // The same file again: both frames are still counted as read, but neither is new, and the
    // logbook keeps its two entries.
    const CliRun again = run_cli({"--logbook=" + db, log});
    EXPECT_EQ(again.err, "orvane-decode: 2 frames, 0 new in the logbook " + db + "\n");
    EXPECT_EQ(open_logbook(db)->count(), 2);
}

TEST_F(CliLogbook, LogbookAloneIsTheSettingsOrTheDefaultFile) {
    const std::string log = write("beacons.txt", "T1KCAJXA05\n");
    // "--logbook FILE" reads FILE into the default logbook: the logbook's name needs "=".
    const CliRun r = run_cli({"--logbook", log});
    const std::string fallback = path("data/orvane-decoder/logbook.sqlite");
    EXPECT_EQ(r.err, "orvane-decode: 1 frame, 1 new in the logbook " + fallback + "\n");

    // Made only after the first run, which had to find no settings in order to fall back to the
    // default file. write() needs the folder to exist.
    QDir().mkpath(folder_.filePath(QStringLiteral("config/orvane-decoder")));
    const std::string chosen = path("chosen.sqlite");
    write("config/orvane-decoder/conf.ini", "LOGBOOK = " + chosen + "\nCALLSIGN = DL1ABC\n");
    run_cli({"--logbook", log});
    // A text log gives no times, so the frame is listed here. Finding exactly one shows that the
    // second run wrote to the chosen file, with the callsign from the same settings.
    const auto logged = open_logbook(chosen)->receptions_without_time();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].reception.station.callsign, QStringLiteral("DL1ABC"));
}

TEST_F(CliLogbook, UnusableLogbookIsToldAndTheFramesStillPrinted) {
    const std::string not_a_logbook = write("notes.sqlite", "T1KCAJXA05 heard at noon\n");
    const CliRun r = run_cli({"--logbook=" + not_a_logbook}, "T1KCAJXA05\n");
    // The status reports the logbook's failure even though the frame was decoded and printed.
    EXPECT_EQ(r.status, ExitStatus::OutputError);
    EXPECT_EQ(r.out.substr(0, 22), "CW beacon: T1KCAJXA05\n");
    EXPECT_EQ(r.err, "orvane-decode: " + not_a_logbook +
                         ": not a logbook: the file is not an SQLite database (the frames are not "
                         "added to the logbook)\n");
    // The file named by mistake must keep its content byte for byte, neither emptied nor turned
    // into a database.
    QFile file(QString::fromStdString(not_a_logbook));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("T1KCAJXA05 heard at noon\n"));
}

TEST_F(CliLogbook, RecordingFramesGetTimesFromTheStartGiven) {
    const auto sent = write_recording("pass.wav");
    const CliRun r =
        run_cli({"--audio", path("pass.wav"), "--json", "--start", "2026-12-22T08:15:03Z"});
    ASSERT_EQ(r.status, ExitStatus::Ok) << r.err;
    const auto frames = json_lines(r.out);
    ASSERT_EQ(frames.size(), 2u);
    // The Z makes this UTC, and comparing milliseconds since the epoch keeps the test independent
    // of the machine's time zone.
    const qint64 start = QDateTime::fromString(QStringLiteral("2026-12-22T08:15:03Z"), Qt::ISODate)
                             .toMSecsSinceEpoch();
    for (std::size_t i = 0; i < 2; ++i) {
        const QJsonObject& frame = frames[i];
        EXPECT_EQ(frame["line"].toString().toStdString(), sent[i].line);
        EXPECT_EQ(frame["source"]["kind"].toString(), QStringLiteral("recording"));
        // The time is that of the first key-down, to within a dot or so.
        EXPECT_NEAR(frame["offset_s"].toDouble(), sent[i].start_s, 0.1);
        const qint64 time =
            QDateTime::fromString(frame["time"].toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
        // The same tolerance as for the offset, in milliseconds: a beacon sent 2.5 s into the
        // recording must have a time 2400 to 2600 ms after the start.
        EXPECT_NEAR(static_cast<double>(time - start), sent[i].start_s * 1000.0, 100.0);
        // One for each character of the line, "T1" included.
        EXPECT_EQ(frame["confidences"].toArray().size(), 10);
    }
}

TEST_F(CliLogbook, RecordingFramesGetTimesFromARecordersFileName) {
    // The name holds the date 20261222 and the time 081503, and no --start is given, so the date
    // checked below can only come from the name.
    write_recording("gqrx_20261222_081503_145835000.wav");
    const std::string db = path("log.sqlite");
    const CliRun r =
        run_cli({"--audio", path("gqrx_20261222_081503_145835000.wav"), "--logbook=" + db});
    ASSERT_EQ(r.status, ExitStatus::Ok) << r.err;
    EXPECT_EQ(r.err, "orvane-decode: 2 beacon lines heard, 2 new in the logbook " + db + "\n");
    const auto passes = open_logbook(db)->passes();
    // Both beacons belong to one pass, so there is a single entry with a count of 2.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].count, 2);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(passes[0].start_utc_ms, Qt::UTC).date(),
              QDate(2026, 12, 22));
    // Reading the recording again adds nothing.
    const CliRun again =
        run_cli({"--audio", path("gqrx_20261222_081503_145835000.wav"), "--logbook=" + db});
    EXPECT_EQ(again.err, "orvane-decode: 2 beacon lines heard, 0 new in the logbook " + db + "\n");
}

TEST_F(CliLogbook, RecordingWithoutAKnownStartHasOffsetsOnly) {
    write_recording("pass.wav");
    // Neither the name nor an option tells the start here, so the time is null while the offset
    // into the recording is still known.
    const auto frames = json_lines(run_cli({"--audio", path("pass.wav"), "--json"}).out);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0]["time"].isNull());
    EXPECT_GT(frames[0]["offset_s"].toDouble(), 0.0);
}

// No a.wav is made for these runs, so the expected status has to come from the arguments and not
// from reading a recording.
TEST(CliLogbookUsage, StartNeedsARecordingAndATime) {
    EXPECT_EQ(run_cli({"--start", "2026-12-22T08:15:03Z"}).status, ExitStatus::UsageError);
    const CliRun bad = run_cli({"--audio", "a.wav", "--start", "noon"});
    EXPECT_EQ(bad.status, ExitStatus::UsageError);
    // Only the first line of the message is compared; whatever follows it may change freely.
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
              "orvane-decode: --start noon: not a time like 2026-12-22T08:15:03Z");
    EXPECT_EQ(run_cli({"--audio", "a.wav", "--start"}).status, ExitStatus::UsageError);
    // An empty name after "=" is an error, unlike a bare --logbook, which means the settings' file
    // or the default one.
    EXPECT_EQ(run_cli({"--logbook="}).status, ExitStatus::UsageError);
}

} // namespace
} // namespace orvane::cli
