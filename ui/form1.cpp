#include "ui/form1.hpp"

#include "output/csv_writer.hpp"
#include "output/output_paths.hpp"
#include "output/window_capture.hpp"
#include "output/write_result.hpp"
#include "ui/beacon_text_box.hpp"
#include "ui/chart_model.hpp"
#include "ui/form1_layout.hpp"
#include "ui/form2.hpp"
#include "ui/form_fonts.hpp"
#include "ui/frame_browser.hpp"
#include "ui/hearing_controller.hpp"
#include "ui/light_palette.hpp"
#include "ui/line_origin.hpp"
#include "ui/logbook_feed.hpp"
#include "ui/piecewise_insert.hpp"
#include "ui/qt_text.hpp"
#include "ui/resources.hpp"
#include "ui/telemetry_chart.hpp"
#include "ui/window_memory.hpp"

#include <QButtonGroup>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

namespace orvane::ui {

namespace layout = form1_layout;

Form1::Form1(QString program_folder)
    : QMainWindow(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint),
      program_folder_(std::move(program_folder)) {
    init_resources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ORVANE-1 CW SAFE Mode Telemetry Decoder [QZ4KLM]"));
    setWindowIcon(program_icon());
    setFont(sans_serif_font(8.25));
    setAcceptDrops(true);

    memory_ = std::make_unique<WindowMemory>();
    create_controls();
    create_menu();
    set_tab_order();
    use_light_palette(*this, WindowGrey);
    Read_Settings();
    // The window is as large as the menu bar and the designed client area, and no larger.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Show_Frame();
    Text2->setFocus();
}

Form1::~Form1() {
    delete form2_;
    // The workers post to the window; they stop before the controls go.
    hearing_.reset();
}

Form2* Form1::info_window() const {
    return form2_;
}

Quantity Form1::selected_quantity() const {
    return static_cast<Quantity>(Option1->checkedId());
}

void Form1::Text2_Change() {
    const BrowserView view = browse(table_.FrameCount(), HScroll1->value());
    HScroll1->setEnabled(view.enabled);
    // The value follows the new range, and its change shows the frame as usual.
    HScroll1->setRange(view.minimum, view.maximum);
    HScroll1->setPageStep(view.page_step);
    seen_revision_ = Text2->document()->revision();
    // A frame typed or corrected is shown; a paste or a file keeps the frame shown.
    if (is_typing(last_edit_added_)) {
        show_frame_at_text_cursor();
    }
    Show_Frame();
    // A large text is drawn once it is all in: the chart of a million frames takes a while.
    if (!loading()) {
        const FrameChanges changes = decode_.take_frame_changes();
        if (changes.whole) {
            Draw_Chart(selected_quantity());
        } else if (!changes.splices.empty()) {
            // A keystroke reads only the frames it changed, not the million others.
            show_chart_caption(selected_quantity());
            MSChart1->show_splices(table_, changes.splices);
        }
    }
}

void Form1::Text2_Edited(int position, int removed, int added) {
    last_edit_added_ = added;
    QTextDocument& document = *Text2->document();
    if (!loading()) {
        decode_.changed(document, position, removed, added);
        return;
    }
    // A log's lines are marked as it goes in, before they are taken for typed ones.
    if (load_state_.kind == LargeTextKind::Open) {
        mark_log_lines(document, load_state_.path, document.findBlock(position).blockNumber(),
                       document.findBlock(position + added).blockNumber() + 1);
    }
    decode_.changed(document, position, removed, added, load_->piece());
}

void Form1::Text2_CursorMoved() {
    // A move that comes with an edit is left to Text2_Change, which knows what the edit was.
    if (Text2->document()->revision() == seen_revision_) {
        show_frame_at_text_cursor();
    }
}

void Form1::show_frame_at_text_cursor() {
    if (const auto frame =
            frame_on_line(decode_.frame_lines(), Text2->textCursor().blockNumber())) {
        HScroll1->setValue(*frame);
    }
}

void Form1::HScroll1_Change() {
    Show_Frame();
}

void Form1::Option1_Click(int index, bool checked) {
    if (checked) {
        Draw_Chart(static_cast<Quantity>(index));
    }
}

void Form1::Show_Frame() {
    const BrowserView view = browse(table_.FrameCount(), HScroll1->value());
    if (Label2->text() != view.position) {
        Label2->setText(view.position);
        const int width = Label2->fontMetrics().horizontalAdvance(view.position) + 2;
        const QRect position = layout::position_label_rect(width);
        Label2->setGeometry(position);
        place_status_controls();
    }
    QString frame;
    if (view.has_frame) {
        frame = to_qstring(table_.slot(view.value).Text);
        // When it was heard goes on a line of its own, under the frame's own lines.
        const auto line = static_cast<std::size_t>(view.value - 1);
        if (line < decode_.frame_lines().size()) {
            const QTextBlock block =
                Text2->document()->findBlockByNumber(decode_.frame_lines()[line]);
            const LineOrigin* origin = line_origin(block);
            const QString heard = origin != nullptr ? heard_time_line(*origin) : QString();
            if (!heard.isEmpty()) {
                frame += heard + QStringLiteral("\r\n");
            }
        }
    }
    MSChart1->mark_frame(view.has_frame ? view.value : 0);
    // The user may have typed into the decoded frame; it is never read back, only replaced.
    if (frame != shown_frame_ || Text3->document()->isModified()) {
        shown_frame_ = frame;
        Text3->setPlainText(frame);
        Text3->document()->setModified(false);
    }
}

void Form1::Draw_Chart(Quantity quantity) {
    show_chart_caption(quantity);
    // The chart shows every frame now, those changes made so far included.
    decode_.take_frame_changes();
    MSChart1->show_data(chart_data(table_, quantity));
}

void Form1::show_chart_caption(Quantity quantity) {
    // Without frames the frame keeps its caption and the chart shows no bars.
    if (table_.FrameCount() >= 1) {
        Frame8->setTitle(to_qstring(caption_of(quantity)));
    }
}

void Form1::Read_Settings() {
    // "conf.ini" beside the program when there is one (a portable copy), else in the user's
    // configuration folder (an installed program).
    const output::Settings settings = output::read_user_settings(program_folder_);
    ImagePath = settings.image_path;
    logbook_feed_->use(settings.logbook_path, {settings.callsign, settings.locator});
    Command1->setVisible(settings.screenshot_visible);
}

void Form1::Write_CSV() {
    finish_loading();
    const QString path = output::csv_path(output::writable_output_folder(program_folder_));
    const output::WriteResult written = output::Write_CSV(table_, path, QLocale::system());
    set_status(output::csv_status_text(written));
    if (!written.ok) {
        show_error(output::csv_error_text(written));
    }
}

void Form1::Command1_Click() {
    // The client area below the menu bar, in device pixels on a high-dpi screen.
    const QImage client_area = client_->grab().toImage();
    const output::CaptureResult saved =
        output::save_capture(client_area, ImagePath, ScreenshotName, QDate::currentDate());
    set_status(output::capture_status_text(saved));
    if (!saved.ok) {
        show_error(output::capture_error_text(saved));
    }
}

void Form1::append_heard_line(const morse::HeardBeacon& beacon) {
    // A heard line goes after the whole text, not into a paste still going in.
    finish_loading();
    const bool follow = table_.FrameCount() == 0 || HScroll1->value() == HScroll1->maximum();
    hearing_->append_heard_line(beacon);
    // The line's time is known only once it is in the text.
    Show_Frame();
    if (follow && HScroll1->isEnabled()) {
        HScroll1->setValue(HScroll1->maximum());
    }
}

void Form1::place_status_controls() {
    const QRect status = layout::status_label_rect(Label2->geometry());
    Label3->setGeometry(hearing_->place_in_status_line(status));
    show_status();
}

void Form1::MnuExit_Click() {
    close();
}

void Form1::MnuInfo_Click() {
    if (form2_ == nullptr) {
        form2_ = new Form2;
        form2_->setAttribute(Qt::WA_DeleteOnClose);
    }
    form2_->show();
    form2_->raise();
    form2_->activateWindow();
}

void Form1::show_error(const QString& text) {
    QMessageBox::warning(this, output::ErrorTitle, text);
}

void Form1::set_status(const QString& text) {
    status_ = text;
    show_status();
}

void Form1::show_status() {
    // While a large text goes in, how far it is; what else is said shows once it is in.
    const QString& status = loading() ? load_state_.status : status_;
    // A long path is shortened in its middle; a screen reader and the tooltip get it whole.
    const QString shown =
        Label3->fontMetrics().elidedText(status, Qt::ElideMiddle, Label3->width());
    Label3->setText(shown);
    Label3->setToolTip(shown == status ? QString() : status);
    Label3->setAccessibleName(status);
}

} // namespace orvane::ui
