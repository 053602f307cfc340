#pragma once

#include "logbook/logbook.hpp"
#include "logbook/reception_browsing.hpp"
#include "output/settings_reader.hpp"
#include "ui/line_origin.hpp"
#include "ui/logbook_export.hpp"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <set>

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QSplitter;
class QTableView;
class QTimer;

namespace orvane::ui {

class PassListModel;
class ReceptionTableModel;
class ReceptionTimeChart;
class ShareSwitch;

/// The logbook over time: its passes, the receptions of the chosen passes in a table and on a
/// time chart, with exports, deleting, sending lines to the main window and sharing.
class LogbookWindow : public QMainWindow {
    Q_OBJECT

public:
    /// Shows `logbook` from its last month; `share` switches sharing (null: not offered).
    LogbookWindow(std::unique_ptr<logbook::Logbook> logbook, output::Settings settings,
                  ShareSwitch* share, QWidget* parent = nullptr);
    ~LogbookWindow() override;

    /// Asks the user to confirm `question`; a test may answer in the user's place.
    using Confirm = std::function<bool(const QString& question)>;
    void set_confirm(Confirm confirm) { confirm_ = std::move(confirm); }

    /// Shows the passes and receptions within `range` (and the source chosen).
    void set_time_range(const logbook::TimeRange& range);

    /// Reads the logbook again, keeping the range and source.
    void reload();

    /// Deletes the selected receptions once the user confirms; the number deleted.
    int delete_selected();

    /// The selected receptions' lines, oldest first.
    QStringList selected_lines() const;
    /// Where and when each of `selected_lines` was heard, in the same order.
    std::vector<LineOrigin> selected_origins() const;
    /// The ids of the selected receptions.
    std::vector<qint64> selected_ids() const;

    /// Exports `source` to `path`; tells the user what happened.
    bool export_to(const ExportSource& source, const ExportSettings& settings, const QString& path);

    logbook::Logbook& logbook() const { return *logbook_; }
    ReceptionTableModel& receptions() const { return *receptions_; }
    PassListModel& passes() const { return *passes_; }
    QTableView* reception_table() const { return reception_table_; }
    QTableView* pass_table() const { return pass_table_; }
    ReceptionTimeChart* chart() const { return chart_; }
    QAction* share_action() const { return share_action_; }
    /// The summary line of the status bar.
    QString summary() const;

signals:
    /// The user sent these lines to the main window.
    void lines_sent(const QStringList& lines);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_filter_row(QWidget* parent, QBoxLayout* into);
    QWidget* build_chart_panel();
    void build_actions();
    void restore_settings();
    void save_settings() const;

    void range_edited();
    void source_chosen();
    void reload_passes();
    void pass_selection_changed();
    void show_receptions(const logbook::ReceptionFilter& filter);
    void reception_selection_changed();
    void chart_point_clicked(qint64 id);
    void quantities_chosen();
    void update_summary();
    void recount_sharing();
    void send_selected();
    void choose_export();
    void share_toggled(bool on);
    void update_share_action();
    void show_problem(const QString& text);
    std::vector<const logbook::ReceptionRow*> selected_rows_oldest_first() const;

    std::unique_ptr<logbook::Logbook> logbook_;
    output::Settings settings_;
    QPointer<ShareSwitch> share_;
    Confirm confirm_;
    logbook::TimeRange range_{};
    std::optional<std::pair<logbook::SourceKind, QString>> source_;
    std::vector<logbook::Pass> range_passes_;
    qint64 without_time_ = 0;
    /// Of the receptions shown.
    std::optional<logbook::SharingCounts> sharing_counts_;

    ReceptionTableModel* receptions_ = nullptr;
    PassListModel* passes_ = nullptr;
    QDateTimeEdit* from_edit_ = nullptr;
    QDateTimeEdit* to_edit_ = nullptr;
    QComboBox* source_box_ = nullptr;
    QSplitter* vertical_ = nullptr;
    QSplitter* horizontal_ = nullptr;
    QTableView* pass_table_ = nullptr;
    QTableView* reception_table_ = nullptr;
    ReceptionTimeChart* chart_ = nullptr;
    std::vector<QCheckBox*> quantity_boxes_;
    QLabel* summary_ = nullptr;
    QAction* export_action_ = nullptr;
    QAction* send_action_ = nullptr;
    QAction* delete_action_ = nullptr;
    QAction* share_action_ = nullptr;
    QAction* reload_action_ = nullptr;
    QTimer* range_settle_ = nullptr; ///< a range being typed or picked applies once it rests
};

/// Opens the logbook the settings name and shows its window; when it cannot be opened, says
/// why over `parent` and returns null.
LogbookWindow* open_logbook_window(const output::Settings& settings, ShareSwitch* share,
                                   QWidget* parent);

} // namespace orvane::ui
