#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTimer>

/// Answers the next file dialog: chooses `choice` (a full path), or cancels without one, and
/// keeps the folder the dialog started in. It stops looking when it goes out of scope.
class FileDialogCatcher {
public:
    explicit FileDialogCatcher(QString choice = {}) : choice_(std::move(choice)) {
        QTimer::singleShot(0, &alive_, [this] { catch_dialog(); });
    }
    QString started_in;
    int dialogs = 0;

private:
    void catch_dialog() {
        // Only once it is shown: until then the dialog may still get its suggested name.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            QTimer::singleShot(10, &alive_, [this] { catch_dialog(); });
            return;
        }
        started_in = dialog->directory().absolutePath();
        ++dialogs;
        if (choice_.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name box, as the user would: selectFile changes folders only later.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name != nullptr) {
            name->setText(choice_);
        } else {
            dialog->selectFile(choice_);
        }
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, which checks the name
    }

    QString choice_;
    QObject alive_; // the timers' context, so that none outlives the catcher
};
