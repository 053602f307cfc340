#include "output/settings_reader.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringConverter>
#include <QStringDecoder>
#include <optional>

namespace orvane::output {

namespace {

/// `folder` as an absolute, cleaned native path ending in the separator, the form
/// `ImagePath` is used in: a plain prefix of file names.
QString as_folder_prefix(const QString& folder) {
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return QDir::toNativeSeparators(path);
}

/// The file's text, or nothing when it is not a text file we should trust.
std::optional<QString> settings_text(const QByteArray& content) {
    if (content.size() > SettingsFileLimit || content.contains('\0')) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(content);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    // Editors on Windows start UTF-8 files with a byte-order mark.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace

Settings default_settings(const QString& defaultImageFolder) {
    return Settings{as_folder_prefix(defaultImageFolder), true};
}

Settings parse_settings(const QByteArray& content, const QString& programFolder,
                        const QString& defaultImageFolder) {
    const Settings defaults =
        default_settings(defaultImageFolder.isEmpty() ? programFolder : defaultImageFolder);
    Settings settings = defaults;
    const std::optional<QString> text = settings_text(content);
    if (!text) {
        return settings;
    }
    const QDir program(programFolder);
    for (QStringView ConfigLine : QStringView(*text).split(QLatin1Char('\n'))) {
        if (ConfigLine.endsWith(QLatin1Char('\r'))) {
            ConfigLine.chop(1);
        }
        if (ConfigLine.isEmpty() || ConfigLine.front() == QLatin1Char('#')) {
            continue;
        }
        const qsizetype equals = ConfigLine.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QStringView key = ConfigLine.left(equals).trimmed();
        const QStringView value = ConfigLine.mid(equals + 1).trimmed();
        if (key.compare(QLatin1String("IMAGE_PATH"), Qt::CaseInsensitive) == 0) {
            // Paths are case-sensitive, so the value keeps its case; an empty one means the
            // default folder.
            settings.ImagePath = value.isEmpty()
                                     ? defaults.ImagePath
                                     : as_folder_prefix(program.filePath(value.toString()));
        } else if (key.compare(QLatin1String("SCREENSHOT"), Qt::CaseInsensitive) == 0) {
            settings.ScreenshotVisible =
                value.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
        }
    }
    return settings;
}

Settings read_settings_file(const QString& settingsFile, const QString& programFolder,
                            const QString& defaultImageFolder) {
    // Only a regular file is opened: a pipe or device named "conf.ini" would block start-up.
    const QFileInfo info(settingsFile);
    QByteArray content;
    if (info.isFile()) {
        QFile file(settingsFile);
        if (file.open(QIODevice::ReadOnly) && !file.isSequential()) {
            content = file.read(SettingsFileLimit + 1);
            if (file.error() != QFileDevice::NoError) {
                content.clear();
            }
        }
    }
    return parse_settings(content, programFolder, defaultImageFolder);
}

Settings Read_Settings(const QString& programFolder) {
    return read_settings_file(QDir(programFolder).filePath(SettingsFileName), programFolder);
}

} // namespace orvane::output
