#pragma once

#include "logbook/logbook.hpp"
#include "logbook/reception_browsing.hpp"

#include <QAbstractTableModel>
#include <QLocale>
#include <optional>
#include <vector>

namespace orvane::ui {

/// The receptions a filter lets through, as table rows fetched from the logbook a page at a
/// time while the view scrolls, so that a logbook of a million receptions opens at once.
class ReceptionTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        TimeColumn,
        LineColumn,
        BatteryVoltageColumn,
        SystemCurrentColumn,
        AntennaDeploymentColumn,
        BatteryTemperatureColumn,
        SafeModeTriggerColumn,
        UptimeColumn,
        SourceColumn,
        ConfidenceColumn,
        ShareColumn,
        ColumnCount,
    };

    /// Rows fetched at a time.
    static constexpr int PageSize = 256;

    /// The role under which each row gives its reception's id.
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit ReceptionTableModel(const logbook::Logbook& logbook, QObject* parent = nullptr);

    /// Shows the receptions `filter` lets through, from the first page; throws
    /// `logbook::LogbookError`.
    void set_filter(const logbook::ReceptionFilter& filter);
    const logbook::ReceptionFilter& filter() const { return filter_; }

    /// Reads the filter's receptions again, after the logbook changed.
    void reload() { set_filter(filter_); }

    /// Numbers are written as `locale` writes them.
    void set_locale(const QLocale& locale) { locale_ = locale; }

    /// How many receptions the filter lets through, fetched or not.
    qint64 total() const { return total_; }

    /// The fetched row `row`.
    const logbook::ReceptionRow& reception_at(int row) const;

    /// The row of the reception `id`, fetching pages until it comes; nothing when the filter
    /// does not let it through.
    std::optional<int> row_of(qint64 id);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order) override;

private:
    QVariant display(const logbook::ReceptionRow& row, int column) const;
    QVariant tooltip(const logbook::ReceptionRow& row, int column) const;

    const logbook::Logbook& logbook_;
    logbook::ReceptionFilter filter_;
    logbook::ReceptionOrder order_;
    QLocale locale_;
    std::vector<logbook::ReceptionRow> rows_;
    qint64 total_ = 0;
    bool at_end_ = true;
};

/// Whether the decoder was unsure of a character of the row's line.
bool is_unsure(const logbook::ReceptionRow& row);

/// The share state as the table shows it: "not shared", "queued", "shared", "rejected".
QString share_state_text(logbook::ShareState state);

} // namespace orvane::ui
