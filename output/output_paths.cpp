/*
 * Chooses the folders the program reads its settings from and writes its files to. A settings file
 * beside the program wins by merely existing, while output goes beside the program only if a file
 * can really be made there. The two choices are made separately, so a read-only program folder can
 * supply the settings while captures go by default to the documents folder.
 */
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
    // The X's become a unique name, so no existing file is touched, and the probe is removed when
    // it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".orvane_write_test_XXXXXX")));
    return probe.open();
}

QString resolve_settings_file(const QString& program_folder) {
    const QString beside_program = QDir(program_folder).filePath(SettingsFileName);
    if (QFileInfo::exists(beside_program)) {
        return beside_program;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(SettingsFileName);
}

QString writable_output_folder(const QString& program_folder,
                               const std::function<bool(const QString&)>& can_write) {
    if (can_write(program_folder)) {
        return QDir::toNativeSeparators(program_folder);
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A fresh account may have no documents folder yet; a failure shows when writing.
    QDir().mkpath(documents);
    return QDir::toNativeSeparators(documents);
}

QString writable_output_folder(const QString& program_folder) {
    return writable_output_folder(program_folder, can_create_files_in);
}

Settings read_user_settings(const QString& program_folder) {
    return read_settings_file(resolve_settings_file(program_folder), program_folder,
                              writable_output_folder(program_folder));
}

} // namespace orvane::output
