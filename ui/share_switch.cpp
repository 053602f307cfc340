/*
 * Turns background sharing on and off, with the owned sharing_ pointer as the only record of the
 * state. The constructor checks the settings once and keeps the reasons they fall short.
 */
#include "ui/share_switch.hpp"

#include "sharing/share_config.hpp"

namespace orvane::ui {

ShareSwitch::ShareSwitch(output::Settings settings, QString program_version, QObject* parent)
    : QObject(parent), settings_(std::move(settings)),
      program_version_(std::move(program_version)) {
    const sharing::ShareConfigCheck check =
        sharing::check_share_settings(settings_, program_version_);
    if (!check.config) {
        why_unavailable_ = QStringLiteral("Sharing needs these settings in conf.ini:\n") +
                           check.problems.join(QLatin1Char('\n'));
    }
}

ShareSwitch::~ShareSwitch() = default;

QStringList ShareSwitch::set_on(bool on) {
    if (on == is_on()) {
        return {};
    }
    if (!on) {
        sharing_.reset();
        emit switched(false);
        return {};
    }
    // Enabling a copy leaves settings_ as they were constructed.
    output::Settings wanted = settings_;
    wanted.share_enabled = true;
    sharing::BackgroundSharingStart start =
        sharing::start_background_sharing(wanted, program_version_);
    if (!start.sharing) {
        return start.problems;
    }
    sharing_ = std::move(start.sharing);
    connect(&sharing_->service(), &sharing::ShareService::round_finished, this,
            &ShareSwitch::round_finished);
    // Emitted after sharing_ is set, so that slots already see is_on() as true; a failed start
    // emits nothing.
    emit switched(true);
    return {};
}

} // namespace orvane::ui
