#include "output/output_paths.hpp"
#include "output/settings_reader.hpp"
#include "sharing/background_sharing.hpp"
#include "ui/display_check.hpp"
#include "ui/form1.hpp"
#include "ui/light_palette.hpp"
#include "ui/logbook_window.hpp"
#include "ui/share_switch.hpp"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace {

void describe_program(QCommandLineParser& parser) {
    QCoreApplication::setApplicationName(QStringLiteral("orvane-decoder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION_TEXT));
    parser.setApplicationDescription(
        QStringLiteral("Decodes the CW SAFE mode beacon of ORVANE-1 typed, pasted or loaded."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(
        QCommandLineOption(QStringLiteral("logbook"),
                           QStringLiteral("Opens the logbook window instead of the main window.")));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A beacon log, or a recording (WAV, FLAC, OGG, "
                                                "MP3) to decode, at start (optional)."),
                                 QStringLiteral("[FILE]"));
}

/// True when the command line only asks for the help or the version, which need no window.
bool asks_for_text_only(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all" ||
            arg == "--version" || arg == "-v") {
            return true;
        }
    }
    return false;
}

/// Starts sharing the logbook with the telemetry database when conf.ini asks for it; bad
/// settings are shown over `window` and nothing is sent.
void start_sharing(orvane::ui::ShareSwitch& share, QWidget& window) {
    const QStringList problems = share.set_on(true);
    if (!problems.isEmpty()) {
        auto* box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Sharing is off"),
            QStringLiteral("Nothing is shared with the telemetry database until conf.ini is "
                           "corrected:\n\n") +
                problems.join(QLatin1Char('\n')),
            QMessageBox::Ok, &window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

/// Tells what goes wrong while sharing, each time sharing is switched on.
void report_sharing_problems(orvane::ui::ShareSwitch& share) {
    QObject::connect(&share, &orvane::ui::ShareSwitch::switched, [&share](bool on) {
        if (on && share.sharing() != nullptr) {
            QObject::connect(&share.sharing()->service(), &orvane::sharing::ShareService::problem,
                             [](const QString& message) {
                                 qWarning().noquote() << "orvane-decoder: sharing:" << message;
                             });
        }
    });
}

/// Shows the logbook window, one at a time; the lines it sends go to `window`'s beacon text.
/// False when the logbook cannot be opened (the user was told why).
bool show_logbook(QPointer<orvane::ui::LogbookWindow>& shown, orvane::ui::Form1& window,
                  const orvane::output::Settings& settings, orvane::ui::ShareSwitch& share) {
    if (shown) {
        shown->raise();
        shown->activateWindow();
        return true;
    }
    shown = orvane::ui::open_logbook_window(settings, &share, &window);
    if (!shown) {
        return false;
    }
    shown->activateWindow();
    // The lines keep where and when they were heard, so that adding them to the logbook again
    // adds nothing.
    QObject::connect(shown, &orvane::ui::LogbookWindow::lines_sent, &window,
                     [&window, sender = shown.data()](const QStringList& lines) {
                         window.replace_beacon_text(lines.join(QLatin1Char('\n')),
                                                    sender->selected_origins());
                         window.show();
                         window.raise();
                         window.activateWindow();
                     });
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Qt aborts without a display; say instead what is missing and how to get one.
    if (!orvane::ui::has_display([](const char* name) { return std::getenv(name); })) {
        if (asks_for_text_only(argc, argv)) {
            QCoreApplication core(argc, argv);
            QCommandLineParser parser;
            describe_program(parser);
            parser.process(core);
            return 0;
        }
        std::cerr << orvane::ui::no_display_message(argc > 0 ? argv[0] : "orvane-decoder");
        return 1;
    }
    QApplication app(argc, argv);
    orvane::ui::use_light_application_palette();
    QCommandLineParser parser;
    describe_program(parser);
    parser.process(app);

    // The sharing and the logbook window need no output folder: finding one would probe (and may
    // make) a folder at every start, which the main window does for its captures anyway.
    const QString program_folder = QCoreApplication::applicationDirPath();
    const orvane::output::Settings settings = orvane::output::read_settings_file(
        orvane::output::resolve_settings_file(program_folder), program_folder);
    orvane::ui::ShareSwitch share(settings, QStringLiteral(ORVANE_VERSION_TEXT));
    report_sharing_problems(share);
    orvane::ui::Form1 window;
    QPointer<orvane::ui::LogbookWindow> logbook_window;
    QObject::connect(&window, &orvane::ui::Form1::logbook_requested, &window,
                     [&] { show_logbook(logbook_window, window, settings, share); });
    const QStringList files = parser.positionalArguments();
    const bool logbook_only = parser.isSet(QStringLiteral("logbook")) && files.isEmpty();
    // The main window shows unless the logbook window opens in its place.
    if (!logbook_only || !show_logbook(logbook_window, window, settings, share)) {
        window.show();
        // Without a window manager (a kiosk, Xvfb) nobody else gives the new window the keyboard.
        window.activateWindow();
    }
    if (!files.isEmpty()) {
        window.open_file(files.front());
    }
    if (settings.share_enabled) {
        start_sharing(share, window);
    }
    const int status = QApplication::exec();
    // Closed windows delete themselves later, which no event loop does after this.
    delete logbook_window;
    return status;
}
