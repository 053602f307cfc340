// What kind of file a log reader takes; the encodings are checked through the command line,
// which reads with the same rules.
#include "output/text_log_reader.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvane::output {
namespace {

// The limit is tiny so that a file of 17 bytes is already too large.
const TextLogLimits Window{.max_bytes = 16, .regular_files_only = true};

// Gives each test an empty folder of its own, in which it makes the pipe or file it needs.
class TextLogFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString at(const char* name) const { return QDir(folder_.path()).filePath(name); }
    QString make_pipe() const {
        const QString path = at("pipe");
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }

private:
    QTemporaryDir folder_;
};

TEST_F(TextLogFiles, OnlySavedFilesForTheWindowWithoutWaitingOrReadingForever) {
    // Opening the pipe would wait for a writer that never comes, and "/dev/zero" never ends. Both
    // must be refused by their kind, before any reading.
    for (const QString& path : {make_pipe(), QStringLiteral("/dev/zero")}) {
        const TextLog log = read_text_log(path, Window);
        EXPECT_FALSE(log.ok) << path.toStdString();
        EXPECT_EQ(log.error, QStringLiteral("Is a device, pipe or socket, not a saved file"));
    }
}

TEST_F(TextLogFiles, FolderAndTooLargeFileAreRefused) {
    // An empty name makes at() return the folder itself.
    EXPECT_EQ(read_text_log(at(""), Window).error, QStringLiteral("Is a folder, not a file"));
    QFile large(at("large.txt"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(QByteArray(17, 'T'));
    // Closing writes out the buffered bytes, so the reader sees the full size.
    large.close();
    EXPECT_TRUE(
        read_text_log(at("large.txt"), Window).error.startsWith(QStringLiteral("Is larger")));
    // The same file is accepted without the window's limits.
    EXPECT_TRUE(read_text_log(at("large.txt")).ok);
}

TEST_F(TextLogFiles, PipeIsReadToItsEndWhereAllowed) {
    const QString path = make_pipe();
    // Opening either end of a pipe waits for the other, so the writer needs its own thread.
    std::thread writer([&] {
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        ASSERT_GE(descriptor, 0);
        EXPECT_EQ(::write(descriptor, "T1KCAJXA05\n", 11), 11);
        ::close(descriptor);
    });
    const TextLog log = read_text_log(path);
    // Joined before the assertions, since leaving the test with a joinable thread would end the
    // program.
    writer.join();
    ASSERT_TRUE(log.ok) << log.error.toStdString();
    EXPECT_EQ(log.text, "T1KCAJXA05\n");
}

} // namespace
} // namespace orvane::output
