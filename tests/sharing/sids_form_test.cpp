/*
 * Pins the parts of sharing a reception that need no network: the form fields built from it, their
 * encoding into a POST body, the wait before another attempt and what an HTTP status means for it.
 * Each test hands plain values to a function and compares the result. The field tests take their
 * station settings from config_at, which leaves just the position to vary.
 */
#include "sharing/retry_delay.hpp"
#include "sharing/share_outcome.hpp"
#include "sharing/sids_form.hpp"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace orvane::sharing {
namespace {

using namespace std::chrono_literals;

ShareConfig config_at(double latitude, double longitude) {
    ShareConfig config;
    config.url = QUrl("https://db.example.org/api/telemetry/");
    config.norad_id = 99999;
    config.callsign = "DL1ABC/P";
    config.position = {latitude, longitude};
    config.program_version = "1.0.0";
    return config;
}

TEST(SidsFields, HoldEveryFieldTheDatabaseTakes) {
    const QueuedReception reception{
        7, "T1KCAJXA05", QDateTime(QDate(2026, 12, 22), QTime(8, 15, 3, 120), Qt::UTC), 0};
    const FormFields fields = sids_fields(config_at(48.1458333, 11.625), reception);
    // Order counts as well as content: the next test reads the timestamp as fields[2]. The frame
    // is sent as the hex of its ASCII codes, so "T1" becomes 5431.
    const FormFields expected = {
        {"noradID", "99999"},
        {"source", "DL1ABC/P"},
        {"timestamp", "2026-12-22T08:15:03.120Z"},
        {"frame", "54314B43414A58413035"},
        {"locator", "longLat"},
        {"longitude", "11.625E"},
        {"latitude", "48.146N"},
        {"version", "1.0.0"},
    };
    EXPECT_EQ(fields, expected);
}

TEST(SidsFields, TimeIsSentInUtcWhateverZoneItWasKeptIn) {
    const QDateTime utc(QDate(2026, 6, 1), QTime(23, 59, 59, 999), Qt::UTC);
    // The same instant reads 01:59:59.999 on 2 June at this offset, so a missing conversion would
    // show in both the date and the hour.
    const QueuedReception reception{1, "T1KCAJXA05", utc.toOffsetFromUtc(2 * 3600), 0};
    const FormFields fields = sids_fields(config_at(0, 0), reception);
    EXPECT_EQ(fields[2].second, "2026-06-01T23:59:59.999Z");
}

TEST(DegreesText, HemisphereLetterInPlaceOfTheSign) {
    EXPECT_EQ(degrees_text(12.3456, 'E', 'W'), "12.346E");
    EXPECT_EQ(degrees_text(-12.3454, 'E', 'W'), "12.345W");
    EXPECT_EQ(degrees_text(-47.5, 'N', 'S'), "47.500S");
    // Zero takes the letter of the positive side.
    EXPECT_EQ(degrees_text(0, 'N', 'S'), "0.000N");
    EXPECT_EQ(degrees_text(-180, 'E', 'W'), "180.000W");
}

TEST(FormBody, EncodesEveryCharacterAFormDecoderWouldMisread) {
    // C3 A9 is the UTF-8 form of one letter, and each byte gets its own escape. A bare "&" or "="
    // would split the value into further fields.
    const FormFields fields = {{"source", "A+B &C=D%/\xC3\xA9"}, {"frame", "54"}};
    const QByteArray body = form_body(fields);
    EXPECT_EQ(body, "source=A%2BB%20%26C%3DD%25%2F%C3%A9&frame=54");
    // Read back as a form: "+" would mean a space.
    QUrlQuery query(QString::fromLatin1(QByteArray(body).replace('+', "%20")));
    EXPECT_EQ(query.queryItemValue("source", QUrl::FullyDecoded), "A+B &C=D%/\u00e9");
}

TEST(RetryDelay, DoublesFromThirtySecondsUpToAnHour) {
    // The eighth wait would double 1920 s to 3840 s, so the cap of 3600 s takes over there.
    const std::chrono::milliseconds expected[] = {30s,  60s,   120s,  240s, 480s,
                                                  960s, 1920s, 3600s, 3600s};
    for (int attempts = 1; attempts <= 9; ++attempts) {
        EXPECT_EQ(retry_delay(attempts), expected[attempts - 1]) << attempts;
    }
    // Doubling this often would overflow an integer, yet the cap must still come out.
    EXPECT_EQ(retry_delay(1000000), 1h);
}

TEST(RetryDelay, FollowsTheGivenTiming) {
    const RetryTiming fast{10ms, 35ms};
    EXPECT_EQ(retry_delay(1, fast), 10ms);
    EXPECT_EQ(retry_delay(2, fast), 20ms);
    EXPECT_EQ(retry_delay(3, fast), 35ms);
    EXPECT_EQ(retry_delay(0, fast), 10ms);
}

TEST(OutcomeOfStatus, AcceptedRefusedOrTriedAgain) {
    for (int status : {200, 201, 204, 299}) {
        EXPECT_EQ(outcome_of_status(status), ShareOutcome::Shared) << status;
    }
    for (int status : {400, 401, 403, 404, 413, 422, 499}) {
        EXPECT_EQ(outcome_of_status(status), ShareOutcome::Rejected) << status;
    }
    // 408 and 429 are the 4xx codes here that keep the reception. Redirects keep it too.
    for (int status : {0, 100, 301, 302, 307, 308, 408, 429, 500, 502, 503, 504, 599}) {
        EXPECT_EQ(outcome_of_status(status), ShareOutcome::Kept) << status;
    }
}

} // namespace
} // namespace orvane::sharing
