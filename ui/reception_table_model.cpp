/*
 * Shows filtered, sorted logbook receptions as a table that grows page by page. set_filter starts
 * over with the count and the first page, fetchMore appends the page after the last row held, and
 * sort changes the order and starts over through set_filter. rows_, total_ and at_end_ describe
 * one reading of the logbook, so they are reset together inside a model reset. data picks the
 * answer by role and leaves the cell texts to display and tooltip, which read the fetched rows and
 * never the logbook.
 */
#include "ui/reception_table_model.hpp"

#include "decoding/quantity.hpp"
#include "morse/char_confidence.hpp"
#include "output/number_text.hpp"
#include "ui/pass_list_model.hpp"
#include "ui/qt_text.hpp"
#include "ui/uncertain_marks.hpp"

#include <QBrush>
#include <QDateTime>
#include <array>

namespace orvane::ui {

namespace {

using logbook::ReceptionRow;
using logbook::ReceptionSort;

// Ties a column's header text to the key the logbook sorts by when that column is chosen.
struct ColumnInfo {
    const char* title;
    ReceptionSort sort;
};

// Entries stand in the order of the Column enum, because headerData and sort index this array, and
// the tips below, by column number. A new column needs an entry at the same place in both: one
// left out still compiles and leaves the last entry empty.
constexpr std::array<ColumnInfo, ReceptionTableModel::ColumnCount> Columns = {{
    {"Time (UTC)", ReceptionSort::Time},
    {"Line", ReceptionSort::Line},
    {"Voltage", ReceptionSort::BatteryVoltage},
    {"Current", ReceptionSort::SystemCurrent},
    {"Antenna", ReceptionSort::AntennaDeployment},
    {"Temperature", ReceptionSort::BatteryTemperature},
    {"Trigger", ReceptionSort::SafeModeTrigger},
    {"Uptime", ReceptionSort::Uptime},
    {"Source", ReceptionSort::Source},
    {"Confidence", ReceptionSort::LowestConfidence},
    {"Share", ReceptionSort::ShareState},
}};

/// What each column says in full, for its header's tooltip.
constexpr std::array<const char*, ReceptionTableModel::ColumnCount> ColumnTips = {
    "When the beacon was heard, UTC",
    "The beacon line; \"?\" marks a line the decoder was unsure of",
    "Battery voltage",
    "System current",
    "Antenna deployment",
    "Battery temperature",
    "Safe-mode trigger",
    "Safe-mode uptime",
    "Where the line came from",
    "How sure the decoder was of the line's least certain letter",
    "Sharing with the telemetry database: not shared, queued, shared or rejected",
};

/// "Antenna Deployment: Side A-0" shows as "Side A-0": the column says what it is.
QString after_label(const QString& text) {
    // Cuts at the first ": " only, so "A: B: C" becomes "B: C"; a text without the separator is
    // kept whole.
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    return colon < 0 ? text : text.mid(colon + 2);
}

QString source_text(const ReceptionRow& row) {
    return source_title(row.source_kind, row.source_name);
}

} // namespace

// A row without a confidence counts as sure, and so does one exactly at the threshold.
bool is_unsure(const ReceptionRow& row) {
    return row.lowest_confidence && *row.lowest_confidence < morse::UncertainBelow;
}

QString share_state_text(logbook::ShareState state) {
    switch (state) {
    case logbook::ShareState::NotShared:
        return QStringLiteral("not shared");
    case logbook::ShareState::Queued:
        return QStringLiteral("queued");
    case logbook::ShareState::Shared:
        return QStringLiteral("shared");
    case logbook::ShareState::Rejected:
        return QStringLiteral("rejected");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new state lacks its text.
    return {};
}

ReceptionTableModel::ReceptionTableModel(const logbook::Logbook& logbook, QObject* parent)
    : QAbstractTableModel(parent), logbook_(logbook) {}

void ReceptionTableModel::set_filter(const logbook::ReceptionFilter& filter) {
    beginResetModel();
    filter_ = filter;
    rows_.clear();
    at_end_ = false;
    total_ = 0;
    try {
        // The count is read beside the first page so that total() is known before the rows are
        // fetched, and so that a first page holding everything ends the fetching at once.
        total_ = logbook::reception_count(logbook_, filter_);
        rows_ = logbook::reception_page(logbook_, filter_, order_, std::nullopt, PageSize);
        at_end_ = static_cast<qint64>(rows_.size()) >= total_;
    } catch (...) {
        // beginResetModel must be matched even on failure, or the views would stay in the middle
        // of a reset. The rows are still empty here, and at_end_ keeps the views from asking for
        // more before the caller gets the exception.
        at_end_ = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

// Throws std::out_of_range for a row not fetched yet, even when total() is larger.
const ReceptionRow& ReceptionTableModel::reception_at(int row) const {
    return rows_.at(static_cast<std::size_t>(row));
}

// Searches the rows held, then fetches a page and searches on; `searched` survives the fetch, so
// no row is compared twice. An id late in the order pulls in the pages before it, which stay in
// the model and reach the views as inserted rows. Errors from reading the logbook pass through to
// the caller.
std::optional<int> ReceptionTableModel::row_of(qint64 id) {
    std::size_t searched = 0;
    for (;;) {
        for (; searched < rows_.size(); ++searched) {
            if (rows_[searched].id == id) {
                return static_cast<int>(searched);
            }
        }
        if (!canFetchMore({})) {
            return std::nullopt;
        }
        fetchMore({});
    }
}

int ReceptionTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReceptionTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

bool ReceptionTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !at_end_;
}

void ReceptionTableModel::fetchMore(const QModelIndex& parent) {
    // With no row held there is no last row to continue from; the first page comes from
    // set_filter.
    if (!canFetchMore(parent) || rows_.empty()) {
        return;
    }
    const ReceptionRow& last = rows_.back();
    // The next page is asked for by the last row's sort value and id, not by an offset. The id is
    // needed because many rows can share one sort value, such as a share state.
    std::vector<ReceptionRow> page = logbook::reception_page(
        logbook_, filter_, order_, logbook::PageCursor{last.sort_value, last.id}, PageSize);
    // A short page is the last one. With 512 receptions the second page is full, so the end shows
    // only when a third fetch comes back empty; that fetch must return before beginInsertRows,
    // which cannot announce an empty range.
    if (page.size() < static_cast<std::size_t>(PageSize)) {
        at_end_ = true;
    }
    if (page.empty()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    // The range includes its last row: 100 rows after the first 256 are announced as 256 to 355.
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    std::move(page.begin(), page.end(), std::back_inserter(rows_));
    endInsertRows();
}

void ReceptionTableModel::sort(int column, Qt::SortOrder order) {
    // Qt views pass column -1 for "no sorting"; the present order then stays.
    if (column < 0 || column >= ColumnCount) {
        return;
    }
    order_ = {Columns[static_cast<std::size_t>(column)].sort, order == Qt::DescendingOrder};
    set_filter(filter_);
}

QVariant ReceptionTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ReceptionRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return display(row, index.column());
    case Qt::ToolTipRole:
        return tooltip(row, index.column());
    case Qt::BackgroundRole:
        // Only the cells that tell of the doubt are tinted, not the whole row.
        if (is_unsure(row) &&
            (index.column() == LineColumn || index.column() == ConfidenceColumn)) {
            return QBrush(UncertainBackground);
        }
        return {};
    case Qt::TextAlignmentRole:
        switch (index.column()) {
        case BatteryVoltageColumn:
        case SystemCurrentColumn:
        case BatteryTemperatureColumn:
        case UptimeColumn:
        case ConfidenceColumn:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    case IdRole:
        return row.id;
    default:
        return {};
    }
}

QVariant ReceptionTableModel::display(const ReceptionRow& row, int column) const {
    // A missing value reads "unknown" rather than 0, and the no-break space keeps number and unit
    // on one line.
    const auto with_unit = [&](const std::optional<double>& value, Quantity quantity) {
        if (!value) {
            return QStringLiteral("unknown");
        }
        return output::number_text(*value, locale_) + QChar(0x00A0) + to_qstring(unit_of(quantity));
    };
    switch (column) {
    case TimeColumn:
        return utc_display(row.heard_utc_ms);
    case LineColumn:
        return is_unsure(row) ? row.line + QStringLiteral(" ?") : row.line;
    case BatteryVoltageColumn:
        return with_unit(row.battery_voltage_v, Quantity::BatteryVoltage);
    case SystemCurrentColumn:
        return with_unit(row.system_current_ma, Quantity::SystemCurrent);
    case AntennaDeploymentColumn:
        return after_label(row.antenna_deployment);
    case BatteryTemperatureColumn:
        return with_unit(row.battery_temperature_c, Quantity::BatteryTemperature);
    case SafeModeTriggerColumn:
        return after_label(row.safe_mode_trigger);
    case UptimeColumn:
        return with_unit(row.uptime_min, Quantity::Uptime);
    case SourceColumn:
        return source_text(row);
    case ConfidenceColumn:
        // Rounded for display only, 0.873 giving 87; is_unsure compares the unrounded value.
        return row.lowest_confidence
                   ? QStringLiteral("%1\u00a0%").arg(qRound(*row.lowest_confidence * 100))
                   : QString();
    case ShareColumn:
        return share_state_text(row.share_state);
    default:
        return {};
    }
}

QVariant ReceptionTableModel::tooltip(const ReceptionRow& row, int column) const {
    switch (column) {
    case LineColumn:
        // An invalid QVariant means that the cell has no tooltip.
        return is_unsure(row) ? QStringLiteral("The decoder was unsure of a letter of this line")
                              : QVariant();
    case ShareColumn:
        if (row.share_state == logbook::ShareState::Rejected ||
            row.share_state == logbook::ShareState::Shared) {
            // Status 200 without an answer gives "HTTP 200"; with an answer, the answer follows
            // after a colon.
            const QString status =
                row.share_status ? QStringLiteral("HTTP %1").arg(*row.share_status) : QString();
            return row.share_answer.isEmpty() ? status
                                              : status + QStringLiteral(": ") + row.share_answer;
        }
        return {};
    case SourceColumn:
        return source_text(row);
    default:
        return {};
    }
}

QVariant ReceptionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The section is checked here for both array lookups below; row headers go to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::ToolTipRole) {
        return QString::fromLatin1(ColumnTips[static_cast<std::size_t>(section)]);
    }
    if (role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromLatin1(Columns[static_cast<std::size_t>(section)].title);
}

} // namespace orvane::ui
