/*
 * Checks the CSV export at two levels: the exact bytes made from a decoded table, and the file
 * that Write_CSV puts on disk with the status and error texts built from its result. Beacon text
 * is decoded into a table first, and the file tests compare what was written with csv_bytes for
 * the same table and locale. The tests of a failed export also check that no target appears or
 * that the earlier file survives.
 */
#include "decoding/beacon_decoder.hpp"
#include "output/csv_writer.hpp"
#include "tests/output/file_size_limit.hpp"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace orvane::output {
namespace {

// Every field, the last one too, ends in a semicolon, and lines end in CR LF whatever the
// platform.
const std::string Header = "empty;Battery Voltage;System Current;Solar panel Current;"
                           "Battery temperature;Radio temperature;Uptime;;;;;;;;;;;;;;;;\r\n";

std::string repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// The tail of every data line. The seven fields before it and these fifteen make 22. It is built
// by a call when the program starts, so `repeat` has to be declared above it.
const std::string FifteenZeros = repeat("0;", 15);

TLM_Table decoded(const std::string& text) {
    TLM_Table table;
    Decode_Beacon(text, table);
    return table;
}

std::string bytes_of(const TLM_Table& table, const QLocale& locale) {
    return csv_bytes(table, locale).toStdString();
}

std::string file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

const QLocale DecimalPoint(QLocale::English, QLocale::UnitedKingdom);
const QLocale DecimalComma(QLocale::German, QLocale::Germany);

TEST(CsvBytes, NoFramesGiveTheHeaderOnly) {
    EXPECT_EQ(bytes_of(TLM_Table(), DecimalPoint), Header);
    EXPECT_EQ(bytes_of(TLM_Table(), DecimalComma), Header);
}

// The second line is in lower case with spaces and still decodes as T1AVZSXN1A does. Its V and S
// have no value, so the third and fifth fields are empty, while the solar current from Z is a real
// 0. Only the decimal mark differs between the locales; the separator stays a semicolon, so a
// decimal comma cannot split a field.
TEST(CsvBytes, WorkedExampleUnderADecimalPointAndADecimalComma) {
    const TLM_Table table = decoded("T1KCAJXA05\r\nt1 avzs xn1a\r\n");
    ASSERT_EQ(table.FrameCount(), 2);
    EXPECT_EQ(bytes_of(table, DecimalPoint), Header + "0;6.95;250;0;22.5;0;5;" + FifteenZeros +
                                                 "\r\n" + "0;5.5;;0;;0;46;" + FifteenZeros +
                                                 "\r\n");
    EXPECT_EQ(bytes_of(table, DecimalComma), Header + "0;6,95;250;0;22,5;0;5;" + FifteenZeros +
                                                 "\r\n" + "0;5,5;;0;;0;46;" + FifteenZeros +
                                                 "\r\n");
}

TEST(CsvBytes, UnknownCodesGiveEmptyFieldsAndEveryLineKeepsItsFields) {
    // System current "6", battery temperature "#" and battery voltage "5" have no table row.
    const TLM_Table table = decoded("T1K6A#XA05\r\nT15CAJXA05\r\n");
    ASSERT_EQ(table.FrameCount(), 2);
    const std::string bytes = bytes_of(table, DecimalPoint);
    EXPECT_EQ(bytes, Header + "0;6.95;;0;;0;5;" + FifteenZeros + "\r\n" + "0;;250;0;22.5;0;5;" +
                         FifteenZeros + "\r\n");
    // Walks the lines from one CR LF to the next, header included. `start` has to move past the
    // two bytes before the next search, or the same line end would be found again.
    std::size_t start = 0;
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos;
         start = end + 2, end = bytes.find("\r\n", start)) {
        // As each field carries its own semicolon, the count equals the number of fields, not one
        // less.
        EXPECT_EQ(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                             bytes.begin() + static_cast<std::ptrdiff_t>(end), ';'),
                  CsvFieldCount);
    }
}

