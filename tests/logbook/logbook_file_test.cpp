// Logbook files as the field brings them: other files under its name, damaged or newer ones,
// files the user may not write, a full disk, and files of the first version.
#include "logbook/default_location.hpp"
#include "logbook/logbook.hpp"
#include "logbook/schema.hpp"
#include "tests/case_name.hpp"
#include "tests/logbook/logbook_fixture.hpp"
#include "tests/logbook/logbook_process.hpp"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace orvane::logbook {
namespace {

// A path that cannot be opened for reading, such as a folder, gives an empty array, just as an
// empty file does.
QByteArray bytes_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void. It leaves this function but not the calling
// test, which goes on with the failure recorded.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// Runs SQL on a file the way another tool would, without the logbook code; the first value
/// the last statement gives.
QVariant run_sql(const QString& path, const QStringList& statements) {
    // The path is part of the connection name, so fixtures for different files do not replace each
    // other's connection.
    const QString name = QStringLiteral("fixture-") + path;
    QVariant last;
    {
        // The database and query objects must be gone before removeDatabase is called, because Qt
        // warns of a connection still in use and its queries stop working. The inner block ends
        // their lives in time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& statement : statements) {
            EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
        }
        // A last statement without rows, such as CREATE TABLE, leaves the result an invalid
        // QVariant.
        if (q.next()) {
            last = q.value(0);
        }
        // Ends the last statement, so that no read is still active when the connection closes.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return last;
}

// Adds the same line every 10 seconds from PassStartMs, so 3000 receptions cover a little over 8
// hours. The logbook is closed on return, which lets the caller then damage or alter the file.
void make_logbook(const QString& path, int receptions) {
    auto logbook = Logbook::open(path);
    for (int i = 0; i < receptions; ++i) {
        logbook->add(heard(QStringLiteral("T1KCAJXA05"), PassStartMs + 10000LL * i));
    }
}

/// What lies under the logbook's name, and what opening it must say.
struct HostileCase {
    const char* name;
    // Puts the file or folder to be refused at the path, where nothing exists before the call.
    std::function<void(const QString& path)> make;
    // Text that the error's reason must contain; the words around it are left open.
    const char* reason_part;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileFileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFileTest, IsRefusedWithAClearReasonAndLeftAsItWas) {
    const HostileCase& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logbook.sqlite"));
    c.make(path);
    // Read after make has run, so the comparison at the end shows what opening changed and not
    // what the fixture wrote.
    const QByteArray before = bytes_of(path);
    try {
        // A damaged file may open and fail on its first read; either way the user is told.
        auto logbook = Logbook::open(path);
        // The range covers every time from 0 up, so that receptions are really read from the file.
        // This matters for damage that opening alone does not meet.
        logbook->receptions({0, std::numeric_limits<qint64>::max()});
        // FAIL leaves the test at once, so the bytes are compared only after a refusal.
        FAIL() << "opened";
    } catch (const LogbookError& e) {
        // The reason and the path are checked apart, since the error carries both and the user
        // needs to know which file is meant.
        EXPECT_TRUE(e.reason().contains(QLatin1String(c.reason_part))) << e.what();
        EXPECT_EQ(e.path(), path);
    }
    // Leaving the try block has already destroyed a logbook that did open, so anything written
    // while closing would show here too.
    EXPECT_EQ(bytes_of(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFileTest,
    testing::Values(
        HostileCase{"TextFile",
                    [](const QString& path) {
                        // 22 bytes of lines and 600 of filling make 622 bytes, more than the
                        // 100-byte header of an SQLite file. The refusal therefore comes from what
                        // the header holds and not from a file too short to have one.
                        write_bytes(path, "T1KCAJXA05\nT1KCAJXA06\n" + QByteArray(600, 'x'));
                    },
                    "not an SQLite database"},
        HostileCase{"TruncatedDatabase",
                    [](const QString& path) {
                        // So many receptions fill a good number of pages. The half that is kept
                        // still begins with a valid header, but the pages it counts on are
                        // missing, so the file is a damaged database and not a foreign file.
                        make_logbook(path, 3000);
                        QFile file(path);
                        ASSERT_TRUE(file.resize(file.size() / 2));
                    },
                    "damaged"},
        HostileCase{
            "NewerVersion",
            [](const QString& path) {
                // The receptions are sound and the version is one above SchemaVersion, so nothing
                // but the version can be the ground for refusing.
                make_logbook(path, 3);
                run_sql(path, {QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion + 1)});
            },
            "newer version"},
        HostileCase{"DatabaseOfAnotherProgram",
                    [](const QString& path) {
                        // A valid database, but with a table the logbook does not know, and with
                        // application_id and user_version at SQLite's default of 0.
                        run_sql(path, {QStringLiteral("CREATE TABLE contacts (call TEXT)")});
                    },
                    "another program"},
        HostileCase{"Folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); },
                    "not a regular file"}),
    test::CaseName());

TEST(LogbookFile, DefaultFileIsInTheUsersDataFolder) {
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The isNull check at the end depends on this to restore the right state.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/home/ann/.data");
    EXPECT_EQ(default_logbook_path(),
              QStringLiteral("/home/ann/.data/orvane-decoder/logbook.sqlite"));
    // An empty argument selects the default file, while a given path is used unchanged.
    EXPECT_EQ(logbook_path({}), default_logbook_path());
    EXPECT_EQ(logbook_path(QStringLiteral("/tmp/x.sqlite")), QStringLiteral("/tmp/x.sqlite"));
    // Without the variable the XDG rules fall back to .local/share in the home folder. If it was
    // unset before the test, this also leaves it as it was found.
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(default_logbook_path(),
              QDir::homePath() + QStringLiteral("/.local/share/orvane-decoder/logbook.sqlite"));
    if (!before.isNull()) {
        qputenv("XDG_DATA_HOME", before);
    }
}

TEST(LogbookFile, EmptyFileBecomesALogbook) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logbook.sqlite"));
    // A file of zero bytes counts as a new, empty database for SQLite, so it must be filled with
    // the schema and not refused like the text file above.
    write_bytes(path, {});
    auto logbook = Logbook::open(path);
    EXPECT_EQ(logbook->add(heard(QStringLiteral("T1KCAJXA05"), PassStartMs)), AddOutcome::Added);
}

TEST(LogbookFile, MissingFolderIsCreated) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data/orvane-decoder/logbook.sqlite"));
    // SQLite creates a missing file but no folders, so opening has to make both missing levels,
    // data and orvane-decoder, before it.
    auto logbook = Logbook::open(path);
    EXPECT_TRUE(QFile::exists(path));
}

