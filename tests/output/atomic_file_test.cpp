// The window's CSV export writes one fixed name in the output folder: whatever already holds
// that name other than a plain file is left alone, and a link there is never followed.
#include "decoding/beacon_decoder.hpp"
#include "output/atomic_file.hpp"
#include "output/csv_writer.hpp"
#include "tests/output/file_size_limit.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::output {
namespace {

// Fixed rather than taken from the system, so the expected bytes are the same on every machine.
const QLocale DecimalPoint(QLocale::English, QLocale::UnitedKingdom);

TLM_Table one_frame() {
    TLM_Table table;
    Decode_Beacon("T1KCAJXA05", table);
    return table;
}

std::string file_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

// A failed ASSERT_TRUE returns from this helper only; the calling test is marked failed but runs
// on. The bytes are flushed when `file` goes out of scope, so they are on disk once the helper
// returns.
void write_text(const QString& path, const char* text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// One thing that may hold the CSV name: `prepare` puts it there before the export, and
// `afterwards` checks that it, or what it points to, is unchanged.
struct TargetCase {
    const char* name;
    std::function<void(const QDir&)> prepare; ///< what holds the CSV file's name beforehand
    const char* reason;                       ///< part of the reason given
    std::function<void(const QDir&)> afterwards;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class FixedNameTarget : public testing::TestWithParam<TargetCase> {};

// The export must fail, give the reason both in the result and at the end of the error text, and
// leave neither a changed target nor a temporary file.
TEST_P(FixedNameTarget, IsRefusedAndLeftAsItWas) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    GetParam().prepare(dir);
    const QString path = csv_path(folder.path());

    const WriteResult result = Write_CSV(one_frame(), path, DecimalPoint);

    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.reason.contains(QString::fromLatin1(GetParam().reason)))
        << result.reason.toStdString();
    EXPECT_EQ(csv_status_text(result), path + " has not been written");
    EXPECT_TRUE(csv_error_text(result).endsWith(result.reason));
    GetParam().afterwards(dir);
    // Hidden and system entries are listed too, since a leftover could be either. The filter looks
    // for ".nubrel" with its dot, so the target's own name, nubrel_telemetry.csv, is not counted.
    EXPECT_EQ(
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot)
            .filter(QStringLiteral(".nubrel"))
            .size(),
        0)
        << "no temporary file stays behind";
}

INSTANTIATE_TEST_SUITE_P(
    Holders, FixedNameTarget,
    testing::Values(
        TargetCase{"LinkToAnotherFile",
                   [](const QDir& dir) {
                       write_text(dir.filePath("other.txt"), "mine");
                       ASSERT_TRUE(QFile::link(dir.filePath("other.txt"), csv_path(dir.path())));
                   },
                   "symbolic link",
                   [](const QDir& dir) {
                       // Both halves matter: unchanged text shows that the link was not written
                       // through, and the link still being there shows that it was not replaced by
                       // a plain file.
                       EXPECT_EQ(file_text(dir.filePath("other.txt")), "mine");
                       EXPECT_TRUE(QFileInfo(csv_path(dir.path())).isSymLink());
                   }},
        TargetCase{
            "LinkToNothing",
            [](const QDir& dir) {
                // Opening a dangling link for writing would create the file it names, so
                // absent.txt staying absent shows that the link was not followed.
                ASSERT_TRUE(QFile::link(dir.filePath("absent.txt"), csv_path(dir.path())));
            },
            "symbolic link",
            [](const QDir& dir) { EXPECT_FALSE(QFile::exists(dir.filePath("absent.txt"))); }},
        TargetCase{"Folder", [](const QDir& dir) { ASSERT_TRUE(dir.mkdir(CsvFileName)); }, "folder",
                   [](const QDir& dir) { EXPECT_TRUE(QFileInfo(csv_path(dir.path())).isDir()); }},
        TargetCase{
            "Pipe",
            [](const QDir& dir) {
                // A blocking open of a pipe for writing waits for a reader, and there is none
                // here. The kind of file has to be found out before such an open, or the test
                // would hang instead of failing.
                ASSERT_EQ(::mkfifo(QFile::encodeName(csv_path(dir.path())).constData(), 0600), 0);
            },
            "device, pipe or socket",
            [](const QDir& dir) {
                struct stat pipe {};
                // lstat looks at the name itself, so a link to a pipe would not pass for the pipe.
                ASSERT_EQ(::lstat(QFile::encodeName(csv_path(dir.path())).constData(), &pipe), 0);
                EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
            }}),
    [](const auto& test) { return std::string(test.param.name); });

// Mode 0640 is neither the 0600 of a private temporary file nor the 0644 that a umask of 022 gives
// a new one, so finding it afterwards means it was carried over from the earlier file.
TEST(FixedNameTargetPlainFile, IsReplacedWithItsPermissionsKept) {
    QTemporaryDir folder;
    const QString path = csv_path(folder.path());
    write_text(path, "earlier");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    const WriteResult result = Write_CSV(one_frame(), path, DecimalPoint);

    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_EQ(file_text(path), csv_bytes(one_frame(), DecimalPoint).toStdString());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask removes the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640U);
}

