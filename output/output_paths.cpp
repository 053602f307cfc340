#include "output/output_paths.hpp"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace orvane::output {

bool can_create_files_in(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".orvane_write_test_XXXXXX")));
    return probe.open();
}

QString resolve_settings_file(const QString& programFolder) {
    const QString beside_program = QDir(programFolder).filePath(SettingsFileName);
    if (QFileInfo::exists(beside_program)) {
        return beside_program;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(SettingsFileName);
}

QString writable_output_folder(const QString& programFolder,
                               const std::function<bool(const QString&)>& can_write) {
    if (can_write(programFolder)) {
        return QDir::toNativeSeparators(programFolder);
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A fresh account may have no documents folder yet; a failure shows when writing.
    QDir().mkpath(documents);
    return QDir::toNativeSeparators(documents);
}

QString writable_output_folder(const QString& programFolder) {
    return writable_output_folder(programFolder, can_create_files_in);
}

Settings read_user_settings(const QString& programFolder) {
    return read_settings_file(resolve_settings_file(programFolder), programFolder,
                              writable_output_folder(programFolder));
}

} // namespace orvane::output
