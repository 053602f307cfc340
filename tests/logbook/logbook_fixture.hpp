/*
 * Builds receptions and gives each test a logbook file of its own, so tests share no rows. heard()
 * fills only the line, time and source; the rest of a Reception keeps its defaults for the test to
 * set.
 */
#pragma once

#include "logbook/logbook.hpp"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace orvane::logbook {

/// 2026-12-22 08:15:03 UTC, a time to build receptions around.
inline const qint64 PassStartMs =
    QDateTime::fromString(QStringLiteral("2026-12-22T08:15:03Z"), Qt::ISODate).toMSecsSinceEpoch();

inline Reception heard(const QString& line, std::optional<qint64> utc_ms,
                       SourceKind kind = SourceKind::Recording,
                       const QString& source = QStringLiteral("pass.ogg")) {
    Reception r;
    r.line = line;
    r.heard_utc_ms = utc_ms;
    r.source_kind = kind;
    r.source_name = source;
    return r;
}

/// A fresh logbook file in a folder of its own.
class LogbookTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        path_ = folder_.filePath(QStringLiteral("logbook.sqlite"));
        logbook_ = Logbook::open(path_);
    }

    // Declared before logbook_ so that it is destroyed after it: the logbook goes before its
    // folder is deleted.
    QTemporaryDir folder_;
    QString path_;
    std::unique_ptr<Logbook> logbook_;
};

} // namespace orvane::logbook
