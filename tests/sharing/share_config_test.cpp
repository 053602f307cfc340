#include "sharing/maidenhead.hpp"
#include "sharing/share_config.hpp"
#include "sharing/share_url.hpp"

#include <QUrl>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace orvane::sharing {
namespace {

struct LocatorCase {
    const char* name;
    const char* locator;
    double latitude;
    double longitude;
};

void PrintTo(const LocatorCase& c, std::ostream* os) {
    *os << c.name;
}

class MaidenheadCentreTest : public testing::TestWithParam<LocatorCase> {};

TEST_P(MaidenheadCentreTest, IsTheMiddleOfTheSquare) {
    const LocatorCase& c = GetParam();
    const std::optional<GeoPosition> centre = maidenhead_centre(QString::fromLatin1(c.locator));
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->latitude, c.latitude, 1e-9);
    EXPECT_NEAR(centre->longitude, c.longitude, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Locators, MaidenheadCentreTest,
    testing::Values(LocatorCase{"FourCharacters", "JN58", 48.5, 11.0},
                    LocatorCase{"SixCharacters", "JN58td", 48.125 + 1.0 / 48, 11.625},
                    LocatorCase{"LowerCaseField", "jn58TD", 48.125 + 1.0 / 48, 11.625},
                    LocatorCase{"EightCharacters", "JN58td25", 48.125 + 5.0 / 240 + 1.0 / 480,
                                10 + 19.0 / 12 + 2.0 / 120 + 1.0 / 240},
                    LocatorCase{"SouthWestCorner", "AA00aa00", -90 + 1.0 / 480, -180 + 1.0 / 240},
                    LocatorCase{"NorthEastCorner", "RR99xx99", 90 - 1.0 / 480, 180 - 1.0 / 240},
                    LocatorCase{"SouthernAndWestern", "FF51", -38.5, -69.0}),
    [](const testing::TestParamInfo<LocatorCase>& param) { return std::string(param.param.name); });

TEST(MaidenheadCentre, RefusesWhatIsNoLocator) {
    for (const char* bad : {"", "J", "JN5", "JN58t", "JN58td2", "JN58td25xx", "SN58", "JNA8",
                            "JN58yd", "JN58tdA5", "JN 8", "JN58td2\xC3\xA9"}) {
        EXPECT_FALSE(maidenhead_centre(QString::fromUtf8(bad))) << bad;
    }
}

TEST(ShareUrl, LoopbackHostsAreThisComputerOnly) {
    for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.255.3.4", "::1"}) {
        EXPECT_TRUE(is_loopback_host(QString::fromLatin1(host))) << host;
    }
    for (const char* host : {"localhost.example.org", "128.0.0.1", "10.0.0.1", "::2",
                             "db.satnogs.org", "0.0.0.0", ""}) {
        EXPECT_FALSE(is_loopback_host(QString::fromLatin1(host))) << host;
    }
}

TEST(ShareUrl, OnlyHttpsOrPlainHttpToThisComputerIsSafe) {
    for (const char* good :
         {"https://db.satnogs.org/api/telemetry/", "https://relay.example:8443/x",
          "http://127.0.0.1:8080/api/telemetry/", "http://localhost/x", "http://[::1]:9/x"}) {
        EXPECT_FALSE(share_url_problem(QUrl(QString::fromLatin1(good)))) << good;
    }
    for (const char* bad :
         {"http://db.satnogs.org/api/telemetry/", "ftp://127.0.0.1/x", "file:///tmp/x",
          "db.satnogs.org/api/telemetry/", "/api/telemetry/", "https:///api",
          "https://ann:secret@db.satnogs.org/api/telemetry/",
          "https://db.satnogs.org/api/telemetry/#top", "http://127.0.0.1.nip.io/"}) {
        EXPECT_TRUE(share_url_problem(QUrl(QString::fromLatin1(bad)))) << bad;
    }
}

/// Settings that share: a callsign, a locator and a catalogue number.
output::Settings good_settings() {
    output::Settings settings;
    settings.share_enabled = true;
    settings.norad_id = "99999";
    settings.callsign = "dl1abc/p";
    settings.locator = "JN58td";
    return settings;
}

TEST(CheckShareSettings, GoodSettingsGiveTheConfig) {
    const ShareConfigCheck check = check_share_settings(good_settings(), "1.2.3");
    ASSERT_TRUE(check.config) << check.problems.join('\n').toStdString();
    EXPECT_TRUE(check.problems.isEmpty());
    EXPECT_EQ(check.config->url, QUrl(DefaultShareUrl));
    EXPECT_EQ(check.config->norad_id, 99999);
    EXPECT_EQ(check.config->callsign, "DL1ABC/P");
    EXPECT_NEAR(check.config->position.latitude, 48.1458333, 1e-6);
    EXPECT_NEAR(check.config->position.longitude, 11.625, 1e-9);
    EXPECT_EQ(check.config->program_version, "1.2.3");
    EXPECT_FALSE(check.config->share_typed);
}

TEST(CheckShareSettings, LatitudeAndLongitudeComeBeforeTheLocator) {
    output::Settings settings = good_settings();
    settings.latitude = "47.5S";
    settings.longitude = "-12.25";
    settings.share_typed = true;
    settings.share_url = "http://127.0.0.1:8080/relay";
    const ShareConfigCheck check = check_share_settings(settings, "1");
    ASSERT_TRUE(check.config) << check.problems.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(check.config->position.latitude, -47.5);
    EXPECT_DOUBLE_EQ(check.config->position.longitude, -12.25);
    EXPECT_TRUE(check.config->share_typed);
    EXPECT_EQ(check.config->url, QUrl("http://127.0.0.1:8080/relay"));
}

