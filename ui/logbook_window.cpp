// The logbook window's controls, their place and what it remembers between runs.
#include "ui/logbook_window.hpp"

#include "logbook/default_location.hpp"
#include "ui/pass_list_model.hpp"
#include "ui/qt_text.hpp"
#include "ui/reception_table_model.hpp"
#include "ui/reception_time_chart.hpp"
#include "ui/resources.hpp"
#include "ui/share_switch.hpp"
#include "ui/window_fit.hpp"
#include "ui/window_settings.hpp"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

namespace orvane::ui {

namespace {

// Both tables come from here, so they select alike. Selecting whole rows matters beyond looks: the
// window counts and reads its selections with selectedRows(), which reports a row only when all
// its cells are selected.
QTableView* make_table(QAbstractItemModel* model, const QString& name, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Every row as high as a line of text, so that the view never measures a million rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// The edit is in UTC, as range_ is: range_edited turns its date straight into milliseconds since
// the epoch, so a local time here would shift the range by the zone's offset. The value to show
// comes from set_time_range.
QDateTimeEdit* make_time_edit(const QString& name, QWidget* parent) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(name);
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    edit->setCalendarPopup(true);
    return edit;
}

/// Gives each column the width of its header or of the widest of `samples`, whichever is more.
void fit_columns(QTableView* table, const QStringList& samples) {
    // One sample per column, from the left; columns beyond the samples keep their width. The table
    // must have its model already, since the titles come from it.
    const QFontMetrics metrics = table->fontMetrics();
    const QFontMetrics header = table->horizontalHeader()->fontMetrics();
    for (int column = 0; column < samples.size(); ++column) {
        const QString title = table->model()->headerData(column, Qt::Horizontal).toString();
        // The title gets 16 pixels on top, then the wider of the two gets 24: a sample of 100 and
        // a title of 90 pixels give max(100, 106) + 24 = 130.
        const int width = std::max(metrics.horizontalAdvance(samples[column]),
                                   header.horizontalAdvance(title) + 16);
        table->setColumnWidth(column, width + 24);
    }
}

} // namespace

// Builds the models, then the controls, then the connections, and reads the logbook last. The
// order counts: a table gets its selection model from setModel, and reload ends in slots that use
// the chart, the actions and the summary without checking them for null. `logbook` must not be
// null. Because of WA_DeleteOnClose the window must be made with new, and a pointer kept to it is
// dead once the window has closed.
LogbookWindow::LogbookWindow(std::unique_ptr<logbook::Logbook> logbook, output::Settings settings,
                             ShareSwitch* share, QWidget* parent)
    : QMainWindow(parent, Qt::Window), logbook_(std::move(logbook)), settings_(std::move(settings)),
      share_(share) {
    setObjectName(QStringLiteral("LogbookWindow"));
    setWindowTitle(QStringLiteral("Logbook \u2013 %1").arg(logbook_->path()));
    setWindowIcon(program_icon());
    setAttribute(Qt::WA_DeleteOnClose);
    // The answer used until set_confirm replaces it. Cancel is the default button, so Enter alone
    // deletes nothing.
    confirm_ = [this](const QString& question) {
        return QMessageBox::question(this, QStringLiteral("Logbook"), question,
                                     QMessageBox::Yes | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Yes;
    };

    receptions_ = new ReceptionTableModel(*logbook_, this);
    receptions_->set_locale(locale());
    passes_ = new PassListModel(this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 0);
    build_filter_row(central, layout);

    vertical_ = new QSplitter(Qt::Vertical, central);
    vertical_->setObjectName(QStringLiteral("VerticalSplitter"));
    horizontal_ = new QSplitter(Qt::Horizontal, vertical_);
    horizontal_->setObjectName(QStringLiteral("HorizontalSplitter"));
    pass_table_ = make_table(passes_, QStringLiteral("Passes"), horizontal_);
    pass_table_->setAccessibleName(QStringLiteral("Passes"));
    reception_table_ = make_table(receptions_, QStringLiteral("Receptions"), horizontal_);
    reception_table_->setAccessibleName(QStringLiteral("Receptions"));
    // Turning sorting on makes the table sort by its header's indicator. With the line below that
    // means oldest first, until restore_settings puts back a saved header state.
    reception_table_->setSortingEnabled(true);
    reception_table_->horizontalHeader()->setSortIndicator(ReceptionTableModel::TimeColumn,
                                                           Qt::AscendingOrder);
    // The order of adding sets the indexes: 0 is the passes, 1 the receptions. The stretch factors
    // and the saved splitter state go by them.
    horizontal_->addWidget(pass_table_);
    horizontal_->addWidget(reception_table_);
    horizontal_->setStretchFactor(1, 3);
    vertical_->addWidget(horizontal_);
    vertical_->addWidget(build_chart_panel());
    vertical_->setStretchFactor(0, 3);
    vertical_->setStretchFactor(1, 2);
    layout->addWidget(vertical_, 1);
    setCentralWidget(central);

    summary_ = new QLabel(statusBar());
    summary_->setObjectName(QStringLiteral("Summary"));
    statusBar()->addWidget(summary_, 1);
    build_actions();

    connect(pass_table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LogbookWindow::pass_selection_changed);
    connect(reception_table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LogbookWindow::reception_selection_changed);
    // On a model reset the selection model clears itself without emitting selectionChanged. This
    // connection fills the gap, so that the chart's highlight, the Send and Delete actions and the
    // summary do not go on showing the old selection.
    connect(receptions_, &QAbstractItemModel::modelReset, this,
            &LogbookWindow::reception_selection_changed);
    connect(chart_, &ReceptionTimeChart::reception_clicked, this,
            &LogbookWindow::chart_point_clicked);

    restore_settings();
    reload();
}

// The body runs before the members are destroyed, while the base class deletes child widgets only
// after them. Left to the base class, the controls would go when logbook_ is already gone.
LogbookWindow::~LogbookWindow() {
    // The controls go while the logbook is still open: closing moves the focus, and an edit
    // that loses it reads the logbook again.
    delete takeCentralWidget();
}

// Either edit reaches range_edited in two ways: editingFinished applies the range at once,
// dateTimeChanged only through range_settle_. The controls show a choice; what is applied is held
// in range_ and source_.
void LogbookWindow::build_filter_row(QWidget* parent, QBoxLayout* into) {
    auto* row = new QHBoxLayout;
    from_edit_ = make_time_edit(QStringLiteral("From"), parent);
    to_edit_ = make_time_edit(QStringLiteral("To"), parent);
    auto* from_label = new QLabel(QStringLiteral("&From"), parent);
    from_label->setBuddy(from_edit_);
    auto* to_label = new QLabel(QStringLiteral("&to"), parent);
    to_label->setBuddy(to_edit_);
    source_box_ = new QComboBox(parent);
    source_box_->setObjectName(QStringLiteral("Source"));
    source_box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    source_box_->setMinimumContentsLength(8);
    auto* source_label = new QLabel(QStringLiteral("&Source"), parent);
    source_label->setBuddy(source_box_);
    auto* whole = new QPushButton(QStringLiteral("&All"), parent);
    whole->setToolTip(QStringLiteral("From the first to the last reception of the logbook"));
    whole->setObjectName(QStringLiteral("WholeLogbook"));
    for (QWidget* w : std::initializer_list<QWidget*>{from_label, from_edit_, to_label, to_edit_,
                                                      source_label, source_box_, whole}) {
        row->addWidget(w);
    }
    row->addStretch(1);
    into->addLayout(row);
    range_settle_ = new QTimer(this);
    range_settle_->setSingleShot(true);
    // Each further change starts the 600 ms again: an arrow pressed every 200 ms leads to one
    // reading of the logbook, 600 ms after the last press.
    range_settle_->setInterval(600);
    connect(range_settle_, &QTimer::timeout, this, &LogbookWindow::range_edited);
    for (QDateTimeEdit* edit : {from_edit_, to_edit_}) {
        connect(edit, &QDateTimeEdit::editingFinished, this, &LogbookWindow::range_edited);
        // A date picked from the calendar, or the arrows, change it without finishing an edit.
        connect(edit, &QDateTimeEdit::dateTimeChanged, range_settle_, qOverload<>(&QTimer::start));
    }
    connect(source_box_, &QComboBox::activated, this, &LogbookWindow::source_chosen);
    connect(whole, &QPushButton::clicked, this, [this] {
        if (const auto span = logbook::time_span(*logbook_)) {
            set_time_range(*span);
        }
    });
}

// The panel is made without a parent; the caller's splitter takes it over. The boxes are kept in
// the order of ChartQuantities, which is how quantities_chosen finds the quantity of a ticked box.
QWidget* LogbookWindow::build_chart_panel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    for (const Quantity quantity : ChartQuantities) {
        auto* box = new QCheckBox(short_caption(quantity), panel);
        box->setToolTip(to_qstring(caption_of(quantity)));
        box->setObjectName(QStringLiteral("Chart_%1").arg(index_of(quantity)));
        // Checked before toggled is connected: quantities_chosen uses chart_, which is made only
        // after this loop, so a signal from here would go through a null pointer.
        box->setChecked(quantity == Quantity::BatteryVoltage);
        connect(box, &QCheckBox::toggled, this, &LogbookWindow::quantities_chosen);
        quantity_boxes_.push_back(box);
        row->addWidget(box);
    }
    row->addStretch(1);
    auto* reset = new QPushButton(QStringLiteral("&Reset zoom"), panel);
    reset->setObjectName(QStringLiteral("ResetZoom"));
    reset->setToolTip(QStringLiteral("Drag a rectangle or turn the wheel to zoom, drag with the "
                                     "middle button or use the arrow keys to move"));
    row->addWidget(reset);
    layout->addLayout(row);
    chart_ = new ReceptionTimeChart(panel);
    chart_->setObjectName(QStringLiteral("Chart"));
    chart_->setAccessibleName(QStringLiteral("Chart of the receptions over time"));
    chart_->setMinimumHeight(170);
    layout->addWidget(chart_, 1);
    connect(reset, &QPushButton::clicked, chart_, &ReceptionTimeChart::reset_zoom);
    return panel;
}

void LogbookWindow::build_actions() {
    QToolBar* bar = addToolBar(QStringLiteral("Logbook"));
    bar->setObjectName(QStringLiteral("LogbookTools"));
    bar->setMovable(false);
    export_action_ = bar->addAction(QStringLiteral("&Export\u2026"));
    export_action_->setObjectName(QStringLiteral("Export"));
    export_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    send_action_ = bar->addAction(QStringLiteral("Send to &main window"));
    send_action_->setObjectName(QStringLiteral("SendToMainWindow"));
    send_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    delete_action_ = bar->addAction(QStringLiteral("&Delete\u2026"));
    delete_action_->setObjectName(QStringLiteral("Delete"));
    delete_action_->setShortcut(QKeySequence::Delete);
    bar->addSeparator();
    share_action_ = bar->addAction(QStringLiteral("S&hare"));
    share_action_->setObjectName(QStringLiteral("Share"));
    share_action_->setCheckable(true);
    bar->addSeparator();
    reload_action_ = bar->addAction(QStringLiteral("Re&fresh"));
    reload_action_->setObjectName(QStringLiteral("Refresh"));
    reload_action_->setShortcut(QKeySequence::Refresh);

    connect(export_action_, &QAction::triggered, this, &LogbookWindow::choose_export);
    connect(send_action_, &QAction::triggered, this, &LogbookWindow::send_selected);
    connect(delete_action_, &QAction::triggered, this, &LogbookWindow::delete_selected);
    connect(share_action_, &QAction::toggled, this, &LogbookWindow::share_toggled);
    connect(reload_action_, &QAction::triggered, this, &LogbookWindow::reload);
    // Without a switch the Share action stays in the bar, disabled by update_share_action. With
    // one, switched keeps the check mark in step with the switch, and round_finished renews the
    // counts in the summary.
    if (share_) {
        connect(share_, &ShareSwitch::switched, this, &LogbookWindow::update_share_action);
        connect(share_, &ShareSwitch::round_finished, this, &LogbookWindow::recount_sharing);
    }
    update_share_action();
}

// Applies defaults first and saved values over them. Where nothing is saved, restoreState gets an
// empty array, returns false and leaves the defaults as they are.
void LogbookWindow::restore_settings() {
    QSettings settings = logbook_window_settings();
    // The samples go by position, so a new or moved column in a model needs its sample at the same
    // place.
    fit_columns(pass_table_, {QStringLiteral("2026-12-22 08:15:03"), QStringLiteral("08:15:03"),
                              QStringLiteral("9999"), QStringLiteral("recording: pass_0000.ogg")});
    fit_columns(reception_table_,
                {QStringLiteral("2026-12-22 08:15:03"), QStringLiteral("T1KCAJXA05 ?"),
                 QStringLiteral("6.95\u00a0V"), QStringLiteral("1350\u00a0mA"),
                 QStringLiteral("Side A-0"), QStringLiteral("-17.5\u00a0\u00b0C"),
                 QStringLiteral("deployment"), QStringLiteral("45\u00a0min"),
                 QStringLiteral("recording: pass_0000.ogg"), QStringLiteral("100\u00a0%"),
                 QStringLiteral("not shared")});
    if (!restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray())) {
        // A first start: most of the screen, never more than it.
        const QRect screen = this->screen()->availableGeometry();
        resize(first_window_size(QSize(1180, 800), screen.size()));
        // At 1180 by 800 pixels this gives 440 and 360 to the tables and the chart, 354 and 826 to
        // passes and receptions. The sizes are worked out from the window's own, so both calls
        // must follow the resize.
        vertical_->setSizes({height() * 11 / 20, height() * 9 / 20});
        horizontal_->setSizes({width() * 3 / 10, width() * 7 / 10});
    }
    vertical_->restoreState(settings.value(QStringLiteral("vertical_splitter")).toByteArray());
    horizontal_->restoreState(settings.value(QStringLiteral("horizontal_splitter")).toByteArray());
    pass_table_->horizontalHeader()->restoreState(
        settings.value(QStringLiteral("pass_columns")).toByteArray());
    reception_table_->horizontalHeader()->restoreState(
        settings.value(QStringLiteral("reception_columns")).toByteArray());
}

