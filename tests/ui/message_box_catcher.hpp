#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

/// Closes the next message box and keeps its text. It stops looking when it goes out of scope.
class MessageBoxCatcher {
public:
    MessageBoxCatcher() {
        QTimer::singleShot(0, &alive_, [this] { catch_box(); });
    }
    QString title;
    QString text;

private:
    void catch_box() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(10, &alive_, [this] { catch_box(); });
            return;
        }
        title = box->windowTitle();
        text = box->text();
        box->accept();
    }

    QObject alive_; // the timers' context, so that none outlives the catcher
};
