#include "display_check.hpp"
#include "form1.hpp"
#include "heard_text.hpp"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    // Qt aborts without a display; say instead what is missing and how to get one.
    if (!orvane::ui::has_display([](const char* name) { return std::getenv(name); })) {
        std::cerr << orvane::ui::no_display_message(argc > 0 ? argv[0] : "orvane-decoder");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane-decoder"));
    QApplication::setApplicationDisplayName(
        QStringLiteral("ORVANE-1 CW SAFE Mode Telemetry Decoder"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION_TEXT));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Decodes the CW SAFE mode beacon of ORVANE-1 typed, pasted or loaded."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A beacon log, or a recording (WAV, FLAC, OGG, "
                                                "MP3) to decode, at start (optional)."),
                                 QStringLiteral("[FILE]"));
    parser.process(app);

    orvane::ui::Form1 window;
    window.show();
    // Without a window manager (a kiosk, Xvfb) nobody else gives the new window the keyboard.
    window.activateWindow();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty() && orvane::ui::is_recording_file(files.front())) {
        window.open_recording(files.front());
    } else if (!files.isEmpty()) {
        window.load_file(files.front());
    }
    return QApplication::exec();
}