// Writes the values restore_settings reads, under the same keys; a key changed on one side only
// loses that part of the user's layout. The time range, the source and the ticked quantities are
// not kept. It runs from closeEvent, so a window deleted without being closed saves nothing.
void LogbookWindow::save_settings() const {
    QSettings settings = logbook_window_settings();
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("vertical_splitter"), vertical_->saveState());
    settings.setValue(QStringLiteral("horizontal_splitter"), horizontal_->saveState());
    settings.setValue(QStringLiteral("pass_columns"), pass_table_->horizontalHeader()->saveState());
    settings.setValue(QStringLiteral("reception_columns"),
                      reception_table_->horizontalHeader()->saveState());
}

void LogbookWindow::closeEvent(QCloseEvent* event) {
    save_settings();
    QMainWindow::closeEvent(event);
}

// `parent` only carries the message box: the window itself gets no parent and lives until it is
// closed. The returned pointer is then dead, so a caller that keeps it needs a QPointer or a
// similar watch. Errors that reload meets are shown by the window itself and still leave it open.
LogbookWindow* open_logbook_window(const output::Settings& settings, ShareSwitch* share,
                                   QWidget* parent) {
    try {
        auto logbook = logbook::Logbook::open(logbook::logbook_path(settings.logbook_path));
        auto* window = new LogbookWindow(std::move(logbook), settings, share);
        window->show();
        return window;
    } catch (const logbook::LogbookError& error) {
        QMessageBox::warning(
            parent, QStringLiteral("Logbook"),
            QStringLiteral("The logbook cannot be shown:\n%1").arg(error.message()));
        return nullptr;
    }
}

} // namespace orvane::ui
