/*
 * Checks the two export forms of logged receptions, CSV and JSON. A helper pairs a reception with
 * the reading decoded from its line, and the tests adjust single fields before handing the rows to
 * the writer. CSV tests compare the text itself, by whole output, by column index or by searched
 * fragment, under the standard format and under formats derived from a locale. The JSON test
 * parses the document back and compares its entries with what reception_json gives for the same
 * reception.
 */
#include "logbook/frame_reading.hpp"
#include "logbook/reception_export.hpp"
#include "logbook/reception_json.hpp"
#include "tests/case_name.hpp"
#include "tests/logbook/logbook_fixture.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <string>

namespace orvane::logbook {
namespace {

// The line must be one that read_frame accepts, since its optional result is dereferenced
// unchecked. Unknown codes inside a frame are fine, as T1KVASXN?5 below shows.
LoggedReception logged(const QString& line, std::optional<qint64> utc_ms, const QString& source) {
    LoggedReception l;
    l.reception = heard(line, utc_ms, SourceKind::Recording, source);
    l.reading = *read_frame(line);
    return l;
}

// Eighteen columns, which the tests address by position: 0 is the time, 4 and 5 the current as
// number and text, 14 the offset, 15 the confidence. Inserting a column shifts those indices.
const QByteArray Header =
    "time_utc,line,battery_voltage_V,battery_voltage_text,system_current_mA,system_current_text,"
    "antenna_deployment,battery_temperature_degC,battery_temperature_text,safe_mode_trigger,"
    "uptime_min,uptime_text,source_kind,source_name,offset_s,lowest_confidence,station_callsign,"
    "station_locator\r\n";

TEST(ReceptionCsv, HeaderWithUnitsAndOneLinePerReception) {
    // Fills the optional fields too, so no column is empty. The number columns hold the middle of
    // the decoded range: 6.9 to 7.0 V gives 6.95, 200 to 300 mA gives 250, and 20 to 25 C gives
    // 22.5. The smallest of the three confidences, 0.75, is the one written.
    LoggedReception a = logged(QStringLiteral("T1KCAJXA05"), PassStartMs, QStringLiteral("p.ogg"));
    a.reception.offset_s = 12.5;
    a.reception.confidences = {1, 0.75, 1};
    a.reception.station = {QStringLiteral("DL1ABC"), QStringLiteral("JN58td")};
    const std::vector<LoggedReception> rows = {a};
    EXPECT_EQ(receptions_csv(rows, CsvFormat::standard()).toStdString(),
              (Header + "2026-12-22T08:15:03.000Z,T1KCAJXA05,6.95,Battery Voltage: 6.9V .. 7.0V,"
                        "250,System Current: 200-300 mA,Antenna Deployment: Side A-0,22.5,"
                        "Battery Temperature: 20..25 C,Safe Mode trigger: none,5,"
                        "Safe Mode Uptime: 5 min,recording,p.ogg,12.500,0.75,DL1ABC,JN58td\r\n")
                  .toStdString());
}

TEST(ReceptionCsv, UnknownValuesAndTimeAreEmptyFields) {
    const std::vector<LoggedReception> rows = {
        logged(QStringLiteral("T1KVASXN?5"), std::nullopt, QStringLiteral("p.ogg"))};
    // Element 1 is the first row after the header. Rows end in CR LF, so splitting at the line
    // feed leaves a CR that trimmed() removes. A plain split at commas works because no value in
    // this row contains one, and it keeps empty fields, so positions hold.
    const QList<QByteArray> fields =
        receptions_csv(rows, CsvFormat::standard()).split('\n')[1].trimmed().split(',');
    ASSERT_EQ(fields.size(), 18);
    EXPECT_EQ(fields[0], "") << "no time";
    EXPECT_EQ(fields[2], "6.95");
    EXPECT_EQ(fields[4], "") << "unknown current";
    // The number is empty but the text column still names the code, so the export does not lose
    // what was received.
    EXPECT_EQ(fields[5], "System Current: unknown code V");
    EXPECT_EQ(fields[7], "") << "unknown temperature";
    EXPECT_EQ(fields[10], "") << "unknown uptime";
    EXPECT_EQ(fields[15], "") << "typed lines have no confidence";
}

struct OffsetCase {
    std::string name;
    double offset_s;
    CsvFormat format;
    std::string expected;
};

// Looks at one column in one row, so a case needs just an offset, a format and the expected field.
class ReceptionCsvOffset : public ::testing::TestWithParam<OffsetCase> {};

// The tone search's offsets carry float noise (0.104542998255538); the column shows milliseconds.
TEST_P(ReceptionCsvOffset, WrittenToTheMillisecond) {
    const OffsetCase& c = GetParam();
    LoggedReception a = logged(QStringLiteral("T1KCAJXA05"), PassStartMs, QStringLiteral("p.ogg"));
    a.reception.offset_s = c.offset_s;
    const std::vector<LoggedReception> rows = {a};
    // Splits at the format's own separator: with the German format the offset itself contains a
    // comma and would fall apart in a split at commas.
    const QList<QByteArray> fields = receptions_csv(rows, c.format)
                                         .split('\n')[1]
                                         .trimmed()
                                         .split(c.format.separator.toLatin1());
    ASSERT_EQ(fields.size(), 18);
    EXPECT_EQ(fields[14].toStdString(), c.expected);
}

// Semicolon as separator and comma as decimal mark, as the locale test below confirms.
const CsvFormat German = CsvFormat::for_locale(QLocale(QLocale::German, QLocale::Germany));

// Rounds to the nearest millisecond: 0.10454 becomes 0.105, 59.9996 carries over to 60.000, and
// 3725.0004999 stays just under half a millisecond and gives 3725,000. Trailing zeros are kept,
// and zero is written as 0.000, not left empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceptionCsvOffset,
    ::testing::Values(
        OffsetCase{"tone_search_noise", 0.104542998255538, CsvFormat::standard(), "0.105"},
        OffsetCase{"whole_seconds", 42.0, CsvFormat::standard(), "42.000"},
        OffsetCase{"rounds_up_to_next_second", 59.9996, CsvFormat::standard(), "60.000"},
        OffsetCase{"start_of_recording", 0.0, CsvFormat::standard(), "0.000"},
        OffsetCase{"long_recording_decimal_comma", 3725.0004999, German, "3725,000"}),
    orvane::test::CaseName{});

TEST(ReceptionCsv, QuotesFieldsAsRfc4180Says) {
    // Source names are file names: anything can be in them.
    const std::vector<QString> names = {QStringLiteral("a,b.ogg"), QStringLiteral("say \"hi\".ogg"),
                                        QStringLiteral("two\nlines.ogg"),
                                        QStringLiteral("semi;colon.ogg")};
    std::vector<LoggedReception> rows;
    for (const QString& name : names) {
        rows.push_back(logged(QStringLiteral("T1KCAJXA05"), PassStartMs, name));
    }
    // Searches the whole text rather than splitting it into lines, because one of the names
    // contains a line break and its record spans two lines.
    const QString comma = QString::fromUtf8(receptions_csv(rows, CsvFormat::standard()));
    EXPECT_TRUE(comma.contains(QStringLiteral(",recording,\"a,b.ogg\",")));
    // Quotes inside a quoted field are doubled.
    EXPECT_TRUE(comma.contains(QStringLiteral(",recording,\"say \"\"hi\"\".ogg\",")));
    EXPECT_TRUE(comma.contains(QStringLiteral(",recording,\"two\nlines.ogg\",")));
    EXPECT_TRUE(comma.contains(QStringLiteral(",recording,semi;colon.ogg,")));

    // Which names need quotes depends on the separator: here a,b.ogg goes bare and semi;colon.ogg
    // is quoted, the reverse of the comma format above.
    CsvFormat semicolon = CsvFormat::for_locale(QLocale(QLocale::German, QLocale::Germany));
    const QString semi = QString::fromUtf8(receptions_csv(rows, semicolon));
    EXPECT_TRUE(semi.contains(QStringLiteral(";recording;a,b.ogg;")));
    EXPECT_TRUE(semi.contains(QStringLiteral(";recording;\"semi;colon.ogg\";")));
}

TEST(ReceptionCsv, SeparatorAndDecimalMarkOfTwoLocales) {
    const std::vector<LoggedReception> rows = {
        logged(QStringLiteral("T1KCAJXA05"), PassStartMs, QStringLiteral("p.ogg"))};
    const CsvFormat german = CsvFormat::for_locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.separator, QLatin1Char(';'));
    const QByteArray de = receptions_csv(rows, german);
    EXPECT_TRUE(de.startsWith("time_utc;line;battery_voltage_V;")) << de.toStdString();
    EXPECT_TRUE(de.contains(";T1KCAJXA05;6,95;Battery Voltage: 6.9V .. 7.0V;250;"))
        << "numbers with a decimal comma, the texts as the decoder wrote them";
    EXPECT_TRUE(de.contains(";22,5;"));

