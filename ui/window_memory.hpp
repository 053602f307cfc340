#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

namespace orvane::ui {

/// The file dialogs that remember their folder.
enum class DialogKind {
    Log,       ///< Open…, Save As…
    Recording, ///< Open Recording…
};

/// Files that File › Open Recent lists.
inline constexpr int MaxRecentFiles = 8;

/// `files` with `path` put first, once, and no more than `MaxRecentFiles` entries.
QStringList with_recent_file(QStringList files, const QString& path);

/// What the main window remembers between runs: the folder each file dialog used last and the
/// files opened or saved last. It lives in a file of its own beside "conf.ini", which the
/// program only ever reads.
class WindowMemory {
public:
    /// Kept in the file at `path`; by default "window.ini" in the user's configuration folder.
    explicit WindowMemory(const QString& path = default_path());

    /// "window.ini" in the program's folder of the user's configuration (~/.config/…).
    static QString default_path();

    /// The folder the dialog used last, or `fallback` before its first use or once that folder
    /// is gone.
    QString folder(DialogKind kind, const QString& fallback) const;
    /// Remembers the folder of `file`, chosen in the dialog.
    void remember_folder(DialogKind kind, const QString& file);

    /// The files opened or saved last, newest first.
    QStringList recent_files() const;
    void add_recent_file(const QString& path);
    void remove_recent_file(const QString& path);

private:
    mutable QSettings settings_;
};

} // namespace orvane::ui
