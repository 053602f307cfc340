/*
 * Checks how the start time of a recording is found. The first tests cover the single sources:
 * file names, times written by a user and the date and time fields of a Broadcast Wave stamp. The
 * next ones check the precedence between them, first with plain values and then with WAV files
 * written into a temporary folder. A guess from the modification time is tested apart, since it is
 * a separate call and not part of that precedence. Times are held as UTC milliseconds and often
 * compared as text.
 */
#include "logbook/recording_file_start.hpp"
#include "logbook/recording_start.hpp"
#include "tests/case_name.hpp"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sndfile.h>
#include <vector>

namespace orvane::logbook {
namespace {

// The text must end in Z, as all callers here write it: without a zone Qt reads it as local time,
// and the tests would depend on the machine's time zone.
qint64 utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

/// A file name and the start it gives, if any.
struct FileNameCase {
    const char* name;
    const char* file_name;
    // Empty when the name must be refused.
    std::optional<const char*> start;
};

void PrintTo(const FileNameCase& c, std::ostream* os) {
    *os << c.name;
}

class StartFromFileNameTest : public testing::TestWithParam<FileNameCase> {};

TEST_P(StartFromFileNameTest, ReadsTheRecordersUtcTime) {
    const FileNameCase& c = GetParam();
    const auto got = start_from_file_name(QString::fromUtf8(c.file_name));
    if (c.start) {
        ASSERT_TRUE(got);
        EXPECT_EQ(utc_text(*got), QString::fromLatin1(*c.start));
    } else {
        // The streamed text is evaluated only when the check fails, that is when `got` holds a
        // value, so the dereference is never reached on an empty optional.
        EXPECT_FALSE(got) << utc_text(*got).toStdString();
    }
}

// The name has to match as a whole: a folder in front and capitals in the extension are accepted,
// while " (copy)" before the extension, a missing Z or a missing observation number gives no
// start. Digits in the right places are not enough either, as 30 February and hour 25 are refused.
INSTANTIATE_TEST_SUITE_P(
    Recorders, StartFromFileNameTest,
    testing::Values(
        FileNameCase{"SatNogs", "satnogs_8123456_2026-12-22T08-15-03.ogg",
                     "2026-12-22T08:15:03.000Z"},
        FileNameCase{"SatNogsInAFolder", "/home/ann/passes/satnogs_1_2026-01-02T00-00-59.ogg",
                     "2026-01-02T00:00:59.000Z"},
        FileNameCase{"Gqrx", "gqrx_20261222_081503_145835000.wav", "2026-12-22T08:15:03.000Z"},
        FileNameCase{"SdrSharp", "SDRSharp_20261222_081503Z_145835000Hz_AF.wav",
                     "2026-12-22T08:15:03.000Z"},
        FileNameCase{"ExtensionInCapitals", "gqrx_20261222_081503_145835000.WAV",
                     "2026-12-22T08:15:03.000Z"},
        FileNameCase{"NoRecordersName", "pass.ogg", std::nullopt},
        FileNameCase{"NoSuchDay", "gqrx_20260230_081503_145835000.wav", std::nullopt},
        FileNameCase{"NoSuchHour", "SDRSharp_20261222_251503Z_145835000Hz_AF.wav", std::nullopt},
        FileNameCase{"SdrSharpWithoutZ", "SDRSharp_20261222_081503_145835000Hz_AF.wav",
                     std::nullopt},
        FileNameCase{"SatNogsWithoutObservation", "satnogs_2026-12-22T08-15-03.ogg", std::nullopt},
        FileNameCase{"RenamedWithSuffix", "gqrx_20261222_081503_145835000 (copy).wav",
                     std::nullopt}),
    test::CaseName());

/// A time as the user may write it, and the UTC time it means.
struct TimeTextCase {
    const char* name;
    const char* text;
    // Empty when the text must be refused.
    std::optional<const char*> utc;
};

void PrintTo(const TimeTextCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseUtcTimeTest : public testing::TestWithParam<TimeTextCase> {};

TEST_P(ParseUtcTimeTest, ReadsIsoTimes) {
    const TimeTextCase& c = GetParam();
    const auto got = parse_utc_time(QString::fromLatin1(c.text));
    if (c.utc) {
        ASSERT_TRUE(got);
        EXPECT_EQ(utc_text(*got), QString::fromLatin1(*c.utc));
    } else {
        EXPECT_FALSE(got) << utc_text(*got).toStdString();
    }
}

// An offset is subtracted to reach UTC: 09:15:03+01:00 and 03:15:03-0500 both mean 08:15:03, and
// 00:30 at +01:00 falls on the day before. The digits after the point are a fraction, so .25 is
// 250 ms and not 25. A date without a time is refused rather than taken as midnight.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseUtcTimeTest,
    testing::Values(
        TimeTextCase{"Zulu", "2026-12-22T08:15:03Z", "2026-12-22T08:15:03.000Z"},
        TimeTextCase{"NoZoneIsUtc", "2026-12-22T08:15:03", "2026-12-22T08:15:03.000Z"},
        TimeTextCase{"SpaceForT", "2026-12-22 08:15:03Z", "2026-12-22T08:15:03.000Z"},
        TimeTextCase{"NoSeconds", "2026-12-22T08:15Z", "2026-12-22T08:15:00.000Z"},
        TimeTextCase{"Milliseconds", "2026-12-22T08:15:03.25Z", "2026-12-22T08:15:03.250Z"},
        TimeTextCase{"PlusOffset", "2026-12-22T09:15:03+01:00", "2026-12-22T08:15:03.000Z"},
        TimeTextCase{"MinusOffsetWithoutColon", "2026-12-22T03:15:03-0500",
                     "2026-12-22T08:15:03.000Z"},
        TimeTextCase{"OffsetAcrossMidnight", "2026-12-22T00:30:00+01:00",
                     "2026-12-21T23:30:00.000Z"},
        TimeTextCase{"DateOnly", "2026-12-22", std::nullopt},
        TimeTextCase{"NoSuchDate", "2026-02-30T08:15:03Z", std::nullopt},
        TimeTextCase{"NoSuchOffset", "2026-12-22T08:15:03+25:00", std::nullopt},
        TimeTextCase{"Words", "yesterday", std::nullopt}),
    test::CaseName());

TEST(StartFromStamp, ReadsTheBroadcastWaveFields) {
    // The result is optional; comparing it with a plain number also fails when it is empty.
    EXPECT_EQ(start_from_stamp(QStringLiteral("2026-12-22"), QStringLiteral("08:15:03")),
              utc("2026-12-22T08:15:03Z"));
    // The fields' separators are not fixed: some recorders write '_', '.' or '-'.
    EXPECT_EQ(start_from_stamp(QStringLiteral("2026_12_22"), QStringLiteral("08-15-03")),
              utc("2026-12-22T08:15:03Z"));
    EXPECT_FALSE(start_from_stamp(QStringLiteral("2026-13-22"), QStringLiteral("08:15:03")));
    EXPECT_FALSE(start_from_stamp({}, {})) << "an empty stamp";
}

TEST(RecordingStart, TakesTheFirstSourceThatKnows) {
    // The three sources are an hour apart, at 10, 11 and 12 o'clock, so a wrong choice shows in
    // the time as well as in the source. Each step below then drops the source that won before.
    const qint64 given = utc("2026-12-22T10:00:00Z");
    const qint64 stamp = utc("2026-12-22T11:00:00Z");
    const QString gqrx = QStringLiteral("gqrx_20261222_120000_145835000.wav");
    const RecordingStart from_user = recording_start(given, stamp, gqrx);
    EXPECT_EQ(from_user.source, StartSource::Given);
    EXPECT_EQ(from_user.utc_ms, given);
    const RecordingStart from_stamp = recording_start(std::nullopt, stamp, gqrx);
    EXPECT_EQ(from_stamp.source, StartSource::Stamp);
    EXPECT_EQ(from_stamp.utc_ms, stamp);
    const RecordingStart from_name = recording_start(std::nullopt, std::nullopt, gqrx);
    EXPECT_EQ(from_name.source, StartSource::FileName);
    EXPECT_EQ(from_name.utc_ms, utc("2026-12-22T12:00:00Z"));
    const RecordingStart unknown =
        recording_start(std::nullopt, std::nullopt, QStringLiteral("pass.ogg"));
    EXPECT_EQ(unknown.source, StartSource::Unknown);
    EXPECT_FALSE(unknown.utc_ms);
}

TEST(RecordingStart, GuessIsTheModificationTimeLessTheLength) {
    const QDateTime modified =
        QDateTime::fromString(QStringLiteral("2026-12-22T08:25:03Z"), Qt::ISODate);
    // 600 s before 08:25:03 is 08:15:03. This assumes the file was last modified when the
    // recording ended.
    EXPECT_EQ(start_guess(modified, 600.0), utc("2026-12-22T08:15:03Z"));
    // 10.0405 s is 10040.5 ms, expected as 10041: rounded, not cut off.
    EXPECT_EQ(time_in_recording(utc("2026-12-22T08:15:03Z"), 10.0405),
              utc("2026-12-22T08:15:13.041Z"));
}

/// Ten seconds of silence in a WAV file, with a Broadcast Wave stamp when `date` is given.
void write_wav(const QString& path, const char* date = nullptr, const char* time = nullptr) {
    // Zeroed first, since libsndfile reads the whole struct when opening for writing.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    if (date) {
        SF_BROADCAST_INFO bext{};
        // The stamp's fields are fixed at 10 and 8 characters without a terminator, and the copies
        // read exactly that many bytes. `date` and `time` must be at least that long, and `time`
        // may not be null when `date` is given.
        std::memcpy(bext.origination_date, date, sizeof(bext.origination_date));
        std::memcpy(bext.origination_time, time, sizeof(bext.origination_time));
        // Set before the first sample is written, because libsndfile refuses to add the stamp once
        // audio data is in the file.
        ASSERT_EQ(sf_command(file, SFC_SET_BROADCAST_INFO, &bext, sizeof(bext)), SF_TRUE);
    }
    // 80000 samples at 8000 Hz on one channel are the ten seconds that the guess below counts
    // back.
    const std::vector<short> silence(80000, 0);
    sf_write_short(file, silence.data(), static_cast<sf_count_t>(silence.size()));
    // Closing completes the header and releases the file, so the tests can read it straight
    // afterwards.
    sf_close(file);
}

TEST(RecordingFileStart, StampComesBeforeTheFileName) {
    QTemporaryDir folder;
    const QString named = folder.filePath(QStringLiteral("gqrx_20261222_120000_145835000.wav"));
    // The stamp says 08:15:03 and the name 12:00:00, so the two sources cannot be confused; the
    // given time below differs from both.
    write_wav(named, "2026-12-22", "08:15:03");
    const RecordingStart stamped = start_of_recording_file(named);
    EXPECT_EQ(stamped.source, StartSource::Stamp);
    EXPECT_EQ(stamped.utc_ms, utc("2026-12-22T08:15:03Z"));
    const RecordingStart given = start_of_recording_file(named, utc("2026-12-22T07:00:00Z"));
    EXPECT_EQ(given.source, StartSource::Given);
    EXPECT_EQ(given.utc_ms, utc("2026-12-22T07:00:00Z"));

    const QString unstamped = folder.filePath(QStringLiteral("gqrx_20261222_120000_1.wav"));
    write_wav(unstamped);
    EXPECT_EQ(start_of_recording_file(unstamped).source, StartSource::FileName);
}

TEST(RecordingFileStart, UnknownStartIsGuessedFromTheFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pass.wav"));
    write_wav(path);
    // With neither stamp nor usable name the start stays unknown. The guess is not slipped in
    // here; callers have to ask for it separately.
    EXPECT_EQ(start_of_recording_file(path).source, StartSource::Unknown);
    QFile file(path);
    // Qt changes file times only on an open file. Nothing is written through this handle, so
    // closing it leaves the new modification time in place.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime written =
        QDateTime::fromString(QStringLiteral("2026-12-22T08:25:03Z"), Qt::ISODate);
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    // 08:25:03 less the ten seconds of silence.
    EXPECT_EQ(guessed_start_of_recording_file(path), utc("2026-12-22T08:24:53Z")) << "10 s long";
    EXPECT_FALSE(guessed_start_of_recording_file(folder.filePath(QStringLiteral("none.wav"))));
}

} // namespace
} // namespace orvane::logbook
