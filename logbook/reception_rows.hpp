#pragma once

#include "logbook/logbook.hpp"
#include "logbook/reception.hpp"

#include <QSqlQuery>
#include <QString>
#include <vector>

namespace orvane::logbook {

/// The columns `logged_reception_from` reads, for "SELECT <columns> FROM receptions ...".
extern const QString ReceptionColumns;

/// The reception in the query's current row, selected with `ReceptionColumns`.
LoggedReception logged_reception_from(const QSqlQuery& row);

/// Every remaining row of `query`, selected with `ReceptionColumns`.
std::vector<LoggedReception> logged_receptions_from(QSqlQuery& query);

/// Share state counts from the rows of "SELECT share_state, count(*) ... GROUP BY share_state".
SharingCounts sharing_counts_from(QSqlQuery& query);

/// Per-character confidences as the file keeps them: a JSON array; NULL when there are none.
QVariant confidences_column(const std::vector<double>& confidences);

} // namespace orvane::logbook
