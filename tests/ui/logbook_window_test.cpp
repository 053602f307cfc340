// The logbook window on a small logbook: its table, filter, chart, selection across both,
// deleting, sending, exporting, sharing switch and what it remembers.
#include "bench/support/logbook_filler.hpp"
#include "logbook/reception_browsing.hpp"
#include "ui/form1.hpp"
#include "ui/logbook_window.hpp"
#include "ui/pass_list_model.hpp"
#include "ui/reception_table_model.hpp"
#include "ui/reception_time_chart.hpp"
#include "ui/resources.hpp"
#include "ui/share_switch.hpp"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QValueAxis>

using namespace orvane;
using namespace orvane::ui;
using logbook::SourceKind;

namespace {

// Runs the logbook window on six known receptions in three passes and checks what it shows and
// does. Before each test the logbook file is filled and closed again; open then builds a window on
// that file, and the test works through the window's models, chart, actions and hooks. Expected
// values follow from the receptions stored by fill, so a change there moves row numbers, counts
// and texts in many tests. The pass list runs from the newest down while the reception table
// starts with the oldest, which matters wherever a row is picked by number.
const qint64 Start =
    QDateTime::fromString(QStringLiteral("2026-12-22T08:15:03Z"), Qt::ISODate).toMSecsSinceEpoch();
constexpr qint64 Minute = 60 * 1000;

// A reception with only the line, time and source set; everything else stays at its default, so it
// has no confidences unless the caller adds them. Receptions that share the default source are
// told apart as passes by their times.
logbook::Reception heard(const char* line, qint64 utc_ms, SourceKind kind = SourceKind::Recording,
                         const char* source = "pass.ogg") {
    logbook::Reception r;
    r.line = QString::fromLatin1(line);
    r.heard_utc_ms = utc_ms;
    r.source_kind = kind;
    r.source_name = QString::fromLatin1(source);
    return r;
}

} // namespace

class LogbookWindowTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the run. It is declared before the window, so it outlives it.
    QTemporaryDir folder_;
    QString path_;
    std::unique_ptr<LogbookWindow> window_;

    /// A recording's pass of three (the third with an unknown current, the second unsure),
    /// a live pass half an hour later and a second pass of the recording an hour after.
    void fill(logbook::Logbook& book) {
        book.add(heard("T1KCAJXA05", Start));
        logbook::Reception unsure = heard("T1ACAJXA06", Start + Minute);
        // One value for each character of the line. A single 0.5 among ten is what makes the whole
        // line count as unsure.
        unsure.confidences = {1, 1, 0.5, 1, 1, 1, 1, 1, 1, 1};
        book.add(unsure);
        // The fourth character is the code of the system current. V is not a known code there,
        // while the rest of the line can still be read.
        book.add(heard("T1KVAJXA07", Start + 2 * Minute));
        book.add(heard("T1BCAJXA08", Start + 30 * Minute, SourceKind::Live, "hw:0"));
        book.add(heard("T1CCAJXA09", Start + 60 * Minute));
        book.add(heard("T1CCAJXA10", Start + 61 * Minute));
        // The range takes in its last moment, so all six come back, oldest first: rows[0] is the
        // line at Start and rows[1] the unsure one.
        const auto rows = book.receptions({Start, Start + 61 * Minute});
        // One is shared and one rejected, which leaves four not shared, the numbers the summary is
        // checked for.
        book.mark_shared(rows[0].id, Start + 70 * Minute, 201);
        book.mark_rejected(rows[1].id, 400, QStringLiteral("frame not recognised"));
    }

    // Opens a new window on the current test's logbook. Any earlier window is destroyed first, so
    // a reference returned before is no longer valid after this call. Without a share switch the
    // window gets a null pointer.
    LogbookWindow& open(ShareSwitch* share = nullptr) {
        window_.reset();
        auto book = logbook::Logbook::open(path_);
        window_ = std::make_unique<LogbookWindow>(std::move(book), output::Settings{}, share);
        // The unique_ptr owns the window. If closing it deleted it as well, the pointer would be
        // left dangling and the next reset would delete it again.
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        // The C locale makes the cell texts the same on every machine; the reload brings the rows
        // in again under it.
        window_->receptions().set_locale(QLocale::c());
        window_->reload();
        window_->show();
        return *window_;
    }

    // Row numbers are those of the present sort order, and the row must already have been fetched.
    static QString cell(const LogbookWindow& w, int row, int column, int role = Qt::DisplayRole) {
        return w.receptions().index(row, column).data(role).toString();
    }

    // Replaces the selection. The numbers are rows in the present sort order, so the same number
    // means another reception after sorting. Whole rows are selected, as a click in the table
    // would do.
    static void select_rows(LogbookWindow& w, std::initializer_list<int> rows) {
        QItemSelectionModel* selection = w.reception_table()->selectionModel();
        selection->clearSelection();
        for (const int row : rows) {
            selection->select(w.receptions().index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Selecting passes also narrows the reception table to them. Row 0 is the newest pass.
    static void select_passes(LogbookWindow& w, std::initializer_list<int> rows) {
        QItemSelectionModel* selection = w.pass_table()->selectionModel();
        selection->clearSelection();
        for (const int row : rows) {
            selection->select(w.passes().index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        // The window's remembered sizes go to a folder of the test's own.
        qputenv("XDG_CONFIG_HOME", folder_.filePath(QStringLiteral("config")).toUtf8());
    }

    // The file is named after the test function. This also runs before each data row, and the rows
    // of exportBytesInTwoLocales share one name and so one file, which is filled again each time.
    // The row numbers in that test hold only because a reception already stored is not stored
    // twice.
    void init() {
        path_ =
            folder_.filePath(QStringLiteral("logbook-%1.sqlite").arg(QTest::currentTestFunction()));
        auto book = logbook::Logbook::open(path_);
        fill(*book);
    }

    void cleanup() { window_.reset(); }

    void tableRowsAndColumns() {
        LogbookWindow& w = open();
        QCOMPARE(w.passes().rowCount(), 3);
        // The newest pass first.
        QCOMPARE(w.passes().index(0, PassListModel::CountColumn).data().toInt(), 2);
        QCOMPARE(w.receptions().rowCount(), 6);
        QCOMPARE(w.receptions().columnCount(), int(ReceptionTableModel::ColumnCount));
        QCOMPARE(cell(w, 0, ReceptionTableModel::TimeColumn),
                 QStringLiteral("2026-12-22 08:15:03"));
        QCOMPARE(cell(w, 0, ReceptionTableModel::LineColumn), QStringLiteral("T1KCAJXA05"));
        // A no-break space stands between number and unit, so an expected text with a plain space
        // would not match.
        QCOMPARE(cell(w, 0, ReceptionTableModel::BatteryVoltageColumn),
                 QStringLiteral("6.95\u00a0V"));
        QCOMPARE(cell(w, 0, ReceptionTableModel::SystemCurrentColumn),
                 QStringLiteral("250\u00a0mA"));
        QCOMPARE(cell(w, 0, ReceptionTableModel::BatteryTemperatureColumn),
                 QStringLiteral("22.5\u00a0\u00b0C"));
        QCOMPARE(cell(w, 0, ReceptionTableModel::UptimeColumn), QStringLiteral("5\u00a0min"));
        QCOMPARE(cell(w, 0, ReceptionTableModel::AntennaDeploymentColumn),
                 QStringLiteral("Side A-0"));
        QCOMPARE(cell(w, 0, ReceptionTableModel::SafeModeTriggerColumn), QStringLiteral("none"));
        QCOMPARE(cell(w, 0, ReceptionTableModel::SourceColumn),
                 QStringLiteral("recording: pass.ogg"));
        QCOMPARE(cell(w, 0, ReceptionTableModel::ShareColumn), QStringLiteral("shared"));
        // Row 2 is the line with the code V: it gets a word, not a zero or an empty cell.
        QCOMPARE(cell(w, 2, ReceptionTableModel::SystemCurrentColumn), QStringLiteral("unknown"));
        QCOMPARE(cell(w, 3, ReceptionTableModel::SourceColumn), QStringLiteral("live: hw:0"));
        QCOMPARE(cell(w, 3, ReceptionTableModel::ShareColumn), QStringLiteral("not shared"));

        // The unsure line is marked, with its confidence.
        QCOMPARE(cell(w, 1, ReceptionTableModel::LineColumn), QStringLiteral("T1ACAJXA06 ?"));
        QVERIFY(w.receptions()
                    .index(1, ReceptionTableModel::LineColumn)
                    .data(Qt::BackgroundRole)
                    .isValid());
        QVERIFY(!w.receptions()
                     .index(0, ReceptionTableModel::LineColumn)
                     .data(Qt::BackgroundRole)
                     .isValid());
        // The lowest confidence of the line is shown, not the mean, which would be 95 %.
        QCOMPARE(cell(w, 1, ReceptionTableModel::ConfidenceColumn), QStringLiteral("50\u00a0%"));
        // The server's answer to a rejection.
        QCOMPARE(cell(w, 1, ReceptionTableModel::ShareColumn), QStringLiteral("rejected"));
        QCOMPARE(cell(w, 1, ReceptionTableModel::ShareColumn, Qt::ToolTipRole),
                 QStringLiteral("HTTP 400: frame not recognised"));

        QVERIFY(w.summary().contains(QStringLiteral("6 receptions in 3 passes")));
        // The four counts add up to the six receptions.
        QVERIFY(
            w.summary().contains(QStringLiteral("shared 1, queued 0, rejected 1, not shared 4")));
    }

    void showsTheProgramIcon() {
        const QIcon icon = open().windowIcon();
        QVERIFY(!icon.isNull());
        // QIcon has no comparison of its own, so both are drawn at the same size and the pictures
        // compared.
        QCOMPARE(icon.pixmap(32).toImage(), orvane::ui::program_icon().pixmap(32).toImage());
    }

    void sortingKeepsFetchingInOrder() {
        LogbookWindow& w = open();
        // From the highest down: the two lines with K at 6.95 V, the two with C at 6.15 V, the one
        // with B at 6.05 V in row 4, and the one with A last.
        w.receptions().sort(ReceptionTableModel::BatteryVoltageColumn, Qt::DescendingOrder);
        QCOMPARE(cell(w, 0, ReceptionTableModel::BatteryVoltageColumn),
                 QStringLiteral("6.95\u00a0V"));
        QCOMPARE(cell(w, 4, ReceptionTableModel::BatteryVoltageColumn),
                 QStringLiteral("6.05\u00a0V"));
        QCOMPARE(cell(w, 5, ReceptionTableModel::LineColumn), QStringLiteral("T1ACAJXA06 ?"));
    }

    // The filler's logbook is closed at the end of the inner block, before the window opens the
    // same file.
    void fetchesLazily() {
        {
            auto book = logbook::Logbook::open(path_);
            bench::FillPlan plan;
            // Two days after Start, well clear of the six receptions already stored.
            plan.first_pass_utc_ms = Start + 2 * 24 * 3600 * 1000LL;
            plan.passes = 50;
            bench::fill_logbook(*book, plan);
        }
        LogbookWindow& w = open();
        // Wide enough for all the filler's passes. The LL matters: 60 days are 5,184,000,000 ms,
        // more than a 32-bit int can hold.
        w.set_time_range({Start, Start + 60LL * 24 * 3600 * 1000});
        ReceptionTableModel& model = w.receptions();
        // The 50 added passes bring 1000 receptions, and the six from fill make 1006. The total is
        // known from the start, although only one page of rows has been fetched.
        QCOMPARE(model.total(), 1006);
        QCOMPARE(model.rowCount(), ReceptionTableModel::PageSize);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 2 * ReceptionTableModel::PageSize);
        // Each row once, in time order, to the end.
        while (model.canFetchMore({})) {
            model.fetchMore({});
        }
        QCOMPARE(model.rowCount(), 1006);
        for (int row = 1; row < model.rowCount(); ++row) {
            // Equal times are allowed, so this checks the order alone; the row count above shows
            // that none was left out or fetched twice.
            QVERIFY(model.reception_at(row - 1).heard_utc_ms <=
                    model.reception_at(row).heard_utc_ms);
        }
    }

    void filtersByTimeRangeSourceAndPass() {
        LogbookWindow& w = open();
        // Forty minutes take in the pass of three and the live pass at 30 minutes, which makes
        // four receptions.
        w.set_time_range({Start, Start + 40 * Minute});
        QCOMPARE(w.passes().rowCount(), 2);
        QCOMPARE(w.receptions().rowCount(), 4);

        auto* source = w.findChild<QComboBox*>(QStringLiteral("Source"));
        const int live = source->findText(QStringLiteral("live: hw:0"));
        // Entry 0 stands for no source filter and findText gives -1 when nothing matches, so a
        // real source has to be above 0.
        QVERIFY(live > 0);
        source->setCurrentIndex(live);
        // Qt sends activated only when the user picks an entry, not when the index is set from
        // code, so the test sends it itself.
        emit source->activated(live);
        QCOMPARE(w.passes().rowCount(), 1);
        QCOMPARE(w.receptions().rowCount(), 1);
        QCOMPARE(cell(w, 0, ReceptionTableModel::LineColumn), QStringLiteral("T1BCAJXA08"));

        source->setCurrentIndex(0);
        emit source->activated(0);
        // Two hours cover all three passes again, so the count "1 of 3" below comes from the
        // selection alone.
        w.set_time_range({Start, Start + 2 * 3600 * 1000});
        select_passes(w, {0}); // the newest: the recording's second pass
        QCOMPARE(w.receptions().rowCount(), 2);
        QCOMPARE(cell(w, 0, ReceptionTableModel::LineColumn), QStringLiteral("T1CCAJXA09"));
        QVERIFY(w.summary().contains(QStringLiteral("2 receptions in 1 of 3 passes")));
    }

    void rangeEditsApplyOnceTheyRest() {
        LogbookWindow& w = open();
        QCOMPARE(w.passes().rowCount(), 3);
        // As a date picked from the calendar: no edit is finished.
        auto* to = w.findChild<QDateTimeEdit*>(QStringLiteral("To"));
        // Ten minutes after Start leave only the first pass, with its three receptions.
        to->setDateTime(QDateTime::fromMSecsSinceEpoch(Start + 10 * Minute, Qt::UTC));
        // No event has been handled since the change, so the delayed filter cannot have run yet.
        // The next line lets the event loop turn until it has.
        QCOMPARE(w.passes().rowCount(), 3);
        QTRY_COMPARE(w.passes().rowCount(), 1);
        QCOMPARE(w.receptions().rowCount(), 3);
    }

    void chartSeriesWithGaps() {
        LogbookWindow& w = open();
        ReceptionTimeChart& chart = *w.chart();
        // Within a pass the points are joined; each pass stands apart.
        const std::vector<TimeSegment>& voltage = chart.segments(Quantity::BatteryVoltage);
        // One segment for each pass, oldest first, with 3, 1 and 2 points. The chart draws no line
        // between two segments.
        QCOMPARE(voltage.size(), std::size_t{3});
        QCOMPARE(voltage[0].size(), std::size_t{3});
        QCOMPARE(voltage[0][0].value, 6.95);
        QCOMPARE(voltage[1].size(), std::size_t{1});
        QCOMPARE(voltage[2].size(), std::size_t{2});
        QVERIFY(chart.value_axis(Quantity::BatteryVoltage)
                    ->titleText()
                    .contains(QStringLiteral("(V)")));

        // The unknown current is a gap, not a zero.
        chart.set_quantities({Quantity::BatteryVoltage, Quantity::SystemCurrent});
        const std::vector<TimeSegment>& current = chart.segments(Quantity::SystemCurrent);
        QCOMPARE(current.size(), std::size_t{3});
        // Two points where the voltage has three: the reception with the unknown current is left
        // out, while the pass keeps its segment.
        QCOMPARE(current[0].size(), std::size_t{2});
        for (const TimeSegment& segment : current) {
            for (const TimePoint& p : segment) {
                QVERIFY(p.value > 0);
            }
        }
        QVERIFY(chart.value_axis(Quantity::SystemCurrent)
                    ->titleText()
                    .contains(QStringLiteral("(mA)")));
    }

    void clickSelectsRowAndSelectionHighlightsPoints() {
        LogbookWindow& w = open();
        // Points have a place in pixels only once the chart is laid out, so the window gets a
        // fixed size and must be on screen before positions are asked for.
        w.resize(1000, 700);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ReceptionTimeChart& chart = *w.chart();
        // Row 4 is T1CCAJXA09, heard 60 minutes after Start, hence 09:15:03 and 6.15 V in the
        // hover text.
        const qint64 id = w.receptions().reception_at(4).id;
        const std::optional<QPointF> at = chart.position_of(id, Quantity::BatteryVoltage);
        QVERIFY(at);
        QTest::mouseMove(chart.viewport(), at->toPoint());
        QVERIFY(chart.hover_text().contains(QStringLiteral("2026-12-22 09:15:03 UTC")));
        QVERIFY(chart.hover_text().contains(QStringLiteral("6.15")));
        QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, at->toPoint());
        // The click on the point reaches the table's selection, and from there the highlight in
        // the chart.
        QCOMPARE(w.selected_ids(), std::vector<qint64>{id});
        QCOMPARE(chart.highlighted(), std::set<qint64>{id});

        // The other way round: rows selected in the table are highlighted in the chart, and the
        // point clicked before no longer is.
        select_rows(w, {0, 2});
        QCOMPARE(chart.highlighted(), (std::set<qint64>{w.receptions().reception_at(0).id,
                                                        w.receptions().reception_at(2).id}));
    }

    void zoomAndReset() {
        LogbookWindow& w = open();
        w.resize(1000, 700);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ReceptionTimeChart& chart = *w.chart();
        const qint64 before = chart.time_axis()->min().msecsTo(chart.time_axis()->max());
        chart.zoom_around(2.0, chart.viewport()->rect().center());
        const qint64 zoomed = chart.time_axis()->min().msecsTo(chart.time_axis()->max());
        // A factor of 2 should halve the time shown; the limit of 0.6 leaves room for rounding.
        QVERIFY(zoomed < before * 0.6);
        chart.reset_zoom();
        // The reset has to bring back the exact span, not one worked out by zooming back.
        QCOMPARE(chart.time_axis()->min().msecsTo(chart.time_axis()->max()), before);
    }

    void deleteAsksFirst() {
        LogbookWindow& w = open();
        select_rows(w, {1, 3});
        QString asked;
        // The hook stands in for the question to the user, so no modal box holds up the test. It
        // keeps a reference to a local variable, and the second set_confirm below replaces it
        // before that variable is gone.
        w.set_confirm([&](const QString& question) {
            asked = question;
            return false;
        });
        // A refusal deletes nothing and keeps the selection, so the second call works on the same
        // two receptions.
        QCOMPARE(w.delete_selected(), 0);
        QVERIFY(asked.contains(QStringLiteral("2 selected receptions")));
        QCOMPARE(w.logbook().count(), 6);

        w.set_confirm([](const QString&) { return true; });
        QCOMPARE(w.delete_selected(), 2);
        QCOMPARE(w.logbook().count(), 4);
        QCOMPARE(w.receptions().rowCount(), 4);
        // The live pass had only the deleted reception.
        QCOMPARE(w.passes().rowCount(), 2);
    }

    void sendsSelectedLinesOldestFirst() {
        LogbookWindow& w = open();
        QSignalSpy sent(&w, &LogbookWindow::lines_sent);
        // Newest first, so row 0 is T1CCAJXA10 and row 5 is T1KCAJXA05. The lines must still go
        // out oldest first, whatever the table's order, and in a single signal.
        w.receptions().sort(ReceptionTableModel::TimeColumn, Qt::DescendingOrder);
        select_rows(w, {0, 5});
        w.findChild<QAction*>(QStringLiteral("SendToMainWindow"))->trigger();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent[0][0].toStringList(),
                 QStringList({QStringLiteral("T1KCAJXA05"), QStringLiteral("T1CCAJXA10")}));
    }

    // The comma style ignores the locale and writes 6.95 even for de_DE. The semicolon style
    // follows the locale, so de_DE gives 6,95, and the semicolon keeps that decimal comma from
    // splitting the field.
    void exportBytesInTwoLocales_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("style");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("numbers");
        QTest::newRow("en_US comma")
            << "en_US" << int(CsvStyle::CommaPoint)
            << QByteArray("time_utc,line,battery_voltage_V,") << QByteArray(",T1KCAJXA05,6.95,");
        QTest::newRow("de_DE comma")
            << "de_DE" << int(CsvStyle::CommaPoint)
            << QByteArray("time_utc,line,battery_voltage_V,") << QByteArray(",T1KCAJXA05,6.95,");
        QTest::newRow("en_US semicolon")
            << "en_US" << int(CsvStyle::SemicolonLocale)
            << QByteArray("time_utc;line;battery_voltage_V;") << QByteArray(";T1KCAJXA05;6.95;");
        QTest::newRow("de_DE semicolon")
            << "de_DE" << int(CsvStyle::SemicolonLocale)
            << QByteArray("time_utc;line;battery_voltage_V;") << QByteArray(";T1KCAJXA05;6,95;");
    }

    void exportBytesInTwoLocales() {
        QFETCH(QString, locale);
        QFETCH(int, style);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, numbers);
        LogbookWindow& w = open();
        ExportSettings settings;
        settings.locale = QLocale(locale);
        settings.csv_style = static_cast<CsvStyle>(style);
        const QString path = folder_.filePath(QStringLiteral("export.csv"));
        // Row 0 is a plain line and row 2 the one with the unknown current, which is checked at
        // the end.
        select_rows(w, {0, 2});
        QVERIFY(w.export_to(w.selected_ids(), settings, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 4); // header, two rows, the end of the last line
        QVERIFY(lines[0].startsWith(header));
        QVERIFY2(lines[1].contains(numbers), lines[1].constData());
        QVERIFY(lines[1].startsWith("2026-12-22T08:15:03.000Z"));
        // "time_utc" has eight characters, so the one at index 8 is the separator of the style
        // under test.
        const QByteArray separator = header.mid(8, 1);
        QVERIFY2(lines[2].contains(separator + "T1KVAJXA07" + separator), lines[2].constData());
        // The unknown code is spelled out in the exported row as well, so a missing value is
        // explained there.
        QVERIFY2(lines[2].contains("System Current: unknown code V"), lines[2].constData());
    }

    void exportsPassAsJson() {
        LogbookWindow& w = open();
        ExportSettings settings;
        settings.format = ExportFormat::Json;
        const QString path = folder_.filePath(QStringLiteral("pass.json"));
        // Passes are listed newest first, so index 2 is the oldest one, with three receptions.
        QVERIFY(w.export_to(std::vector<logbook::Pass>{w.passes().pass_at(2)}, settings, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(root[QStringLiteral("receptions")].toArray().size(), 3);
        QCOMPARE(root[QStringLiteral("satellite")][QStringLiteral("name")].toString(),
                 QStringLiteral("ORVANE-1"));
    }

    // With empty settings sharing cannot be turned on. The action stays disabled, and its tool tip
    // names a setting that is missing.
    void shareSwitchOffWithReasonWithoutSettings() {
        ShareSwitch share(output::Settings{}, QStringLiteral("test"));
        LogbookWindow& w = open(&share);
        QVERIFY(!w.share_action()->isEnabled());
        QVERIFY(!w.share_action()->isChecked());
        QVERIFY2(w.share_action()->toolTip().contains(QStringLiteral("NORAD_ID")),
                 qPrintable(w.share_action()->toolTip()));
    }

    void shareSwitchStartsAndStopsSharing() {
        output::Settings settings;
        settings.norad_id = QStringLiteral("99999");
        settings.callsign = QStringLiteral("DL1ABC");
        settings.locator = QStringLiteral("JN58td");
        // Nothing listens on the discard port: requests fail and stay queued.
        settings.share_url = QStringLiteral("http://127.0.0.1:9/api/telemetry/");
        // The switch is given the same logbook file that the window has open.
        settings.logbook_path = path_;
        ShareSwitch share(settings, QStringLiteral("test"));
        LogbookWindow& w = open(&share);
        QVERIFY(w.share_action()->isEnabled());
        QVERIFY(!w.share_action()->isChecked());
        // Triggering the action has to change the switch and its check mark together, in both
        // directions. Whether anything is sent is not checked here.
        w.share_action()->trigger();
        QVERIFY(share.is_on());
        QVERIFY(w.share_action()->isChecked());
        w.share_action()->trigger();
        QVERIFY(!share.is_on());
        QVERIFY(!w.share_action()->isChecked());
    }

    void mainWindowOpensItAndTakesTheLines() {
        Form1 form(folder_.path());
        QAction* item = form.findChild<QAction*>(QStringLiteral("Logbook"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("&Logbook\u2026"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
        // The menu item only emits a signal; the form opens no logbook window itself, so the test
        // opens its own below.
        QSignalSpy asked(&form, &Form1::logbook_requested);
        item->trigger();
        QCOMPARE(asked.count(), 1);

        // The lines keep where and when they were heard.
        LogbookWindow& w = open();
        // One reception from the recording and the live one, so that the two origins differ.
        select_rows(w, {0, 3});
        const std::vector<LineOrigin> origins = w.selected_origins();
        QCOMPARE(origins.size(), std::size_t{2});
        // Lines and origins are two lists in the same order, one origin for each line; the form
        // ties them together by position.
        form.replace_beacon_text(w.selected_lines().join(QLatin1Char('\n')), origins);
        QCOMPARE(form.table().FrameCount(), 2);
        const QTextDocument* text =
            form.findChild<QPlainTextEdit*>(QStringLiteral("Text2"))->document();
        // Each line is a text block of its own, so the block after the first holds the second line
        // and its origin.
        const LineOrigin* second = line_origin(text->begin().next());
        QVERIFY(second);
        QCOMPARE(second->kind, SourceKind::Live);
        QCOMPARE(second->source_name, QStringLiteral("hw:0"));
        QCOMPARE(second->utc_ms, std::optional<qint64>(Start + 30 * Minute));
    }

    // The inner block ends the life of the first reference, because the second open destroys that
    // window.
    void remembersSizeSplittersAndColumns() {
        {
            LogbookWindow& w = open();
            w.resize(900, 640);
            // Only the first pane's width is checked later, since the splitter shares out the
            // width it really has and the second pane need not get exactly 600.
            w.findChild<QSplitter*>(QStringLiteral("HorizontalSplitter"))->setSizes({200, 600});
            w.reception_table()->setColumnWidth(ReceptionTableModel::LineColumn, 222);
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Closing is the step after which the sizes must be kept. The window object itself
            // stays until the next open resets it.
            w.close();
        }
        LogbookWindow& again = open();
        // The size is read only once the new window is on screen, when its layout has settled.
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.size(), QSize(900, 640));
        QCOMPARE(again.reception_table()->columnWidth(ReceptionTableModel::LineColumn), 222);
        QCOMPARE(again.findChild<QSplitter*>(QStringLiteral("HorizontalSplitter"))->sizes().front(),
                 200);
    }
};

QTEST_MAIN(LogbookWindowTest)
#include "logbook_window_test.moc"
