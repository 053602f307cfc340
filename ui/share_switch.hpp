#pragma once

#include "output/settings_reader.hpp"
#include "sharing/background_sharing.hpp"

#include <QObject>
#include <QString>
#include <memory>

namespace orvane::ui {

/// Whether the program shares the logbook with the telemetry database while it runs: on at
/// start when the settings say SHARE = yes, and switched by the user for this run. It can only
/// be on when the settings hold everything sharing needs.
class ShareSwitch : public QObject {
    Q_OBJECT

public:
    ShareSwitch(output::Settings settings, QString program_version, QObject* parent = nullptr);
    ~ShareSwitch() override;

    /// Whether the settings allow sharing at all.
    bool available() const { return why_unavailable_.isEmpty(); }
    /// What the settings lack, one line per problem; empty when sharing is available.
    const QString& why_unavailable() const { return why_unavailable_; }

    bool is_on() const { return sharing_ != nullptr; }

    /// Starts or stops sharing; the problems that kept it from starting, empty when it did.
    QStringList set_on(bool on);

    /// The running sharing, null while off.
    sharing::BackgroundSharing* sharing() const { return sharing_.get(); }

signals:
    void switched(bool on);
    /// A round of sending ended: the logbook's share states changed.
    void round_finished();

private:
    output::Settings settings_;
    QString program_version_;
    QString why_unavailable_;
    std::unique_ptr<sharing::BackgroundSharing> sharing_;
};

} // namespace orvane::ui
