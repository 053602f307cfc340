// What the logbook window does: filtering, selecting across table and chart, deleting,
// sending, exporting and sharing.
#include "ui/export_dialog.hpp"
#include "ui/logbook_summary.hpp"
#include "ui/logbook_window.hpp"
#include "ui/pass_list_model.hpp"
#include "ui/reception_table_model.hpp"
#include "ui/reception_time_chart.hpp"
#include "ui/share_switch.hpp"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableView>
#include <QTimeZone>
#include <algorithm>

namespace orvane::ui {

namespace {

// In milliseconds, and 64 bits wide so that OpeningSpan fits: 31 days are 2,678,400,000 ms, more
// than a signed 32-bit integer holds.
constexpr qint64 Day = 24 * 3600 * 1000;
/// The window opens on the last month of the logbook.
constexpr qint64 OpeningSpan = 31 * Day;

QDateTime utc(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

// An end of 0 in range_ means that no range was set yet, as after construction; later calls keep
// the range. The first range ends with the logbook's time span and starts 31 days earlier, or at
// the span's start if that is later: a logbook of 10 days opens whole, one of 100 days on its last
// 31. An empty logbook gives the 31 days up to now. On an error the window keeps what it showed.
void LogbookWindow::reload() {
    try {
        without_time_ = logbook::count_without_time(*logbook_);
        if (range_.to_utc_ms == 0) {
            const auto span = logbook::time_span(*logbook_);
            const qint64 last = span ? span->to_utc_ms : QDateTime::currentMSecsSinceEpoch();
            range_ = {span ? std::max(span->from_utc_ms, last - OpeningSpan) : last - OpeningSpan,
                      last};
        }
    } catch (const logbook::LogbookError& error) {
        show_problem(error.message());
        return;
    }
    set_time_range(range_);
}

void LogbookWindow::set_time_range(const logbook::TimeRange& range) {
    range_ = range;
    // If the connections saw these changes, range_settle_ would start, and 600 ms later
    // range_edited would work out a range from the edits in place of the one given here.
    const QSignalBlocker from_blocker(from_edit_);
    const QSignalBlocker to_blocker(to_edit_);
    // The edits show minutes: the range covers the whole of its first and last minute.
    from_edit_->setDateTime(utc(range.from_utc_ms));
    to_edit_->setDateTime(utc(range.to_utc_ms));
    reload_passes();
}

void LogbookWindow::range_edited() {
    range_settle_->stop();
    qint64 from = from_edit_->dateTime().toMSecsSinceEpoch();
    qint64 to = to_edit_->dateTime().toMSecsSinceEpoch() + 60 * 1000 - 1;
    if (from > to) {
        std::swap(from, to);
    }
    if (from != range_.from_utc_ms || to != range_.to_utc_ms) {
        range_ = {from, to};
        reload_passes();
    }
}

void LogbookWindow::source_chosen() {
    const int index = source_box_->currentIndex();
    // Index 0 is the "All sources" entry that reload_passes puts first, and -1 is no entry. The
    // others are known by the kind and name in their item data, not by the title shown.
    if (index <= 0) {
        source_.reset();
    } else {
        source_ = {
            static_cast<logbook::SourceKind>(source_box_->itemData(index, Qt::UserRole).toInt()),
            source_box_->itemData(index, Qt::UserRole + 1).toString()};
    }
    reload_passes();
}

// A change of range or source goes through here: passes of the range, source box, pass table, then
// receptions and chart through pass_selection_changed. The logbook is asked for the range alone
// and the source is filtered here, so that the box can still offer the other sources. On an error
// all of these keep their old contents.
void LogbookWindow::reload_passes() {
    try {
        range_passes_ = logbook_->passes(range_);
    } catch (const logbook::LogbookError& error) {
        show_problem(error.message());
        return;
    }
    // The sources of the range, keeping the one chosen even if it has no pass in it now.
    std::set<std::pair<logbook::SourceKind, QString>> sources;
    for (const logbook::Pass& pass : range_passes_) {
        sources.insert({pass.source_kind, pass.source_name});
    }
    if (source_) {
        sources.insert(*source_);
    }
    {
        const QSignalBlocker blocker(source_box_);
        source_box_->clear();
        source_box_->addItem(QStringLiteral("All sources"));
        for (const auto& [kind, name] : sources) {
            source_box_->addItem(source_title(kind, name));
            source_box_->setItemData(source_box_->count() - 1, static_cast<int>(kind),
                                     Qt::UserRole);
            source_box_->setItemData(source_box_->count() - 1, name, Qt::UserRole + 1);
            if (source_ && source_->first == kind && source_->second == name) {
                source_box_->setCurrentIndex(source_box_->count() - 1);
            }
        }
    }
    std::vector<logbook::Pass> shown;
    for (const logbook::Pass& pass : range_passes_) {
        if (!source_ ||
            (pass.source_kind == source_->first && pass.source_name == source_->second)) {
            shown.push_back(pass);
        }
    }
    passes_->set_passes(std::move(shown));
    pass_selection_changed();
}

void LogbookWindow::pass_selection_changed() {
    logbook::ReceptionFilter filter;
    for (const QModelIndex& row : pass_table_->selectionModel()->selectedRows()) {
        filter.passes.push_back(passes_->pass_at(row.row()));
    }
    // Picked passes are enough for the filter, as they were already listed for this range and
    // source. With none picked, range and source choose the receptions.
    if (filter.passes.empty()) {
        filter.range = range_;
        if (source_) {
            filter.source_kind = source_->first;
            filter.source_name = source_->second;
        }
    }
    show_receptions(filter);
}

// Table and chart get the same filter, so that a point clicked on the chart can be looked up in
// the table. If set_filter throws, the chart keeps its old rows. The counts are renewed in either
// case, for the filter receptions_ then reports.
void LogbookWindow::show_receptions(const logbook::ReceptionFilter& filter) {
    try {
        receptions_->set_filter(filter);
        chart_->set_rows(logbook::chart_rows(*logbook_, filter));
    } catch (const logbook::LogbookError& error) {
        show_problem(error.message());
    }
    recount_sharing();
}

std::vector<qint64> LogbookWindow::selected_ids() const {
    std::vector<qint64> ids;
    for (const QModelIndex& row : reception_table_->selectionModel()->selectedRows()) {
        ids.push_back(receptions_->reception_at(row.row()).id);
    }
    return ids;
}

// The pointers lead into receptions_: use them at once and do not keep them across a new filter or
// another change of the model.
std::vector<const logbook::ReceptionRow*> LogbookWindow::selected_rows_oldest_first() const {
    std::vector<const logbook::ReceptionRow*> rows;
    for (const QModelIndex& row : reception_table_->selectionModel()->selectedRows()) {
        rows.push_back(&receptions_->reception_at(row.row()));
    }
    // Ids break ties, so the order does not depend on how the rows were selected: id 9 heard at
    // 4000 comes before ids 4 and 7 both heard at 5000, and 4 before 7. selected_lines and
    // selected_origins match entry by entry because both use this order.
    std::sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
        return a->heard_utc_ms != b->heard_utc_ms ? a->heard_utc_ms < b->heard_utc_ms
                                                  : a->id < b->id;
    });
    return rows;
}

QStringList LogbookWindow::selected_lines() const {
    QStringList lines;
    for (const logbook::ReceptionRow* row : selected_rows_oldest_first()) {
        lines << row->line;
    }
    return lines;
}

std::vector<LineOrigin> LogbookWindow::selected_origins() const {
    std::vector<LineOrigin> origins;
    for (const logbook::ReceptionRow* row : selected_rows_oldest_first()) {
        LineOrigin origin;
        origin.kind = row->source_kind;
        origin.utc_ms = row->heard_utc_ms;
        origin.source_name = row->source_name;
        origins.push_back(std::move(origin));
    }
    return origins;
}

void LogbookWindow::reception_selection_changed() {
    const std::vector<qint64> ids = selected_ids();
    chart_->highlight(std::set<qint64>(ids.begin(), ids.end()));
    const bool any = !ids.empty();
    send_action_->setEnabled(any);
    delete_action_->setEnabled(any);
    update_summary();
}

void LogbookWindow::chart_point_clicked(qint64 id) {
    const std::optional<int> row = receptions_->row_of(id);
    if (!row) {
        return;
    }
    const QModelIndex index = receptions_->index(*row, 0);
    // Selecting fires reception_selection_changed, which highlights the point on the chart.
    // NoUpdate below moves the current row, from which the arrow keys go on, without touching the
    // selection just made.
    reception_table_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    reception_table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    reception_table_->scrollTo(index);
}

void LogbookWindow::quantities_chosen() {
    std::vector<Quantity> chosen;
    for (std::size_t i = 0; i < quantity_boxes_.size(); ++i) {
        if (quantity_boxes_[i]->isChecked()) {
            chosen.push_back(ChartQuantities[i]);
        }
    }
    chart_->set_quantities(chosen);
}

QString LogbookWindow::summary() const {
    return summary_->text();
}

// Runs after each new filter and each sharing round. A failure goes to the status bar, as a
// message box could open again round after round; the counts are dropped, so the summary leaves
// them out.
void LogbookWindow::recount_sharing() {
    try {
        sharing_counts_ = logbook::sharing_counts(*logbook_, receptions_->filter());
        without_time_ = logbook::count_without_time(*logbook_);
    } catch (const logbook::LogbookError& error) {
        sharing_counts_.reset();
        statusBar()->showMessage(error.message());
    }
    update_summary();
}

// Joins the parts that apply, such as "4 receptions in 2 of 3 passes · 1 selected · shared 1,
// queued 0, rejected 0, not shared 3". The sharing counts and the number without a time are those
// last read from the logbook; the rest is asked of the models and tables here.
void LogbookWindow::update_summary() {
    QStringList parts;
    const qint64 total = receptions_->total();
    const qsizetype selected_passes = pass_table_->selectionModel()->selectedRows().size();
    parts << reception_count_text(total, selected_passes, passes_->rowCount(), locale());
    const qsizetype selected = reception_table_->selectionModel()->selectedRows().size();
    if (selected > 0) {
        parts << QStringLiteral("%1 selected").arg(selected);
    }
    if (sharing_counts_) {
        parts << QStringLiteral("shared %1, queued %2, rejected %3, not shared %4")
                     .arg(sharing_counts_->shared)
                     .arg(sharing_counts_->queued)
                     .arg(sharing_counts_->rejected)
                     .arg(sharing_counts_->not_shared);
    }
    if (without_time_ > 0) {
        parts << QStringLiteral("%1 without a time not listed").arg(without_time_);
    }
    summary_->setText(parts.join(QStringLiteral(" \u00b7 ")));
}

int LogbookWindow::delete_selected() {
    // The ids are taken before the question: the message box lets events run, so the table may
    // change while it is open, and what is deleted stays what the question counted.
    const std::vector<qint64> ids = selected_ids();
    if (ids.empty()) {
        return 0;
    }
    const QString question =
        ids.size() == 1
            ? QStringLiteral("Delete the selected reception from the logbook? This cannot be "
                             "undone.")
            : QStringLiteral("Delete the %1 selected receptions from the logbook? This cannot "
                             "be undone.")
                  .arg(ids.size());
    if (!confirm_(question)) {
        return 0;
    }
    int removed = 0;
    try {
        removed = logbook_->remove(ids);
    } catch (const logbook::LogbookError& error) {
        show_problem(error.message());
        return 0;
    }
    // Passes may have shrunk or gone, so they are read again, which also renews the table, the
    // chart and the counts; range and source stay.
    reload_passes();
    statusBar()->showMessage(QStringLiteral("%1 receptions deleted").arg(removed), 5000);
    return removed;
}

void LogbookWindow::send_selected() {
    const QStringList lines = selected_lines();
    if (!lines.isEmpty()) {
        emit lines_sent(lines);
    }
}

bool LogbookWindow::export_to(const ExportSource& source, const ExportSettings& settings,
                              const QString& path) {
    const output::WriteResult written = export_receptions(*logbook_, source, settings, path);
    if (!written.ok) {
        show_problem(QStringLiteral("The export could not be written to %1:\n%2")
                         .arg(written.path, written.reason));
        return false;
    }
    statusBar()->showMessage(QStringLiteral("Exported to %1").arg(written.path), 8000);
    return true;
}

void LogbookWindow::choose_export() {
    ExportChoices choices;
    choices.selected_ids = selected_ids();
    for (const QModelIndex& row : pass_table_->selectionModel()->selectedRows()) {
        choices.selected_passes.push_back(passes_->pass_at(row.row()));
    }
    choices.range = range_;
    choices.settings.locale = locale();
    choices.settings.origin.station = {settings_.callsign, settings_.locator};
    bool ok = false;
    // The setting is text. "12345" is taken as 12345; an empty text, "abc", "0" and "-5" all leave
    // the origin's number at its default.
    const int norad = settings_.norad_id.toInt(&ok);
    if (ok && norad > 0) {
        choices.settings.origin.norad_id = norad;
    }
    if (const auto chosen = ask_for_export(this, choices)) {
        export_to(chosen->source, chosen->settings, chosen->path);
    }
}

// The click has already changed the check mark by the time this runs. update_share_action
// therefore sets it to what is_on() says, so a start that failed does not leave the action looking
// switched on.
void LogbookWindow::share_toggled(bool on) {
    if (!share_) {
        return;
    }
    const QStringList problems = share_->set_on(on);
    if (!problems.isEmpty()) {
        show_problem(QStringLiteral("Sharing could not start:\n") +
                     problems.join(QLatin1Char('\n')));
    }
    update_share_action();
}

void LogbookWindow::update_share_action() {
    // Without the blocker setChecked would emit toggled, and share_toggled would call set_on
    // again. share_ is a QPointer: it is null when no switch was given and also once the switch
    // has been destroyed.
    const QSignalBlocker blocker(share_action_);
    if (!share_) {
        share_action_->setEnabled(false);
        share_action_->setChecked(false);
        share_action_->setToolTip(QStringLiteral("Sharing is not offered here"));
        return;
    }
    share_action_->setEnabled(share_->available());
    share_action_->setChecked(share_->is_on());
    share_action_->setToolTip(
        share_->available()
            ? (share_->is_on() ? QStringLiteral("Sharing with the telemetry database; click to "
                                                "stop for this run")
                               : QStringLiteral("Share the logbook with the telemetry database "
                                                "while the program runs"))
            : share_->why_unavailable());
}

// The box is modal: the call returns once the user closes it, and until then timers and sharing
// signals still reach the window.
void LogbookWindow::show_problem(const QString& text) {
    QMessageBox::warning(this, QStringLiteral("Logbook"), text);
}

} // namespace orvane::ui
