/*
 * Keeps dialog folders and a recent files list in an INI file through QSettings. Nothing is cached
 * beside the settings: each change to the list reads it, edits the copy and writes it back whole.
 */
#include "ui/window_memory.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvane::ui {

namespace {

const QString RecentKey = QStringLiteral("recent_files");

QString folder_key(DialogKind kind) {
    return kind == DialogKind::Log ? QStringLiteral("folders/log")
                                   : QStringLiteral("folders/recording");
}

} // namespace

QStringList with_recent_file(QStringList files, const QString& path) {
    // Removing first moves a known file to the front instead of listing it twice: adding C to A,
    // B, C gives C, A, B.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > MaxRecentFiles) {
        files.removeLast();
    }
    return files;
}

WindowMemory::WindowMemory(const QString& path) : settings_(path, QSettings::IniFormat) {}

QString WindowMemory::default_path() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("window.ini"));
}

QString WindowMemory::folder(DialogKind kind, const QString& fallback) const {
    const QString remembered = settings_.value(folder_key(kind)).toString();
    // Checked at each call, so a folder that is missing now but returns later is offered again.
    return !remembered.isEmpty() && QFileInfo(remembered).isDir() ? remembered : fallback;
}

void WindowMemory::remember_folder(DialogKind kind, const QString& file) {
    settings_.setValue(folder_key(kind), QFileInfo(file).absolutePath());
}

QStringList WindowMemory::recent_files() const {
    return settings_.value(RecentKey).toStringList();
}

void WindowMemory::add_recent_file(const QString& path) {
    settings_.setValue(RecentKey,
                       with_recent_file(recent_files(), QFileInfo(path).absoluteFilePath()));
}

void WindowMemory::remove_recent_file(const QString& path) {
    QStringList files = recent_files();
    // Compares the text as given, so `path` must be in the absolute form that add_recent_file()
    // stores.
    files.removeAll(path);
    settings_.setValue(RecentKey, files);
}

} // namespace orvane::ui
