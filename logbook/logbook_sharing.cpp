/*
 * Moves receptions through the states of sharing, all kept in columns of the receptions table.
 * Queuing makes a reception due at once; the sender then takes the due ones and reports each as
 * shared, rejected or deferred, and a deferred one stays queued with a later time. The conditions
 * on the current state sit inside the UPDATE statements, so a late report from one program does
 * not undo what another has already recorded. Nothing here talks to the server.
 */
#include "logbook/logbook.hpp"
#include "logbook/reception_rows.hpp"
#include "logbook/sql_statement.hpp"

#include <QSqlDatabase>

namespace orvane::logbook {

int Logbook::queue_for_sharing(const SharingScope& scope) {
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    return sql::in_write_transaction(db, path_, [&] {
        // Binding include_typed as true makes the bracket hold for each row; as false it leaves
        // only sources other than typed lines. Rejected receptions are not picked up here, so a
        // general queuing does not send them again.
        return sql::run(db, path_,
                        QStringLiteral("UPDATE receptions SET share_state = ?, "
                                       "share_next_attempt_utc_ms = NULL WHERE share_state = ? "
                                       "AND heard_utc_ms IS NOT NULL AND (? OR source_kind <> ?)"),
                        {share_state_name(ShareState::Queued),
                         share_state_name(ShareState::NotShared), scope.include_typed,
                         source_kind_name(SourceKind::Typed)})
            .numRowsAffected();
    });
}

int Logbook::queue_for_sharing(std::span<const qint64> ids) {
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    return sql::in_write_transaction(db, path_, [&] {
        int queued = 0;
        for (const qint64 id : ids) {
            // A rejected reception may be queued again by the user; a shared one never.
            queued += sql::run(db, path_,
                               QStringLiteral("UPDATE receptions SET share_state = ?, "
                                              "share_next_attempt_utc_ms = NULL WHERE id = ? "
                                              "AND heard_utc_ms IS NOT NULL AND "
                                              "share_state IN (?, ?)"),
                               {share_state_name(ShareState::Queued), id,
                                share_state_name(ShareState::NotShared),
                                share_state_name(ShareState::Rejected)})
                          .numRowsAffected();
        }
        return queued;
    });
}

std::vector<LoggedReception> Logbook::due_for_sharing(qint64 now_utc_ms, int limit) const {
    // A missing attempt time means due now, and the limit of time is inclusive: at 5000, rows with
    // NULL, 4000 and 5000 are returned and one with 5001 is not. SQLite takes a negative row limit
    // as no limit.
    QSqlQuery query = sql::run(QSqlDatabase::database(connection_, false), path_,
                               QStringLiteral("SELECT %1 FROM receptions WHERE share_state = ? "
                                              "AND (share_next_attempt_utc_ms IS NULL OR "
                                              "share_next_attempt_utc_ms <= ?) "
                                              "ORDER BY heard_utc_ms, id LIMIT ?")
                                   .arg(ReceptionColumns),
                               {share_state_name(ShareState::Queued), now_utc_ms, limit});
    return logged_receptions_from(query);
}

std::vector<LoggedReception> Logbook::receptions_to_share(const SharingScope& scope,
                                                          int limit) const {
    // Repeats the condition of queue_for_sharing(scope) and adds the rows already queued; the two
    // must change together or the preview will differ from what is queued. Unlike due_for_sharing
    // it ignores the next attempt time, so deferred receptions are listed too.
    QSqlQuery query = sql::run(
        QSqlDatabase::database(connection_, false), path_,
        QStringLiteral("SELECT %1 FROM receptions WHERE heard_utc_ms IS NOT NULL AND "
                       "(share_state = ? OR (share_state = ? AND (? OR source_kind <> ?))) "
                       "ORDER BY heard_utc_ms, id LIMIT ?")
            .arg(ReceptionColumns),
        {share_state_name(ShareState::Queued), share_state_name(ShareState::NotShared),
         scope.include_typed, source_kind_name(SourceKind::Typed), limit});
    return logged_receptions_from(query);
}

// Sets the state whatever it was before, since an acceptance by the server outweighs an earlier
// refusal. The successful attempt is counted as well: after 2 deferred ones the count becomes 3.
void Logbook::mark_shared(qint64 id, qint64 when_utc_ms, int http_status) {
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    sql::in_write_transaction(db, path_, [&] {
        sql::run(db, path_,
                 QStringLiteral("UPDATE receptions SET share_state = ?, shared_at_utc_ms = ?, "
                                "share_status = ?, share_next_attempt_utc_ms = NULL, "
                                "share_attempts = share_attempts + 1 WHERE id = ?"),
                 {share_state_name(ShareState::Shared), when_utc_ms, http_status, id});
    });
}

void Logbook::mark_rejected(qint64 id, int http_status, const QString& answer) {
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    sql::in_write_transaction(db, path_, [&] {
        // A reception accepted meanwhile (by another program sharing this file) stays shared.
        sql::run(db, path_,
                 QStringLiteral("UPDATE receptions SET share_state = ?, share_status = ?, "
                                "share_answer = ?, share_next_attempt_utc_ms = NULL, "
                                "share_attempts = share_attempts + 1 "
                                "WHERE id = ? AND share_state <> ?"),
                 {share_state_name(ShareState::Rejected), http_status, answer, id,
                  share_state_name(ShareState::Shared)});
    });
}

// Stores the caller's count of attempts instead of adding one, unlike the two calls above. Only a
// queued reception is changed, so a failure reported late leaves a shared or rejected one as it
// is.
void Logbook::defer_sharing(qint64 id, qint64 next_attempt_utc_ms, int attempts) {
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    sql::in_write_transaction(db, path_, [&] {
        sql::run(db, path_,
                 QStringLiteral("UPDATE receptions SET share_next_attempt_utc_ms = ?, "
                                "share_attempts = ? WHERE id = ? AND share_state = ?"),
                 {next_attempt_utc_ms, attempts, id, share_state_name(ShareState::Queued)});
    });
}

SharingCounts Logbook::sharing_counts() const {
    // A state that no reception is in gives no row at all, not a row with 0.
    QSqlQuery query = sql::run(QSqlDatabase::database(connection_, false), path_,
                               QStringLiteral("SELECT share_state, count(*) FROM receptions "
                                              "GROUP BY share_state"));
    return sharing_counts_from(query);
}

} // namespace orvane::logbook
