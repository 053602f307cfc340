/*
 * Builds a palette from fixed colours and one given background, then sets it either on the
 * application and its tooltips or on one window and its menus. Both ways go through the same
 * builder, so they can differ in the background alone.
 */
#include "ui/light_palette.hpp"

#include <QApplication>
#include <QMenu>
#include <QToolTip>
#include <QWidget>

namespace orvane::ui {

QPalette light_palette(const QColor& background) {
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor grey_text(120, 120, 120);
    QPalette palette;
    // Covers the three colour groups at once, so that no role set through it falls back to the
    // theme's colour when a window is inactive or disabled.
    const auto all = [&palette](QPalette::ColorRole role, const QColor& colour) {
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, role, colour);
        }
    };
    all(QPalette::Window, background);
    all(QPalette::WindowText, black);
    all(QPalette::Base, white);
    all(QPalette::AlternateBase, QColor(247, 247, 247));
    all(QPalette::Text, black);
    all(QPalette::PlaceholderText, QColor(128, 128, 128));
    all(QPalette::Button, background);
    all(QPalette::ButtonText, black);
    all(QPalette::BrightText, white);
    all(QPalette::Light, white);
    all(QPalette::Midlight, QColor(227, 227, 227));
    all(QPalette::Mid, QColor(172, 172, 172));
    all(QPalette::Dark, QColor(160, 160, 160));
    all(QPalette::Shadow, QColor(105, 105, 105));
    all(QPalette::Highlight, QColor(0, 120, 215));
    all(QPalette::HighlightedText, white);
    all(QPalette::Link, QColor(0, 0, 255));
    all(QPalette::LinkVisited, QColor(128, 0, 128));
    all(QPalette::ToolTipBase, QColor(255, 255, 220));
    all(QPalette::ToolTipText, black);
    // Has to follow the calls of `all`: they write the Disabled group too, and would turn this
    // grey back to black.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, grey_text);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    return palette;
}

void use_light_application_palette() {
    const QPalette palette = light_palette(WindowGrey);
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
}

void use_light_palette(QWidget& window, const QColor& background) {
    const QPalette palette = light_palette(background);
    window.setPalette(palette);
    // The search goes down through all descendants, so submenus are reached as well, but a menu
    // created after this call is not.
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        menu->setPalette(palette);
    }
}

} // namespace orvane::ui
