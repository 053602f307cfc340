#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace orvane::logbook::sql {

/// The SQLite result codes the logbook tells apart.
enum class Failure {
    Busy, ///< another program holds the file; worth trying again
    NotADatabase,
    Full,
    ReadOnly,
    Corrupt,
    WriteFailed, ///< the operating system refused a write
    CannotOpen,
    Other,
};

/// Which of the told-apart failures `error` is, from its SQLite result code.
Failure failure_of(const QSqlError& error);

/// The reason to show for `error`, in words.
QString reason_of(const QSqlError& error);

/// A value to bind, NULL when absent.
template <typename T> QVariant nullable(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant(QMetaType::fromType<T>());
}

/// Runs `statement` with `values` bound in order to its `?` marks; throws `LogbookError`
/// naming `path`. The query is positioned before its first row.
QSqlQuery run(const QSqlDatabase& db, const QString& path, const QString& statement,
              const QVariantList& values = {});

/// Runs `work` inside a write transaction that holds the file's write lock from its start,
/// so that two writers never deadlock; tries again while another program holds the file.
/// Throws `LogbookError`; a failed transaction changes nothing.
template <typename Work>
auto in_write_transaction(const QSqlDatabase& db, const QString& path, Work&& work)
    -> decltype(work());

/// Runs `BEGIN IMMEDIATE` with retries; throws `LogbookError`.
void begin_write(const QSqlDatabase& db, const QString& path);
/// Runs `COMMIT`; throws `LogbookError`.
void commit(const QSqlDatabase& db, const QString& path);
/// Runs `ROLLBACK`, ignoring that no transaction may be open any more.
void roll_back(const QSqlDatabase& db);

template <typename Work>
auto in_write_transaction(const QSqlDatabase& db, const QString& path, Work&& work)
    -> decltype(work()) {
    begin_write(db, path);
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            commit(db, path);
        } else {
            auto result = work();
            commit(db, path);
            return result;
        }
    } catch (...) {
        roll_back(db);
        throw;
    }
}

} // namespace orvane::logbook::sql