// Renaming a new file over an old one needs write permission on the folder, not on the old file. A
// read-only file therefore stays only if its own permissions are looked at first.
TEST(FixedNameTargetPlainFile, ReadOnlyFileIsKept) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    QTemporaryDir folder;
    const QString path = csv_path(folder.path());
    write_text(path, "earlier");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);

    const WriteResult result = Write_CSV(one_frame(), path, DecimalPoint);

    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("read-only"))) << result.reason.toStdString();
    EXPECT_EQ(file_text(path), "earlier");
}

/// A folder holding "data.csv" with earlier bytes, for a file written a block at a time.
class AtomicFileWriterTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can count on data.csv
    // being there.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        write_text(path(), "earlier");
    }
    QString path() const { return folder_.filePath(QStringLiteral("data.csv")); }
    // Counts files, hidden ones included, so a named temporary file would raise it above the one
    // for data.csv. Folders are not counted.
    int entries() const {
        return static_cast<int>(QDir(folder_.path())
                                    .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                                    .size());
    }
    // Each block is 40000 bytes of a single letter, 'a' for 0 and 'b' for 1, so a lost or swapped
    // block changes the text.
    static std::string block(int n) { return std::string(40000, static_cast<char>('a' + n)); }

    QTemporaryDir folder_;
};

TEST_F(AtomicFileWriterTest, BlocksReplaceTheFileOnlyOnCommit) {
    // Tries whether this file system can hold a file without a name. The entry count before the
    // commit relies on that, so the test is skipped where it cannot.
    const int unnamed =
        ::open(QFile::encodeName(folder_.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (unnamed < 0) {
        GTEST_SKIP() << "no unnamed files on this file system";
    }
    ::close(unnamed);
    AtomicFileWriter file(path());
    std::string all;
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(file.write(block(n)));
        all += block(n);
        EXPECT_EQ(file_text(path()), "earlier") << "the earlier file stays until the commit";
    }
    EXPECT_EQ(entries(), 1) << "the blocks wait in a file without a name";
    const WriteResult result = file.commit();
    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_EQ(result.path, QDir::toNativeSeparators(path()));
    // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of up to 200000 bytes.
    EXPECT_TRUE(file_text(path()) == all);
    EXPECT_EQ(entries(), 1);
}

TEST_F(AtomicFileWriterTest, DroppedWithoutCommitLeavesTheEarlierFile) {
    {
        // The inner scope runs the writer's destructor before the checks, which is the moment the
        // uncommitted block has to be discarded.
        AtomicFileWriter file(path());
        ASSERT_TRUE(file.write(block(0)));
    }
    EXPECT_EQ(file_text(path()), "earlier");
    EXPECT_EQ(entries(), 1) << "no temporary file stays behind";
}

TEST_F(AtomicFileWriterTest, FailedBlockKeepsTheEarlierFileAndStopsTheWriting) {
    AtomicFileWriter file(path());
    {
        // Two blocks make 80000 bytes and fit; the third would reach 120000 and passes the limit.
        // The failure must show in that very call, not first at the commit.
        const test::FileSizeLimit full_disk(100000);
        ASSERT_TRUE(full_disk.active());
        EXPECT_TRUE(file.write(block(0)));
        EXPECT_TRUE(file.write(block(1)));
        EXPECT_FALSE(file.write(block(2)));
        EXPECT_EQ(entries(), 1) << "the partial file is removed at once";
    }
    // The limit is lifted by now, so this small write could succeed on its own. It fails because
    // the writer remembers the earlier error, and the commit below reports that same EFBIG.
    EXPECT_FALSE(file.write("more")) << "nothing is written after a failure";
    const WriteResult result = file.commit();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(file_text(path()), "earlier");
    EXPECT_EQ(entries(), 1);
}

// The target is an existing folder, which is refused on the first write; the commit then gives the
// reason. The one entry counted is data.csv, as "sub" is a folder.
TEST_F(AtomicFileWriterTest, NameThatMayNotBeReplacedIsRefusedBeforeAnyBlock) {
    const QString folder = folder_.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkdir(folder));
    AtomicFileWriter file(folder);
    EXPECT_FALSE(file.write(block(0)));
    const WriteResult result = file.commit();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, QStringLiteral("It is a folder."));
    EXPECT_EQ(entries(), 1);
}

// EROFS gets a sentence of its own naming the folder part of the path, while ENOSPC passes on the
// system's text. The bracketed words are the system's English message, so the first check depends
// on the message language.
TEST(WriteFailureReason, NamesTheReadOnlyFileSystem) {
    EXPECT_EQ(write_failure_reason(EROFS, QStringLiteral("/media/card/nubrel_telemetry.csv")),
              QStringLiteral("The folder /media/card is on a read-only file system "
                             "(Read-only file system)."));
    EXPECT_EQ(write_failure_reason(ENOSPC, QStringLiteral("/x/y.csv")),
              QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

} // namespace
} // namespace orvane::output