/// Opens `path` as an ordinary user; the writer's output.
QString open_as_user(const QString& path) {
    // Permission bits do not hold back root, so the file is opened in a separate process that can
    // run as another user. Trimming drops the line end, which lets a test compare the whole
    // message.
    return run_writer({QStringLiteral("--as-nobody"), QStringLiteral("open"), path}).trimmed();
}

TEST(LogbookFile, FileWithoutWritePermissionIsRefused) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logbook.sqlite"));
    make_logbook(path, 2);
    // QTemporaryDir makes a folder that its owner alone can enter. Opening it to others leaves the
    // mode of the file, set next, as the one thing that can stop the writer.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::WriteOther | QFile::ExeOther));
    // Reading stays allowed, so the file can be opened and looked at, and the lack of write
    // permission is what must be reported.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
    const QByteArray before = bytes_of(path);
    EXPECT_EQ(open_as_user(path),
              QStringLiteral("failed: %1: no permission to write to it").arg(path));
    EXPECT_EQ(bytes_of(path), before);
}

TEST(LogbookFile, FolderWithoutWritePermissionIsRefused) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logbook.sqlite"));
    make_logbook(path, 2);
    // The reverse of the test above: the file may be written but the folder may not. SQLite keeps
    // its journal beside the database, so a writable file alone is not enough.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadOther | QFile::WriteOther));
    // Nobody may write in the folder, its owner included: the writer runs as "nobody" only
    // where the tests run as root, and as their own user elsewhere.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::ExeOther));
    const QByteArray before = bytes_of(path);
    const QString opened = open_as_user(path);
    QFile::setPermissions(folder.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); // to remove it
    EXPECT_TRUE(opened.contains(QLatin1String("no permission to write in the folder")))
        << opened.toStdString();
    EXPECT_EQ(bytes_of(path), before);
}

