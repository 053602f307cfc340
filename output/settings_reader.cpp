#include "output/settings_reader.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringConverter>
#include <QStringDecoder>
#include <optional>
#include <utility>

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

bool is_yes(QStringView value) {
    return value.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

/// The field a sharing key with a text value goes into, or null for any other key.
QString* sharing_text(Settings& settings, QStringView key) {
    const std::pair<QLatin1String, QString Settings::*> keys[] = {
        {QLatin1String("SHARE_URL"), &Settings::share_url},
        {QLatin1String("NORAD_ID"), &Settings::norad_id},
        {QLatin1String("CALLSIGN"), &Settings::callsign},
        {QLatin1String("LOCATOR"), &Settings::locator},
        {QLatin1String("LATITUDE"), &Settings::latitude},
        {QLatin1String("LONGITUDE"), &Settings::longitude},
    };
    for (const auto& [name, field] : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return &(settings.*field);
        }
    }
    return nullptr;
}

} // namespace

Settings default_settings(const QString& default_image_folder) {
    Settings settings;
    settings.image_path = as_folder_prefix(default_image_folder);
    return settings;
}

Settings parse_settings(const QByteArray& content, const QString& program_folder,
                        const QString& default_image_folder) {
    const Settings defaults =
        default_settings(default_image_folder.isEmpty() ? program_folder : default_image_folder);
    Settings settings = defaults;
    const std::optional<QString> text = settings_text(content);
    if (!text) {
        return settings;
    }
    const QDir program(program_folder);
    for (QStringView line : QStringView(*text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        if (line.isEmpty() || line.front() == QLatin1Char('#')) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QStringView key = line.left(equals).trimmed();
        const QStringView value = line.mid(equals + 1).trimmed();
        if (key.compare(QLatin1String("IMAGE_PATH"), Qt::CaseInsensitive) == 0) {
            // Paths are case-sensitive, so the value keeps its case; an empty one means the
            // default folder.
            settings.image_path = value.isEmpty()
                                      ? defaults.image_path
                                      : as_folder_prefix(program.filePath(value.toString()));
        } else if (key.compare(QLatin1String("LOGBOOK"), Qt::CaseInsensitive) == 0) {
            // Like IMAGE_PATH: relative to the program folder, empty for the default.
            settings.logbook_path =
                value.isEmpty() ? QString()
                                : QDir::cleanPath(program.absoluteFilePath(value.toString()));
        } else if (key.compare(QLatin1String("SCREENSHOT"), Qt::CaseInsensitive) == 0) {
            settings.screenshot_visible = is_yes(value);
        } else if (key.compare(QLatin1String("SHARE"), Qt::CaseInsensitive) == 0) {
            settings.share_enabled = is_yes(value);
        } else if (key.compare(QLatin1String("SHARE_TYPED"), Qt::CaseInsensitive) == 0) {
            settings.share_typed = is_yes(value);
        } else if (QString* field = sharing_text(settings, key)) {
            *field = value.toString();
        }
    }
    return settings;
}

Settings read_settings_file(const QString& settings_file, const QString& program_folder,
                            const QString& default_image_folder) {
    // Only a regular file is opened: a pipe or device named "conf.ini" would block start-up.
    const QFileInfo info(settings_file);
    QByteArray content;
    if (info.isFile()) {
        QFile file(settings_file);
        if (file.open(QIODevice::ReadOnly) && !file.isSequential()) {
            content = file.read(SettingsFileLimit + 1);
            if (file.error() != QFileDevice::NoError) {
                content.clear();
            }
        }
    }
    return parse_settings(content, program_folder, default_image_folder);
}

} // namespace orvane::output
