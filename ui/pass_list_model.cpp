/*
 * Feeds a table view with logbook passes, and formats the source names and UTC times that the
 * reception table shows too. set_passes replaces the whole list and turns it round once, so that a
 * row number indexes passes_ directly; data and pass_at rely on that. The model reset around the
 * change voids any index a view kept from before.
 */
#include "ui/pass_list_model.hpp"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

namespace orvane::ui {

QString source_title(logbook::SourceKind kind, const QString& name) {
    const QString kind_text =
        logbook::source_kind_name(kind).replace(QLatin1Char('_'), QLatin1Char(' '));
    // The kind stands alone when the name is empty, so that no colon is left hanging.
    return name.isEmpty() ? kind_text : kind_text + QStringLiteral(": ") + name;
}

QString utc_display(qint64 utc_ms) {
    return QDateTime::fromMSecsSinceEpoch(utc_ms, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void PassListModel::set_passes(std::vector<logbook::Pass> passes) {
    beginResetModel();
    passes_ = std::move(passes);
    // This reverses and does not sort, so the input must already run oldest first.
    std::reverse(passes_.begin(), passes_.end());
    endResetModel();
}

// Throws std::out_of_range for a row outside the list; a negative row becomes a huge index and
// throws as well.
const logbook::Pass& PassListModel::pass_at(int row) const {
    return passes_.at(static_cast<std::size_t>(row));
}

int PassListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(passes_.size());
}

int PassListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PassListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const logbook::Pass& pass = passes_[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() == CountColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    switch (index.column()) {
    case StartColumn:
        return utc_display(pass.start_utc_ms);
    // Both days are taken in UTC: 08:15:03 to 08:21:40 shows "08:21:40", while a pass from 23:58
    // to 00:03 shows its end with the date.
    case EndColumn:
        // The end within the start's day needs no date.
        return QDateTime::fromMSecsSinceEpoch(pass.end_utc_ms, Qt::UTC).date() ==
                       QDateTime::fromMSecsSinceEpoch(pass.start_utc_ms, Qt::UTC).date()
                   ? QDateTime::fromMSecsSinceEpoch(pass.end_utc_ms, Qt::UTC)
                         .toString(QStringLiteral("HH:mm:ss"))
                   : utc_display(pass.end_utc_ms);
    case CountColumn:
        return pass.count;
    case SourceColumn:
        return source_title(pass.source_kind, pass.source_name);
    default:
        return {};
    }
}

QVariant PassListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers come from the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case StartColumn:
        return QStringLiteral("Start (UTC)");
    case EndColumn:
        return QStringLiteral("End");
    case CountColumn:
        return QStringLiteral("Frames");
    case SourceColumn:
        return QStringLiteral("Source");
    default:
        return {};
    }
}

} // namespace orvane::ui
