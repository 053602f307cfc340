#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>

/// The tooltip `widget` shows when the pointer rests at `at` (widget coordinates), or an
/// empty string; the tip is closed again before this returns.
inline QString tooltip_shown_at(QWidget* widget, const QPoint& at) {
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    // The tip fades out a moment later; the next look must not see this one.
    const bool gone = QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
    return gone ? shown : QStringLiteral("(the tip stays)");
}
