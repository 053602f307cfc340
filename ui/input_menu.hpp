#pragma once

#include <QObject>
#include <QString>

class QActionGroup;
class QMenu;

namespace orvane::ui {

/// File › Input Device: every source the sound server offers, monitors of outputs included,
/// named as the desktop's sound settings name them. The choice is remembered across runs.
class InputMenu : public QObject {
    Q_OBJECT

public:
    /// Adds the menu to `file_menu`; the sources are asked for only when it opens, as asking
    /// connects to the sound server.
    InputMenu(QMenu* file_menu, QObject* parent = nullptr);

    /// The chosen source's server name (empty: the server's default) and how it is shown.
    const QString& source_name() const { return source_name_; }
    const QString& description() const { return description_; }

private:
    void fill();
    void choose(const QString& name, const QString& description);

    QMenu* menu_;
    QActionGroup* group_;
    QString source_name_;
    QString description_;
};

} // namespace orvane::ui
