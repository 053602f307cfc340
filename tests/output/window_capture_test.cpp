/*
 * Checks how a picture of the window is saved: its format, its file name, and what is left behind
 * on failure. Each test saves into its own temporary folder and compares the returned result, the
 * status texts and the folder's contents. The name string is passed to every save of a run and
 * carries the day of the first capture forward, while a number at the end keeps files apart.
 * Failures are provoked with impossible folders, a limit on file size and an empty picture.
 */
#include "output/palette_png.hpp"
#include "output/window_capture.hpp"
#include "tests/output/file_size_limit.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace orvane::output {
namespace {

// Day, month and year have different values, so "25092014" shows their order in the name.
const QDate CaptureDay(2014, 9, 25);

// The ellipse spans 100 to 400 across and 100 to 300 down. Its centre (250, 200) is plain blue and
// the corner (0, 0) plain background, the two pixels checked later; its smoothed edge adds the
// shades between.
QImage client_area() {
    QImage image(655, 573, QImage::Format_RGB32);
    image.fill(BackgroundColour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 0, 200));
    painter.drawEllipse(QRect(100, 100, 300, 200));
    return image;
}

// A file that cannot be opened gives an empty array, which differs from the non-empty contents the
// tests expect.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SaveCaptureTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    /// The capture folder as `ImagePath` holds it: with its trailing separator.
    QString image_path() const { return folder_.path() + "/"; }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    QStringList files() const {
        return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir folder_;
    // Empty at the start of each test, as at the start of a run. The first save fills it with the
    // day, and later saves reuse it.
    QString ScreenshotName;
};

TEST_F(SaveCaptureTest, WritesAPaletteOfTheClientAreaNamedByTheDay) {
    const QImage picture = client_area();
    const CaptureResult result = save_capture(picture, image_path(), ScreenshotName, CaptureDay);
    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_EQ(ScreenshotName, "25092014");
    EXPECT_EQ(result.path, folder_.filePath("orvane_cw_25092014.png"));
    EXPECT_EQ(capture_status_text(result), result.path + " saved");

    // Read back from disk, so the checks apply to the file and not to the picture in memory.
    const QImage saved(result.path);
    ASSERT_EQ(saved.format(), QImage::Format_Indexed8);
    EXPECT_EQ(saved.size(), QSize(655, 573));
    EXPECT_LE(saved.colorCount(), PaletteSize);
    EXPECT_EQ(qAlpha(saved.pixel(0, 0)), 0);
    EXPECT_EQ(saved.pixel(250, 200), qRgb(0, 0, 200));
    EXPECT_EQ(files(), QStringList{"orvane_cw_25092014.png"});
}

TEST_F(SaveCaptureTest, LaterCapturesNeverReplaceAFileAndKeepTheFirstDay) {
    const QImage first = client_area();
    // A white picture gives other bytes than the first, so overwriting the first file would show
    // in the comparison below.
    QImage second = first;
    second.fill(Qt::white);
    ASSERT_TRUE(save_capture(first, image_path(), ScreenshotName, CaptureDay).ok);
    const QByteArray first_bytes = contents(folder_.filePath("orvane_cw_25092014.png"));

    // Past midnight the run keeps the day of its first capture.
    const CaptureResult again =
        save_capture(second, image_path(), ScreenshotName, CaptureDay.addDays(1));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.path, folder_.filePath("orvane_cw_25092014_2.png"));
    // The third save skips both names in use: after the plain name and "_2" comes "_3".
    EXPECT_EQ(save_capture(second, image_path(), ScreenshotName, CaptureDay).path,
              folder_.filePath("orvane_cw_25092014_3.png"));
    EXPECT_EQ(contents(folder_.filePath("orvane_cw_25092014.png")), first_bytes);
    EXPECT_EQ(files().size(), 3);
}

// Two windows pressing "S" at the same moment: each picture gets a name of its own.
TEST_F(SaveCaptureTest, CapturesAtTheSameMomentNeverShareAName) {
    const QImage picture = client_area();
    constexpr int Rounds = 8;
    for (int round = 0; round < Rounds; ++round) {
        // The latch opens when both threads have arrived, so the two saves start as close together
        // as possible. It can be used only once, hence a new one in each round.
        std::latch start(2);
        // Each thread writes only its own element, and both are read only after the joins, so no
        // lock is needed.
        CaptureResult results[2];
        const auto capture = [&](int window) {
            QString name; // each window has its own run, so its own ScreenshotName
            start.arrive_and_wait();
            results[window] = save_capture(picture, image_path(), name, CaptureDay);
        };
        std::thread first(capture, 0);
        std::thread second(capture, 1);
        first.join();
        second.join();
        ASSERT_TRUE(results[0].ok && results[1].ok);
        EXPECT_NE(results[0].path, results[1].path);
    }
    // The folder is shared by all rounds, so 8 rounds of two captures must leave 16 files. A lost
    // or overwritten picture would lower the count.
    EXPECT_EQ(files().size(), 2 * Rounds);
}

TEST_F(SaveCaptureTest, AFileFromAnEarlierRunIsKept) {
    // The name string is still empty here, so only the file on disk can tell the save that the
    // plain name is taken.
    QFile earlier(folder_.filePath("orvane_cw_25092014.png"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    const CaptureResult result =
        save_capture(client_area(), image_path(), ScreenshotName, CaptureDay);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.path, folder_.filePath("orvane_cw_25092014_2.png"));
    EXPECT_EQ(contents(earlier.fileName()), "earlier");
}

TEST_F(SaveCaptureTest, UnwritableFolderNamesPathAndReasonAndLeavesNoFile) {
    QFile plain(folder_.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Under a regular file no folder can be, whoever runs the test.
    for (const auto& [folder, error] : {std::pair{folder_.filePath("missing/"), ENOENT},
                                        std::pair{folder_.filePath("plain/sub/"), ENOTDIR}}) {
        const CaptureResult result =
            save_capture(client_area(), folder, ScreenshotName, CaptureDay);
        EXPECT_FALSE(result.ok);
        // The failed path carries the plain name without a number: a folder that cannot be used is
        // reported at once, not taken for a name in use.
        EXPECT_EQ(result.path, folder + "orvane_cw_25092014.png");
        EXPECT_EQ(result.reason, QString::fromLocal8Bit(std::strerror(error)));
        EXPECT_EQ(capture_status_text(result), result.path + " not saved");
        EXPECT_EQ(capture_error_text(result),
                  result.path + " could not be saved:\n" + result.reason);
    }
    // Only the file made by the test itself remains.
    EXPECT_EQ(files(), QStringList{"plain"});
}

TEST_F(SaveCaptureTest, FullDiskLeavesNoPartialFile) {
    CaptureResult result;
    {
        // The limit holds only inside this block, so it is lifted before the results are checked.
        // 100 bytes are enough to begin a PNG but not to finish it.
        const test::FileSizeLimit full_disk(100);
        ASSERT_TRUE(full_disk.active());
        result = save_capture(client_area(), image_path(), ScreenshotName, CaptureDay);
    }
    EXPECT_FALSE(result.ok);
    // Exceeding a file size limit gives EFBIG, not the error of a disk that is really full; the
    // handling of a failed write is what counts here.
    EXPECT_EQ(result.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SaveCaptureTest, EmptyPictureIsAnErrorWithoutFile) {
    // A null image has nothing to encode, so the save must fail with some reason; its wording is
    // left open.
    const CaptureResult result = save_capture(QImage(), image_path(), ScreenshotName, CaptureDay);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_TRUE(files().isEmpty());
}

} // namespace
} // namespace orvane::output
