#pragma once

#include "logbook/reception.hpp"

#include <QAbstractTableModel>
#include <vector>

namespace orvane::ui {

/// The passes of the logbook as table rows, newest first: start, end, count and source.
class PassListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { StartColumn, EndColumn, CountColumn, SourceColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    /// Shows `passes` (oldest first, as the logbook gives them) newest first.
    void set_passes(std::vector<logbook::Pass> passes);
    const logbook::Pass& pass_at(int row) const;
    const std::vector<logbook::Pass>& passes() const { return passes_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<logbook::Pass> passes_;
};

/// A source as the window names it: "recording: pass.ogg", "live: hw:0", "typed".
QString source_title(logbook::SourceKind kind, const QString& name);

/// A UTC time as the window shows it, "2026-12-22 08:15:03".
QString utc_display(qint64 utc_ms);

} // namespace orvane::ui
