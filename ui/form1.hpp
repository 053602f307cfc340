#pragma once

#include "decoding/frame_table.hpp"
#include "decoding/quantity.hpp"
#include "morse/heard_beacon.hpp"
#include "ui/uncertain_marks.hpp"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QAudioDevice;
class QActionGroup;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTimer;

namespace orvane::listening {
class LiveInput;
class RecordingReader;
struct RecordingOutcome;
} // namespace orvane::listening

namespace orvane::ui {

class Form2;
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

    /// Replaces the input text with the text of `path`, decoded like a paste; on failure the
    /// user is told why and the input keeps what it held. True when the file was loaded.
    bool load_file(const QString& path);

    /// Starts decoding the recording at `path` on a worker thread; its beacon lines are added
    /// to the input as they are heard. False when a recording is already being read.
    bool open_recording(const QString& path);

    /// True while a recording is read.
    bool reading_recording() const;

    /// True while the sound input is listened to.
    bool listening() const;

    /// Adds a heard beacon line to the input on a line of its own, decoded like a paste, and
    /// marks the characters the decoder was unsure of.
    void Append_Beacon(const morse::HeardBeacon& beacon);

    /// The characters of the input the decoder was unsure of.
    const UncertainMarks& uncertain_marks() const { return marks_; }

    /// The Info window while it is open.
    Form2* info_window() const;

    /// The folder captures go to, from the settings.
    const QString& image_path() const { return ImagePath; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void create_controls();
    void create_menu();
    void set_tab_order();

    void Text2_Change();
    void HScroll1_Change();
    void Option1_Click(int index, bool checked);
    void Show_Frame();
    void Draw_Chart(Quantity quantity);
    void Read_Settings();
    void Write_CSV();
    void Command1_Click();
    void MnuOpen_Click();
    void MnuExit_Click();
    void MnuInfo_Click();
    void MnuOpenRecording_Click();
    void MnuListen_Click(bool checked);
    void MnuInputDevice_Show();
    void fill_input_devices(const QList<QAudioDevice>& devices);
    void Command2_Click();

    void Recording_Progress(int permille);
    void Recording_Finished(const listening::RecordingOutcome& outcome);
    void Listening_Lost(const QString& reason);
    void Listening_Status();
    void stop_listening();
    void show_marks();
    bool show_mark_tooltip(const QPoint& at, const QPoint& global_at);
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
    QPointer<Form2> form2_;
    UncertainMarks marks_;
    listening::RecordingReader* reader_ = nullptr;
    listening::LiveInput* live_ = nullptr;
    QTimer* listen_timer_ = nullptr;
    QByteArray input_device_id_; ///< empty for the system's default input
    QString recording_path_;
    int recording_beacons_ = 0;

    QWidget* client_ = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QButtonGroup* Option1 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QGroupBox* Frame8 = nullptr;
    TelemetryChart* MSChart1 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Command2 = nullptr;
    QAction* MnuOpen = nullptr;
    QAction* MnuOpenRecording = nullptr;
    QAction* MnuListen = nullptr;
    QMenu* MnuInputDevice = nullptr;
    QActionGroup* InputDevices = nullptr;
    QAction* MnuExit = nullptr;
    QAction* WriteCSVFile = nullptr;
    QAction* MnuInfo = nullptr;
};

} // namespace orvane::ui
