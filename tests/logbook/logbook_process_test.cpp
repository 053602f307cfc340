// Other programs on the same logbook: one killed while it writes, two writing at once.
#include "logbook/logbook.hpp"
#include "tests/logbook/logbook_fixture.hpp"
#include "tests/logbook/logbook_process.hpp"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace orvane::logbook {
namespace {

/// The last "committed N" the writer printed so far, reading until it reaches `wanted`.
int read_commits_until(QProcess& writer, int wanted) {
    int committed = 0;
    QByteArray pending;
    while (committed < wanted && writer.waitForReadyRead(30000)) {
        pending += writer.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("committed ")) {
                committed = line.mid(10).toInt();
            }
        }
    }
    return committed;
}

TEST_F(LogbookTest, KilledWriterLosesNothingItCommitted) {
    logbook_.reset();
    QProcess writer;
    writer.start(QStringLiteral(LOGBOOK_TEST_WRITER),
                 {QStringLiteral("add"), path_, QStringLiteral("1000000"),
                  QString::number(PassStartMs), QStringLiteral("input")});
    const int committed = read_commits_until(writer, 300);
    ASSERT_GE(committed, 300);
    writer.kill(); // SIGKILL, in the middle of its next write
    writer.waitForFinished();

    logbook_ = Logbook::open(path_);
    // Every reception reported as committed is there, in order, and the file is sound.
    const auto first =
        logbook_->receptions({PassStartMs, PassStartMs + WriterSpacingMs * (committed - 1)});
    EXPECT_EQ(static_cast<int>(first.size()), committed);
    EXPECT_GE(logbook_->count(), committed);
    QSqlQuery check(QSqlDatabase::database(logbook_->connection_name()));
    ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
}

TEST_F(LogbookTest, TwoWritersLoseNothing) {
    constexpr int Each = 300;
    QProcess one;
    QProcess two;
    // Each from an input of its own, so that no reception counts as another's duplicate.
    one.start(QStringLiteral(LOGBOOK_TEST_WRITER),
              {QStringLiteral("add"), path_, QString::number(Each), QString::number(PassStartMs),
               QStringLiteral("one")});
    two.start(QStringLiteral(LOGBOOK_TEST_WRITER),
              {QStringLiteral("add"), path_, QString::number(Each), QString::number(PassStartMs),
               QStringLiteral("two")});
    // This process writes too, while the other two do.
    for (int i = 0; i < Each; ++i) {
        logbook_->add(heard(QStringLiteral("T1KCAJXA06"), PassStartMs + WriterSpacingMs * i));
    }
    ASSERT_TRUE(one.waitForFinished(120000));
    ASSERT_TRUE(two.waitForFinished(120000));
    const QString out =
        QString::fromUtf8(one.readAllStandardOutput() + two.readAllStandardOutput());
    EXPECT_FALSE(out.contains(QLatin1String("failed"))) << out.toStdString();
    EXPECT_EQ(logbook_->count(), 3 * Each);
}

} // namespace
} // namespace orvane::logbook