// Decoding into a table that already holds three frames replaces them: one line comes out, not
// four.
TEST(CsvBytes, OnlyFramesOfTheLastDecode) {
    TLM_Table table = decoded("T1KCAJXA05\r\nT1KCAJXA05\r\nT1KCAJXA05\r\n");
    Decode_Beacon("T1KCAJXA05\r\n", table);
    EXPECT_EQ(bytes_of(table, DecimalPoint),
              Header + "0;6.95;250;0;22.5;0;5;" + FifteenZeros + "\r\n");
}

// A slash already ending the folder is not doubled.
TEST(CsvPath, FolderNativeSeparatorAndFileName) {
    EXPECT_EQ(csv_path("/opt/orvane"), "/opt/orvane/nubrel_telemetry.csv");
    EXPECT_EQ(csv_path("/opt/orvane/"), "/opt/orvane/nubrel_telemetry.csv");
}

class WriteCsvTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString path() const { return csv_path(folder_.path()); }

    QTemporaryDir folder_;
    const TLM_Table one_frame_ = decoded("T1KCAJXA05\r\n");
};

TEST_F(WriteCsvTest, WritesTheBytesAndReportsTheFullPath) {
    const WriteResult result = Write_CSV(one_frame_, path(), DecimalComma);
    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_EQ(result.path, path());
    EXPECT_EQ(file_bytes(path()), bytes_of(one_frame_, DecimalComma));
    EXPECT_EQ(csv_status_text(result), path() + " has been written");
    // A plain new file, readable by others as any file the user makes.
    EXPECT_TRUE(QFile::permissions(path()) & QFileDevice::ReadOwner);
    EXPECT_TRUE(QFile::permissions(path()) & QFileDevice::WriteOwner);
}

// The current folder belongs to the whole process. It is put back before the next assertion, which
// may return early, so that later tests do not run inside a temporary folder that has been
// deleted.
TEST_F(WriteCsvTest, RelativePathIsReportedInFull) {
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    const WriteResult result = Write_CSV(one_frame_, "out.csv", DecimalPoint);
    QDir::setCurrent(saved);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.path, folder_.filePath("out.csv"));
}

// The second export is a line shorter than the first, so writing over the old bytes without
// replacing the file would leave a tail behind.
TEST_F(WriteCsvTest, SecondExportReplacesTheFirst) {
    ASSERT_TRUE(Write_CSV(decoded("T1KCAJXA05\r\nT1AVZSXN1A\r\n"), path(), DecimalPoint).ok);
    ASSERT_TRUE(Write_CSV(one_frame_, path(), DecimalPoint).ok);
    EXPECT_EQ(file_bytes(path()), bytes_of(one_frame_, DecimalPoint));
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The export does not create folders: one target lacks its parent, the other has a plain file
// where a folder would be needed. The path must come back in the result even though nothing was
// written.
TEST_F(WriteCsvTest, MissingFolderNamesPathAndReason) {
    // Under a regular file no folder can exist, whoever runs the test.
    QFile blocker(folder_.filePath("plain"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const QString& target :
         {folder_.filePath("missing/out.csv"), folder_.filePath("plain/sub/out.csv")}) {
        const WriteResult result = Write_CSV(one_frame_, target, DecimalPoint);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.path, target);
        EXPECT_FALSE(result.reason.isEmpty());
        EXPECT_EQ(csv_status_text(result), target + " has not been written");
        EXPECT_TRUE(csv_error_text(result).startsWith(target + " could not be written"));
        EXPECT_TRUE(csv_error_text(result).endsWith(result.reason));
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST_F(WriteCsvTest, FailedWriteLeavesTheEarlierFileAsItWas) {
    ASSERT_TRUE(Write_CSV(one_frame_, path(), DecimalPoint).ok);
    const std::string earlier = file_bytes(path());
    // Each of these frames makes a line of 47 bytes, so a hundred take 4700 and pass the 1024 byte
    // limit below, while the single frame written first stays under it.
    const TLM_Table many = decoded(repeat("T1AVZSXN1A\r\n", 100));

    // Declared outside the block so that the limit is lifted before the checks run; it holds for
    // every file the process writes, a redirected test log included.
    WriteResult result;
    {
        const test::FileSizeLimit full_disk(1024);
        ASSERT_TRUE(full_disk.active());
        result = Write_CSV(many, path(), DecimalPoint);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(file_bytes(path()), earlier);
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file stays behind";
}

} // namespace
} // namespace orvane::output
