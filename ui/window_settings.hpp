#pragma once

#include <QSettings>
#include <QString>

namespace orvane::ui {

/// What the window called `window` remembers between runs (its place, its choices), in a file
/// of its own in the program's folder of the user's configuration.
inline QSettings window_settings(const QString& window) {
    return QSettings(QStringLiteral("orvane-decoder"), window);
}

/// The logbook window's; its Export dialog keeps its choices there too.
inline QSettings logbook_window_settings() {
    return window_settings(QStringLiteral("logbook-window"));
}

} // namespace orvane::ui
