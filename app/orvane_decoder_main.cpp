#include "output/output_paths.hpp"
#include "sharing/background_sharing.hpp"
#include "ui/display_check.hpp"
#include "ui/form1.hpp"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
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
orvane::sharing::BackgroundSharingStart start_sharing(QWidget& window) {
    using orvane::sharing::ShareService;
    orvane::sharing::BackgroundSharingStart start = orvane::sharing::start_background_sharing(
        orvane::output::read_user_settings(QCoreApplication::applicationDirPath()),
        QStringLiteral(ORVANE_VERSION_TEXT));
    if (!start.problems.isEmpty()) {
        auto* box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Sharing is off"),
            QStringLiteral("Nothing is shared with the telemetry database until conf.ini is "
                           "corrected:\n\n") +
                start.problems.join(QLatin1Char('\n')),
            QMessageBox::Ok, &window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    if (start.sharing) {
        QObject::connect(&start.sharing->service(), &ShareService::problem,
                         [](const QString& message) {
                             qWarning().noquote() << "orvane-decoder: sharing:" << message;
                         });
    }
    return start;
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
    QCommandLineParser parser;
    describe_program(parser);
    parser.process(app);

    orvane::ui::Form1 window;
    window.show();
    // Without a window manager (a kiosk, Xvfb) nobody else gives the new window the keyboard.
    window.activateWindow();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        window.open_file(files.front());
    }
    const orvane::sharing::BackgroundSharingStart sharing = start_sharing(window);
    return QApplication::exec();
}
