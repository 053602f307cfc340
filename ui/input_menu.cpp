/*
 * Offers the sound inputs as a checkable menu and keeps the chosen one both in memory and in
 * QSettings, so that the next run starts from it. The constructor shows just the remembered
 * choice; each opening of the menu then asks the server and rebuilds the entries around the choice
 * held at that moment.
 */
#include "ui/input_menu.hpp"

#include "listening/sound_sources.hpp"

#include <QActionGroup>
#include <QMenu>
#include <QSettings>

namespace orvane::ui {

namespace {

QSettings input_settings() {
    return QSettings(QStringLiteral("orvane-decoder"), QStringLiteral("listening"));
}

const QString SourceKey = QStringLiteral("input/source");
const QString DescriptionKey = QStringLiteral("input/description");

} // namespace

InputMenu::InputMenu(QMenu* file_menu, QObject* parent)
    : QObject(parent), menu_(file_menu->addMenu(QStringLiteral("Input &Device"))),
      group_(new QActionGroup(menu_)) {
    menu_->setObjectName(QStringLiteral("InputDevice"));
    const QSettings remembered = input_settings();
    source_name_ = remembered.value(SourceKey).toString();
    description_ = remembered.value(DescriptionKey).toString();
    // An empty name stands for the server's default, so a remembered description is overridden
    // here and cannot label the default as some device.
    if (source_name_.isEmpty()) {
        description_ = QStringLiteral("System Default");
    }
    connect(menu_, &QMenu::aboutToShow, this, &InputMenu::fill);
    // Shown before the first look at the server, so the menu is never empty.
    QAction* chosen = menu_->addAction(description_);
    chosen->setCheckable(true);
    chosen->setChecked(true);
    group_->addAction(chosen);
}

void InputMenu::fill() {
    const listening::SoundSourceList listing = listening::list_sound_sources();
    // Deletes the entries the menu owns, which also takes them out of `group_`; the group then
    // holds this listing's entries alone.
    menu_->clear();
    if (!listing.server_answered) {
        QAction* none = menu_->addAction(QStringLiteral("(no sound server answered)"));
        none->setEnabled(false);
    }
    for (const listening::InputChoice& choice :
         listening::input_choices(listing, source_name_, description_)) {
        QAction* item = menu_->addAction(choice.label);
        item->setCheckable(true);
        item->setChecked(choice.chosen);
        item->setEnabled(choice.present);
        group_->addAction(item);
        const QString description =
            choice.source_name.isEmpty() ? QStringLiteral("System Default") : choice.label;
        // Name and description are captured as copies, as the signal comes after this loop and its
        // `choice` are gone.
        connect(item, &QAction::triggered, this,
                [this, name = choice.source_name, description] { choose(name, description); });
    }
}

void InputMenu::choose(const QString& name, const QString& description) {
    source_name_ = name;
    description_ = description;
    QSettings remembered = input_settings();
    remembered.setValue(SourceKey, name);
    remembered.setValue(DescriptionKey, description);
}

} // namespace orvane::ui
