/*
 * Checks how the text of a settings file turns into settings, and when the file is set aside in
 * favour of the defaults. A table of cases is written byte for byte to a real "conf.ini" in a
 * temporary folder and read back, which also covers missing, oversized and non-text files. Further
 * tests put a folder or a pipe in the file's place, or hand text straight to the parser to check
 * the logbook and sharing keys.
 */
#include "output/settings_reader.hpp"
#include "tests/case_name.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace orvane::output {
namespace {

/// One "conf.ini" (or none) and the settings it must give. "{program}" in `image_path` stands
/// for the program folder with its separator.
struct SettingsCase {
    const char* name;
    // No value means that no file is made, while an empty string makes a file of zero bytes.
    std::optional<std::string> file;
    std::string image_path;
    bool screenshot_visible;
};

/// The settings from "conf.ini" in `program_folder`, captures there by default.
Settings read_program_settings(const QString& program_folder) {
    return read_settings_file(QDir(program_folder).filePath(SettingsFileName), program_folder);
}

// GoogleTest finds this by argument lookup and uses it to show the case by name; without it the
// struct would be printed as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadSettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(ReadSettingsTest, GivesTheExpectedSettings) {
    const SettingsCase& c = GetParam();
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    if (c.file) {
        QFile file(program.filePath("conf.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The size is passed explicitly because a case may hold a zero byte, at which a plain C
        // string would end.
        file.write(c.file->data(), static_cast<qint64>(c.file->size()));
    }
    const Settings settings = read_program_settings(program.path());
    // The temporary folder is known only at run time, so the table uses a placeholder:
    // "{program}shots/" becomes the folder's path followed by "/shots/".
    const QString expected =
        QString::fromStdString(c.image_path).replace("{program}", program.path() + "/");
    EXPECT_EQ(settings.image_path, expected);
    EXPECT_EQ(settings.screenshot_visible, c.screenshot_visible);
}

using namespace std::string_literals;

// Many cases set SCREENSHOT=no because the default is visible: a hidden screenshot proves that the
// line was read, a visible one that it was ignored. In the binary, non-UTF-8 and huge cases a good
// first line is discarded with the rest of the file. "SCREENSHOT=no" with its line end is 15
// bytes, so padding of SettingsFileLimit - 15 gives a file exactly at the limit, which is read,
// and padding of SettingsFileLimit one that is 15 bytes over. The s suffix keeps the bytes after
// the zero in the binary case.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadSettingsTest,
    testing::Values(
        SettingsCase{"NoFile", std::nullopt, "{program}", true},
        SettingsCase{"EmptyFile", "", "{program}", true},
        SettingsCase{"DocumentedExample",
                     "#capture settings\r\nimage_path = /media/Pictures/\r\nSCREENSHOT=yes\r\n",
                     "/media/Pictures/", true},
        SettingsCase{"CommentIsIgnored", "#SCREENSHOT=no\r\n", "{program}", true},
        SettingsCase{"SpacesAroundEqualsNo", "SCREENSHOT = no\r\n", "{program}", false},
        SettingsCase{"SpacesAroundEqualsYes", "SCREENSHOT = YES\r\n", "{program}", true},
        SettingsCase{"KeyAndYesInAnyCase", "Screenshot=no\r\nscreenShot = Yes\r\n", "{program}",
                     true},
        SettingsCase{"AnyOtherValueHides", "SCREENSHOT=yes please\r\n", "{program}", false},
        SettingsCase{"TabsAroundEquals", "SCREENSHOT\t=\tno\r\n", "{program}", false},
        SettingsCase{"LastOccurrenceWins", "SCREENSHOT=yes\r\nSCREENSHOT=no\r\n", "{program}",
                     false},
        SettingsCase{"LastImagePathWins", "IMAGE_PATH=/a/\r\nIMAGE_PATH=/b/\r\n", "/b/", true},
        // A space before "#" makes it no comment: the key is "# SCREENSHOT", which is unknown.
        SettingsCase{"SpaceThenHashIsNoComment", " # SCREENSHOT=no\r\n", "{program}", true},
        SettingsCase{"LeadingSpaceBeforeKey", "  SCREENSHOT=no\r\n", "{program}", false},
        SettingsCase{"ImagePathKeepsItsCase", "image_path=/data/My Shots/\r\n", "/data/My Shots/",
                     true},
        SettingsCase{"ImagePathWithoutTrailingSeparator", "IMAGE_PATH=/data/Shots\r\n",
                     "/data/Shots/", true},
        SettingsCase{"RelativeImagePathIsInProgramFolder", "IMAGE_PATH=shots\r\n",
                     "{program}shots/", true},
        SettingsCase{"RelativeImagePathIsCleaned", "IMAGE_PATH=./shots//2024/\r\n",
                     "{program}shots/2024/", true},
        SettingsCase{"EmptyImagePathIsTheDefault", "IMAGE_PATH=/a/\r\nIMAGE_PATH =\r\n",
                     "{program}", true},
        SettingsCase{"ValueMayHoldEquals", "IMAGE_PATH=/data/a=b\r\n", "/data/a=b/", true},
        SettingsCase{"LineWithoutEqualsIsIgnored", "SCREENSHOT=no\r\nSCREENSHOT\r\nIMAGE_PATH\r\n",
                     "{program}", false},
        SettingsCase{"UnknownKeysAreIgnored", "COLOUR=red\r\n=no\r\n", "{program}", true},
        SettingsCase{"LfLineEndsAndNoFinalLineEnd", "SCREENSHOT=no\nIMAGE_PATH=/x", "/x/", false},
        SettingsCase{"ByteOrderMark", "\xEF\xBB\xBFSCREENSHOT=no\r\n", "{program}", false},
        SettingsCase{"Utf8Path", "IMAGE_PATH=/data/B\xC3\xA4ume\r\n", "/data/B\u00e4ume/", true},
        SettingsCase{"BinaryFileKeepsDefaults", "SCREENSHOT=no\r\n\x01\x02\0\xff"s, "{program}",
                     true},
        SettingsCase{"NotUtf8KeepsDefaults", "SCREENSHOT=no\r\nIMAGE_PATH=/caf\xe9\r\n",
                     "{program}", true},
        SettingsCase{"HugeFileKeepsDefaults",
                     "SCREENSHOT=no\r\n" + std::string(SettingsFileLimit, '#'), "{program}", true},
        SettingsCase{"FileAtTheLimitIsRead",
                     "SCREENSHOT=no\r\n" + std::string(SettingsFileLimit - 15, '#'), "{program}",
                     false}),
    test::CaseName());

TEST(ReadSettings, SomethingOtherThanAFileKeepsTheDefaultsWithoutWaiting) {
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    const QString path = program.filePath("conf.ini");

    // First a folder bears the file's name. It is removed again below so that the name is free for
    // the pipe.
    ASSERT_TRUE(QDir(program.path()).mkdir("conf.ini"));
    Settings settings = read_program_settings(program.path());
    EXPECT_EQ(settings.image_path, program.path() + "/");
    EXPECT_TRUE(settings.screenshot_visible);
    ASSERT_TRUE(QDir(program.path()).rmdir("conf.ini"));

    // Opening a pipe for reading would wait for a writer for ever.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Nothing ever opens the other end of the pipe, so a reader that waited would hang the test
    // here instead of failing it.
    settings = read_program_settings(program.path());
    EXPECT_EQ(settings.image_path, program.path() + "/");
    EXPECT_TRUE(settings.screenshot_visible);
}

TEST(ReadSettings, DefaultImageFolderCanDifferFromTheProgramFolder) {
    // The second argument is the program folder and the third the default image folder. With no
    // IMAGE_PATH line the third is used, with a separator added.
    const Settings none = parse_settings("", "/usr/bin", "/home/ann/Documents");
    EXPECT_EQ(none.image_path, "/home/ann/Documents/");
    const Settings relative =
        parse_settings("IMAGE_PATH=shots\r\n", "/usr/bin", "/home/ann/Documents");
    // A relative path is still taken from the program folder, not from the default image folder.
    EXPECT_EQ(relative.image_path, "/usr/bin/shots/");
    // The length 14 counts the 13 characters and the zero byte. Without it the array would end
    // before the zero and the text would be an ordinary "SCREENSHOT=no".
    const Settings binary = parse_settings(QByteArray("SCREENSHOT=no\0", 14), "/usr/bin", "/tmp");
    EXPECT_EQ(binary.image_path, "/tmp/");
    EXPECT_TRUE(binary.screenshot_visible);
}

TEST(ReadSettings, LogbookNamesTheLogbookFile) {
    // An empty path means that the file names no logbook; choosing the default file is left to the
    // caller.
    EXPECT_TRUE(parse_settings("", "/opt/orvane").logbook_path.isEmpty()) << "default file";
    EXPECT_EQ(parse_settings("logbook = /data/My Logs/pass.sqlite\r\n", "/opt/orvane").logbook_path,
              "/data/My Logs/pass.sqlite");
    // A relative logbook lies in the program folder and its doubled separator is cleaned. Unlike
    // an image folder it gets no separator at the end, since it names a file.
    EXPECT_EQ(parse_settings("LOGBOOK=logs//orvane.sqlite\r\n", "/opt/orvane").logbook_path,
              "/opt/orvane/logs/orvane.sqlite");
    // An empty value later in the file takes back an earlier one, as it does for IMAGE_PATH.
    EXPECT_TRUE(
        parse_settings("LOGBOOK=/a.sqlite\r\nLOGBOOK =\r\n", "/opt/orvane").logbook_path.isEmpty());
}

TEST(ReadSettings, SharingIsOffWithoutItsKeys) {
    // The text holds a valid line for another key, so the sharing values stay at their defaults in
    // a file that is otherwise accepted.
    const Settings settings = parse_settings("SCREENSHOT=no\r\n", "/usr/bin");
    EXPECT_FALSE(settings.share_enabled);
    EXPECT_FALSE(settings.share_typed);
    EXPECT_TRUE(settings.share_url.isEmpty());
    EXPECT_TRUE(settings.norad_id.isEmpty());
    EXPECT_TRUE(settings.callsign.isEmpty());
    EXPECT_TRUE(settings.locator.isEmpty());
    EXPECT_TRUE(settings.latitude.isEmpty());
    EXPECT_TRUE(settings.longitude.isEmpty());
}

TEST(ReadSettings, SharingKeysKeepTheirValuesAsWritten) {
    // Keys are matched in any case and the spaces around a value are dropped, so "norad_id= 99999
    // " gives "99999". The values themselves are not converted: the callsign stays in lower case,
    // and the coordinates stay text whether they carry a letter or a sign.
    const Settings settings = parse_settings("share = Yes\r\n"
                                             "Share_Typed=YES\r\n"
                                             "SHARE_URL = https://db.example.org/api/telemetry/\r\n"
                                             "norad_id= 99999 \r\n"
                                             "callsign = dl1abc/p\r\n"
                                             "LOCATOR = JN58td\r\n"
                                             "LATITUDE = 47.5N\r\n"
                                             "LONGITUDE = -12.25\r\n",
                                             "/usr/bin");
    EXPECT_TRUE(settings.share_enabled);
    EXPECT_TRUE(settings.share_typed);
    EXPECT_EQ(settings.share_url, "https://db.example.org/api/telemetry/");
    EXPECT_EQ(settings.norad_id, "99999");
    EXPECT_EQ(settings.callsign, "dl1abc/p");
    EXPECT_EQ(settings.locator, "JN58td");
    EXPECT_EQ(settings.latitude, "47.5N");
    EXPECT_EQ(settings.longitude, "-12.25");
}

TEST(ReadSettings, OnlyYesTurnsSharingOnAndTheLastLineCounts) {
    // "on" here and "1" below are not taken as yes, so a value in another style leaves sharing
    // off.
    EXPECT_FALSE(parse_settings("SHARE=on\r\n", "/usr/bin").share_enabled);
    // The last line wins in the direction that matters most for sharing: a later "no" cancels an
    // earlier "yes".
    EXPECT_FALSE(parse_settings("SHARE=yes\r\nSHARE=no\r\n", "/usr/bin").share_enabled);
    EXPECT_FALSE(parse_settings("SHARE_TYPED=1\r\n", "/usr/bin").share_typed);
    EXPECT_EQ(parse_settings("CALLSIGN=A1A\r\nCALLSIGN=B2B\r\n", "/usr/bin").callsign, "B2B");
    EXPECT_FALSE(parse_settings("#SHARE=yes\r\n", "/usr/bin").share_enabled);
}

} // namespace
} // namespace orvane::output
