#pragma once

#include "decoding/frame_table.hpp"
#include "decoding/quantity.hpp"
#include "morse/heard_beacon.hpp"
#include "ui/incremental_decode.hpp"
#include "ui/large_text.hpp"
#include "ui/line_origin.hpp"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace orvane::ui {

class BeaconTextBox;
class Form2;
class HearingController;
class LogbookFeed;
class PiecewiseInsert;
class WindowMemory;
enum class DialogKind;
class TelemetryChart;

/// The main window: beacon input, frame browser, quantity selector, chart and status line.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    /// `program_folder` holds the settings and the CSV file; the executable's folder by default.
    explicit Form1(QString program_folder = QCoreApplication::applicationDirPath());
    ~Form1() override;

    /// The decoded frames.
    const TLM_Table& table() const { return table_; }

    /// The program folder this window works in.
    const QString& program_folder() const { return program_folder_; }

    /// Replaces the input text with the text of `path`, decoded like a paste, which becomes
    /// the log that Save writes; on failure the user is told why and the input keeps what it
    /// held. True when the file was loaded; a large one goes on going in (`loading`).
    bool load_file(const QString& path);

    /// Replaces the input text with `text`, decoded like a paste, at its first frame; Undo
    /// brings back the old text. Line i keeps `origins[i]`, where given, in place of "typed now".
    void replace_beacon_text(const QString& text, const std::vector<LineOrigin>& origins = {});

    /// Opens `path` as the user does (menu, drop, Open Recent, command line): a recording is
    /// read (`HearingController::open_recording`), any other file loaded as a beacon log. Text
    /// not saved is asked about first. True when it was opened.
    bool open_file(const QString& path);

    /// Writes the beacon text to `path` as a log (UTF-8, LF), replacing an earlier file only
    /// once the new one is whole; it is then the log that Save writes. The user is told of a
    /// failure. True when written.
    bool save_log(const QString& path);

    /// The log the beacon text was loaded from or saved to last; empty for none.
    const QString& log_path() const { return log_path_; }

    /// Reading recordings and listening, with their menu items and status line pieces.
    HearingController& hearing() const { return *hearing_; }

    /// Adds a heard beacon line to the input (`HearingController::append_heard_line`) and keeps
    /// the frame browser on the newest frame when it was there.
    void append_heard_line(const morse::HeardBeacon& beacon);

    /// Where heard beacons and, on command, typed frames are logged.
    LogbookFeed& logbook_feed() const { return *logbook_feed_; }

    /// The Info window while it is open.
    Form2* info_window() const;

    /// The folder captures go to, from the settings.
    const QString& image_path() const { return ImagePath; }

    /// True while a large text (a paste or a log opened) goes into the input a piece at a
    /// time; the input takes no typing meanwhile.
    bool loading() const { return load_ != nullptr; }

signals:
    /// The user asked for the logbook window.
    void logbook_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void create_controls();
    void set_up_text_box(QPlainTextEdit& box, const QString& name, const QRect& place,
                         const QFont& font, const QString& accessible_name);
    void create_menu();
    void set_tab_order();

    void Text2_Change();
    void Text2_Edited(int position, int removed, int added);
    void Text2_CursorMoved();
    void show_frame_at_text_cursor();
    void HScroll1_Change();
    void Option1_Click(int index, bool checked);
    void Show_Frame();
    void Draw_Chart(Quantity quantity);
    void show_chart_caption(Quantity quantity);
    void Read_Settings();
    void Write_CSV();
    void Command1_Click();
    /// `chosen_in` is the file dialog `path` came from, whose folder is remembered once the
    /// file is known to be readable: a refused file's folder is no place to start next time.
    bool open_file(const QString& path, bool ask_recording_start,
                   std::optional<DialogKind> chosen_in = std::nullopt);
    std::optional<QString> read_log(const QString& path);
    void show_log(const QString& path, const QString& text);
    void log_shown(const QString& path, const QString& text);
    void start_large_text(LargeTextKind kind, const QString& text, const QString& path = {});
    void large_text_progressed(int percent);
    void large_text_done();
    void end_loading();
    void finish_loading();
    void stop_loading();
    QString dialog_folder(DialogKind kind) const;
    void choose_text_file();
    void choose_recording();
    bool save();
    bool save_as();
    bool may_drop_text();
    void fill_recent_menu();
    void open_recent_file(const QString& path);
    void Text2_ModifiedChanged(bool modified);
    void MnuExit_Click();
    void MnuInfo_Click();
    void place_status_controls();

    Quantity selected_quantity() const;
    void show_error(const QString& text);
    void set_status(const QString& text);
    void show_status();

    QString program_folder_;
    TLM_Table table_;
    QString ImagePath;
    QString ScreenshotName;
    QString status_;
    QString shown_frame_;
    IncrementalDecode decode_{table_}; ///< keeps `table_` the decode of the input
    int last_edit_added_ = 0;          ///< characters the last edit of the input inserted
    int seen_revision_ = 0;            ///< the input's revision the browser last followed
    QPointer<Form2> form2_;
    std::unique_ptr<HearingController> hearing_;
    LogbookFeed* logbook_feed_ = nullptr;
    std::unique_ptr<WindowMemory> memory_;
    QString log_path_;
    QString saved_text_; ///< the beacon text as last loaded or saved

    /// A large text going in a piece at a time (until its chart is drawn): what brings it, the
    /// log's path and the status line meanwhile.
    struct Load {
        LargeTextKind kind = LargeTextKind::Paste;
        QString path;
        QString status;
    };
    std::unique_ptr<PiecewiseInsert> load_;
    Load load_state_;

    QWidget* client_ = nullptr;
    BeaconTextBox* Text2 = nullptr;
    QButtonGroup* Option1 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QGroupBox* Frame8 = nullptr;
    TelemetryChart* MSChart1 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QAction* open_action_ = nullptr;
    QMenu* recent_menu_ = nullptr;
    QAction* save_action_ = nullptr;
    QAction* save_as_action_ = nullptr;
    QAction* MnuExit = nullptr;
    QAction* WriteCSVFile = nullptr;
    QAction* MnuInfo = nullptr;
};

} // namespace orvane::ui
