// The chart's time placing: labels in UTC on an axis that labels in local time, in a time zone
// with summer time, and the placer that looks the offset up only past a change.
#include "ui/time_series.hpp"

#include <QDateTime>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace orvane::ui {
namespace {

class BerlinTime : public testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> saved_;
};

qint64 utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toMSecsSinceEpoch();
}

QString local_label(qint64 axis_ms) {
    return QDateTime::fromMSecsSinceEpoch(axis_ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString utc_label(qint64 utc_ms) {
    return QDateTime::fromMSecsSinceEpoch(utc_ms, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

TEST_F(BerlinTime, AxisLabelsReadUtcInWinterAndSummer) {
    for (const char* time :
         {"2026-01-15T08:15:00Z", "2026-07-15T08:15:00Z", "2026-12-22T23:30:00Z"}) {
        const qint64 t = utc(time);
        ASSERT_NE(local_label(t), utc_label(t)) << "the time zone is not in effect";
        EXPECT_EQ(local_label(axis_position(t)), utc_label(t)) << time;
        EXPECT_EQ(utc_at(axis_position(t)), t) << time;
    }
}

TEST_F(BerlinTime, PlacerMatchesOneByOneLookupsAcrossSummerTime) {
    // Every ten minutes for two days around the change of 29 March 2026, 01:00 UTC.
    AxisPlacer place;
    const qint64 from = utc("2026-03-28T00:00:00Z");
    for (qint64 t = from; t < from + 2 * 24 * 3600 * 1000LL; t += 10 * 60 * 1000) {
        ASSERT_EQ(place(t), axis_position(t)) << utc_label(t).toStdString();
    }
}

} // namespace
} // namespace orvane::ui
