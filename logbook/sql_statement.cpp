#include "logbook/sql_statement.hpp"

#include "logbook/logbook.hpp"

#include <QThread>

namespace orvane::logbook::sql {

namespace {

/// Tries after the driver's own busy wait has run out, each after a short pause.
constexpr int BusyRetries = 5;
constexpr unsigned long BusyPauseMs = 50;

} // namespace

Failure failure_of(const QSqlError& error) {
    // The driver may report an extended result code; its low byte is the primary one.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    if (!ok) {
        return error.type() == QSqlError::ConnectionError ? Failure::CannotOpen : Failure::Other;
    }
    switch (code) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return Failure::Busy;
    case 8: // SQLITE_READONLY
        return Failure::ReadOnly;
    case 10: // SQLITE_IOERR
        return Failure::WriteFailed;
    case 11: // SQLITE_CORRUPT
        return Failure::Corrupt;
    case 13: // SQLITE_FULL
        return Failure::Full;
    case 14: // SQLITE_CANTOPEN
        return Failure::CannotOpen;
    case 26: // SQLITE_NOTADB
        return Failure::NotADatabase;
    default:
        return Failure::Other;
    }
}

QString reason_of(const QSqlError& error) {
    switch (failure_of(error)) {
    case Failure::Busy:
        return QStringLiteral("another program kept the logbook busy for too long");
    case Failure::NotADatabase:
        return QStringLiteral("not a logbook: the file is not an SQLite database");
    case Failure::Full:
        return QStringLiteral("the disk is full");
    case Failure::ReadOnly:
        return QStringLiteral("no permission to write to it");
    case Failure::WriteFailed:
        return QStringLiteral("could not be written (%1)").arg(error.databaseText());
    case Failure::Corrupt:
        return QStringLiteral("the file is damaged (%1)").arg(error.databaseText());
    case Failure::CannotOpen:
        return QStringLiteral("cannot be opened (%1)").arg(error.text());
    case Failure::Other:
        break;
    }
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

QSqlQuery run(const QSqlDatabase& db, const QString& path, const QString& statement,
              const QVariantList& values) {
    for (int attempt = 0;; ++attempt) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(statement)) {
            if (failure_of(query.lastError()) == Failure::Busy && attempt < BusyRetries) {
                QThread::msleep(BusyPauseMs);
                continue;
            }
            throw LogbookError(path, reason_of(query.lastError()));
        }
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        if (query.exec()) {
            return query;
        }
        if (failure_of(query.lastError()) == Failure::Busy && attempt < BusyRetries) {
            QThread::msleep(BusyPauseMs);
            continue;
        }
        throw LogbookError(path, reason_of(query.lastError()));
    }
}

void begin_write(const QSqlDatabase& db, const QString& path) {
    run(db, path, QStringLiteral("BEGIN IMMEDIATE"));
}

void commit(const QSqlDatabase& db, const QString& path) {
    run(db, path, QStringLiteral("COMMIT"));
}

void roll_back(const QSqlDatabase& db) {
    // Called while an error is on its way to the user; SQLite may have rolled back already,
    // and then this has nothing to do.
    QSqlQuery query(db);
    query.exec(QStringLiteral("ROLLBACK"));
}

} // namespace orvane::logbook::sql