TEST(LogbookFile, FullDiskLosesNothingWrittenBefore) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logbook.sqlite"));
    // This reception is written without the limit, before the writer starts, and must survive the
    // writer's failure.
    make_logbook(path, 1);
    // The file system refuses to let any file of the writer grow past 48 KiB.
    const QStringList lines =
        run_writer({QStringLiteral("--file-size-limit"), QString::number(48 * 1024),
                    QStringLiteral("add"), path, QStringLiteral("2000"),
                    QString::number(PassStartMs + 3600000), QStringLiteral("input")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each line with "committed" stands for one reception the writer reported as stored, which the
    // count at the end relies on.
    const qsizetype committed = lines.filter(QStringLiteral("committed")).size();
    const QStringList failures = lines.filter(QStringLiteral("failed"));
    // Without a failure the limit was not reached, and the checks below would say nothing about a
    // full disk.
    ASSERT_FALSE(failures.isEmpty()) << "the disk never filled";
    // Either text will do, as a refused write can reach the program as a write error or as a full
    // disk.
    EXPECT_TRUE(failures[0].contains(QLatin1String("could not be written")) ||
                failures[0].contains(QLatin1String("disk is full")))
        << failures[0].toStdString();
    // Some receptions have to be stored before the limit is hit, or the count below would cover
    // just the one from make_logbook.
    EXPECT_GT(committed, 0) << "the writer went on after the failure";
    auto logbook = Logbook::open(path);
    // The added 1 is the reception from make_logbook. An equal count means that every reception
    // reported as committed is there and that no half-written one came with it.
    EXPECT_EQ(logbook->count(), committed + 1);
}

TEST(LogbookFile, FirstVersionFileIsBroughtUpToDate) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logbook.sqlite"));
    // A file as the first version of the program wrote it.
    run_sql(path, {
                      QStringLiteral(R"(CREATE TABLE receptions (
                          id INTEGER PRIMARY KEY, line TEXT NOT NULL, heard_utc_ms INTEGER,
                          source_kind TEXT NOT NULL, source_name TEXT NOT NULL, offset_s REAL,
                          log_line INTEGER, confidences TEXT, station_callsign TEXT,
                          station_locator TEXT, battery_voltage_v REAL, system_current_ma REAL,
                          battery_temperature_c REAL, uptime_min REAL,
                          antenna_deployment TEXT NOT NULL, safe_mode_trigger TEXT NOT NULL,
                          logged_utc_ms INTEGER NOT NULL))"),
                      QStringLiteral("CREATE INDEX receptions_by_time ON receptions "
                                     "(heard_utc_ms)"),
                      QStringLiteral("CREATE INDEX receptions_by_source ON receptions "
                                     "(source_kind, source_name, heard_utc_ms)"),
                      QStringLiteral("CREATE INDEX receptions_by_line ON receptions "
                                     "(line, source_kind, source_name, heard_utc_ms)"),
                      QStringLiteral("CREATE VIEW receptions_utc AS SELECT id FROM receptions"),
                      QStringLiteral("INSERT INTO receptions VALUES (1, 'T1KCAJXA05', %1, "
                                     "'live', 'USB Audio', NULL, NULL, '[1,0.5]', 'DL1ABC', "
                                     "NULL, 6.95, 250, 22.5, 5, 'Antenna Deployment: Side A-0', "
                                     "'Safe Mode trigger: none', %1)")
                          .arg(PassStartMs),
                      // Two more of that pass, and one of a pass an hour later.
                      QStringLiteral("INSERT INTO receptions SELECT id + 1, line, heard_utc_ms "
                                     "+ 60000, source_kind, source_name, offset_s, log_line, "
                                     "confidences, station_callsign, station_locator, "
                                     "battery_voltage_v, system_current_ma, "
                                     "battery_temperature_c, uptime_min, antenna_deployment, "
                                     "safe_mode_trigger, logged_utc_ms FROM receptions"),
                      QStringLiteral("INSERT INTO receptions SELECT id + 2, line, heard_utc_ms "
                                     "+ 600000, source_kind, source_name, offset_s, log_line, "
                                     "confidences, station_callsign, station_locator, "
                                     "battery_voltage_v, system_current_ma, "
                                     "battery_temperature_c, uptime_min, antenna_deployment, "
                                     "safe_mode_trigger, logged_utc_ms FROM receptions "
                                     "WHERE id = 2"),
                      QStringLiteral("INSERT INTO receptions SELECT 5, line, heard_utc_ms "
                                     "+ 3600000, source_kind, source_name, offset_s, log_line, "
                                     "confidences, station_callsign, station_locator, "
                                     "battery_voltage_v, system_current_ma, "
                                     "battery_temperature_c, uptime_min, antenna_deployment, "
                                     "safe_mode_trigger, logged_utc_ms FROM receptions "
                                     "WHERE id = 1"),
                      QStringLiteral("PRAGMA application_id = 1330796110"),
                      QStringLiteral("PRAGMA user_version = 1"),
                  });
    // Opening does the upgrade; what follows reads the old rows through the new schema.
    auto logbook = Logbook::open(path);
    const auto got = logbook->reception(1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->reception.line, QStringLiteral("T1KCAJXA05"));
    EXPECT_EQ(got->reception.source_kind, SourceKind::Live);
    EXPECT_EQ(got->reception.station.callsign, QStringLiteral("DL1ABC"));
    // The stored text [1,0.5] has two values for a line of ten characters, and they must come back
    // as they are, neither filled up nor dropped.
    EXPECT_EQ(got->reception.confidences, (std::vector<double>{1, 0.5}));
    // The old table has no column for sharing, so this state has to come from the upgrade. It is
    // also why all four receptions can be queued in the next check.
    EXPECT_EQ(got->sharing.state, ShareState::NotShared);
    EXPECT_EQ(logbook->queue_for_sharing(SharingScope{}), 4);
    const std::vector<Pass> passes = logbook->passes();
    // An assertion, because the lines below index both passes.
    ASSERT_EQ(passes.size(), 2u) << "the passes are worked out from the receptions there";
    EXPECT_EQ(passes[0].count, 3);
    // The end is the time of the pass's last reception, id 4.
    EXPECT_EQ(passes[0].end_utc_ms, PassStartMs + 660000);
    EXPECT_EQ(passes[1].count, 1);
    // Closes the logbook before run_sql opens the same file on a connection of its own, so the
    // version is read from the file as the upgrade left it.
    logbook.reset();

    EXPECT_EQ(run_sql(path, {QStringLiteral("PRAGMA user_version")}).toInt(), SchemaVersion);
}

} // namespace
} // namespace orvane::logbook