TEST(CheckShareSettings, CallsignsOfEveryShapeAreTaken) {
    for (const char* callsign : {"K1A", "DL1ABC", "2E0ABC", "3DA0RS", "9A1AA", "VK2/DL1ABC",
                                 "DL1ABC/MM", "QZ4KLM", "w1aw"}) {
        output::Settings settings = good_settings();
        settings.callsign = callsign;
        EXPECT_TRUE(check_share_settings(settings, "1").config) << callsign;
    }
}

/// One bad value and the words its message must hold.
struct BadSettingCase {
    const char* name;
    void (*spoil)(output::Settings&);
    const char* message;
};

void PrintTo(const BadSettingCase& c, std::ostream* os) {
    *os << c.name;
}

class BadShareSettingTest : public testing::TestWithParam<BadSettingCase> {};

TEST_P(BadShareSettingTest, GivesNoConfigAndSaysWhy) {
    const BadSettingCase& c = GetParam();
    output::Settings settings = good_settings();
    c.spoil(settings);
    const ShareConfigCheck check = check_share_settings(settings, "1");
    EXPECT_FALSE(check.config);
    ASSERT_EQ(check.problems.size(), 1) << check.problems.join('\n').toStdString();
    EXPECT_TRUE(check.problems.front().contains(QString::fromUtf8(c.message)))
        << check.problems.front().toStdString();
}

/// Each bad or missing value on its own, in otherwise good settings.
const BadSettingCase bad_setting_cases[] = {
    {"NoNoradId", [](output::Settings& s) { s.norad_id.clear(); }, "NORAD_ID is not set"},
    {"NoradIdNotANumber", [](output::Settings& s) { s.norad_id = "ORVANE"; },
     "NORAD_ID \"ORVANE\" is not a catalogue number"},
    {"NoradIdZero", [](output::Settings& s) { s.norad_id = "0"; }, "NORAD_ID \"0\""},
    {"NoradIdNegative", [](output::Settings& s) { s.norad_id = "-5"; }, "NORAD_ID \"-5\""},
    {"NoradIdTooLong", [](output::Settings& s) { s.norad_id = "1234567890"; },
     "NORAD_ID \"1234567890\""},
    {"NoCallsign", [](output::Settings& s) { s.callsign.clear(); }, "CALLSIGN is not set"},
    {"CallsignWithoutDigit", [](output::Settings& s) { s.callsign = "ABCD"; },
     "CALLSIGN \"ABCD\" is not a callsign"},
    {"CallsignWithSpace", [](output::Settings& s) { s.callsign = "DL1 ABC"; },
     "CALLSIGN \"DL1 ABC\""},
    {"CallsignWithAmpersand", [](output::Settings& s) { s.callsign = "DL1ABC&frame=00"; },
     "CALLSIGN \"DL1ABC&frame=00\""},
    {"NoPosition", [](output::Settings& s) { s.locator.clear(); }, "position is not set"},
    {"BadLocator", [](output::Settings& s) { s.locator = "JN5"; }, "LOCATOR \"JN5\""},
    {"LocatorOutsideTheGrid", [](output::Settings& s) { s.locator = "ZZ99"; }, "LOCATOR \"ZZ99\""},
    {"LatitudeWithoutLongitude", [](output::Settings& s) { s.latitude = "47"; },
     "LATITUDE is set but LONGITUDE is not"},
    {"LongitudeWithoutLatitude", [](output::Settings& s) { s.longitude = "12"; },
     "LONGITUDE is set but LATITUDE is not"},
    {"LatitudeBeyondThePole",
     [](output::Settings& s) {
         s.latitude = "90.5";
         s.longitude = "12";
     },
     "LATITUDE \"90.5\""},
    {"LatitudeWithEastLetter",
     [](output::Settings& s) {
         s.latitude = "47E";
         s.longitude = "12";
     },
     "LATITUDE \"47E\""},
    {"LatitudeWithSignAndLetter",
     [](output::Settings& s) {
         s.latitude = "-47N";
         s.longitude = "12";
     },
     "LATITUDE \"-47N\""},
    {"LongitudeBeyond180",
     [](output::Settings& s) {
         s.latitude = "47";
         s.longitude = "180.001W";
     },
     "LONGITUDE \"180.001W\""},
    {"LongitudeWithComma",
     [](output::Settings& s) {
         s.latitude = "47";
         s.longitude = "12,5";
     },
     "LONGITUDE \"12,5\""},
    {"PlainHttpToAnotherHost",
     [](output::Settings& s) { s.share_url = "http://db.satnogs.org/api/telemetry/"; },
     "unencrypted"},
    {"UrlWithPassword",
     [](output::Settings& s) { s.share_url = "https://ann:pw@db.satnogs.org/api/telemetry/"; },
     "user name or password"},
    {"UrlOfAnotherScheme", [](output::Settings& s) { s.share_url = "ftp://127.0.0.1/x"; },
     "not an https address"},
    {"UrlThatIsNoUrl", [](output::Settings& s) { s.share_url = "db.satnogs.org"; },
     "not a web address"},
};

INSTANTIATE_TEST_SUITE_P(Settings, BadShareSettingTest, testing::ValuesIn(bad_setting_cases),
                         [](const testing::TestParamInfo<BadSettingCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(CheckShareSettings, EveryBadValueHasItsOwnMessage) {
    output::Settings settings;
    settings.norad_id = "x";
    settings.callsign = "?";
    settings.latitude = "100";
    settings.longitude = "200";
    settings.share_url = "http://example.org/";
    const ShareConfigCheck check = check_share_settings(settings, "1");
    EXPECT_FALSE(check.config);
    EXPECT_EQ(check.problems.size(), 5) << check.problems.join('\n').toStdString();
}

} // namespace
} // namespace orvane::sharing
