#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

/// Closes the next message box and keeps its text. It stops looking when it goes out of scope.
class MessageBoxCatcher {
public:
    /// Closes the box with `answer`, or as Enter would without one.
    explicit MessageBoxCatcher(QMessageBox::StandardButton answer = QMessageBox::NoButton)
        : answer_(answer) {
        QTimer::singleShot(0, &alive_, [this] { catch_box(); });
    }
    QString title;
    QString text;
    int boxes = 0; ///< how many boxes it closed

private:
    void catch_box() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(10, &alive_, [this] { catch_box(); });
            return;
        }
        title = box->windowTitle();
        text = box->text();
        ++boxes;
        if (answer_ != QMessageBox::NoButton && box->button(answer_) != nullptr) {
            box->button(answer_)->click();
        } else {
            box->accept();
        }
    }

    QMessageBox::StandardButton answer_;
    QObject alive_; // the timers' context, so that none outlives the catcher
};