    // A locale with a decimal point still gets the semicolon; only the decimal mark differs from
    // the German output. It is therefore not the same as CsvFormat::standard(), which separates
    // with commas.
    const CsvFormat english =
        CsvFormat::for_locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QByteArray en = receptions_csv(rows, english);
    EXPECT_TRUE(en.contains(";T1KCAJXA05;6.95;")) << en.toStdString();
    // Large values are never grouped.
    LoggedReception big = rows[0];
    // Five digits before the mark, enough for a locale to group: 12.345,500 would be wrong here,
    // 12345,500 is expected.
    big.reception.offset_s = 12345.5;
    const std::vector<LoggedReception> large = {big};
    EXPECT_TRUE(receptions_csv(large, german).contains(";12345,500;"));
}

TEST(ReceptionJsonDocument, StationSatelliteAndTheCommandLineFields) {
    LoggedReception a = logged(QStringLiteral("T1KVAJXA05"), PassStartMs, QStringLiteral("p.ogg"));
    const std::vector<LoggedReception> rows = {a};
    // The station and number belong to the document as a whole, so they are set here and not on
    // the reception. The satellite's name is expected without being set.
    ExportOrigin origin;
    origin.station = {QStringLiteral("DL1ABC"), QStringLiteral("JN58td")};
    origin.norad_id = 99999;
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(receptions_json_document(rows, origin), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject root = doc.object();
    EXPECT_EQ(root[QStringLiteral("station")][QStringLiteral("callsign")].toString(),
              QStringLiteral("DL1ABC"));
    EXPECT_EQ(root[QStringLiteral("satellite")][QStringLiteral("name")].toString(),
              QStringLiteral("ORVANE-1"));
    EXPECT_EQ(root[QStringLiteral("satellite")][QStringLiteral("norad_id")].toInt(), 99999);
    const QJsonArray receptions = root[QStringLiteral("receptions")].toArray();
    ASSERT_EQ(receptions.size(), 1);
    // Compares parsed objects, so key order and spacing in the text do not matter.
    EXPECT_EQ(receptions[0].toObject(), reception_json(a.reception, a.reading))
        << "each reception as orvane-decode --json prints it";
    // isNull() holds only for an explicit JSON null. A missing key would read as undefined and
    // fail, so the field must be present even when the code is unknown.
    EXPECT_TRUE(receptions[0][QStringLiteral("system_current")][QStringLiteral("value")].isNull());
    EXPECT_EQ(receptions[0][QStringLiteral("time")].toString(),
              QStringLiteral("2026-12-22T08:15:03.000Z"));
}

} // namespace
} // namespace orvane::logbook
