#include "listening/live_input.hpp"

#include "listening/sound_server.hpp"
#include "listening/stream_decoder.hpp"

#include <QAudioSource>
#include <cstdlib>
#include <stdexcept>

namespace orvane::listening {

namespace {

/// Rates the decoder takes; others are asked for at a rate every sound server offers.
constexpr int LowestRate = 8000;
constexpr int HighestRate = 96000;
constexpr int FallbackRate = 48000;
/// How often the device list is looked at: Qt 6.4 updates it when a device goes, but does not
/// always signal the change.
constexpr int PresenceCheckMs = 500;

QString audio_error_text(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("the device could not be opened");
    case QAudio::IOError:
        return QStringLiteral("the device stopped delivering sound");
    case QAudio::FatalError:
        return QStringLiteral("the device is no longer usable");
    default:
        return QStringLiteral("the device reported an error");
    }
}

} // namespace

LiveInput::LiveInput(QObject* parent) : QObject(parent) {
    connect(&media_devices_, &QMediaDevices::audioInputsChanged, this, &LiveInput::inputs_changed);
    presence_check_.setInterval(PresenceCheckMs);
    connect(&presence_check_, &QTimer::timeout, this, &LiveInput::inputs_changed);
}

LiveInput::~LiveInput() {
    stop();
}

QList<QAudioDevice> LiveInput::devices() const {
    return QMediaDevices::audioInputs();
}

QAudioDevice LiveInput::default_device() const {
    return QMediaDevices::defaultAudioInput();
}

std::optional<QString> LiveInput::start(const QAudioDevice& device) {
    stop();
    if (device.isNull()) {
        return no_input_device_text(
            sound_server_answers([](const char* name) { return std::getenv(name); }));
    }
    QAudioFormat format = device.preferredFormat();
    if (format.sampleRate() < LowestRate || format.sampleRate() > HighestRate) {
        format.setSampleRate(FallbackRate);
    }
    if (format.channelCount() < 1) {
        format.setChannelCount(1);
    }
    if (format.sampleFormat() == QAudioFormat::Unknown) {
        format.setSampleFormat(QAudioFormat::Int16);
    }
    try {
        decoder_ = new StreamDecoder(format, this);
    } catch (const std::invalid_argument& error) {
        return QStringLiteral("%1: %2").arg(device.description(), QString::fromUtf8(error.what()));
    }
    connect(decoder_, &StreamDecoder::beacon_heard, this, &LiveInput::beacon_heard);
    device_ = device;
    source_ = std::make_unique<QAudioSource>(device, format);
    connect(source_.get(), &QAudioSource::stateChanged, this, &LiveInput::source_state_changed);
    input_ = source_->start();
    if (input_ == nullptr || source_->error() != QAudio::NoError) {
        const QString reason = audio_error_text(source_->error());
        stop();
        return QStringLiteral("%1: %2").arg(device.description(), reason);
    }
    connect(input_, &QIODevice::readyRead, decoder_, [this] { decoder_->push_from(*input_); });
    presence_check_.start();
    return std::nullopt;
}

void LiveInput::stop() {
    presence_check_.stop();
    if (source_) {
        source_->disconnect(this);
        source_->stop();
        source_.reset();
        input_ = nullptr;
    }
    if (decoder_ != nullptr) {
        // The decoder finishes what it has on its own thread and then goes.
        StreamDecoder* finishing = decoder_;
        decoder_ = nullptr;
        connect(finishing, &StreamDecoder::finished, finishing, &QObject::deleteLater);
        finishing->finish();
    }
}

morse::ListenerStatus LiveInput::status() const {
    return decoder_ != nullptr ? decoder_->status() : morse::ListenerStatus{};
}

double LiveInput::input_level_dbfs() {
    return decoder_ != nullptr ? decoder_->input_level_dbfs() : -120.0;
}

void LiveInput::source_state_changed() {
    if (source_ && source_->state() == QAudio::StoppedState &&
        source_->error() != QAudio::NoError) {
        fail(QStringLiteral("%1: %2").arg(device_.description(),
                                          audio_error_text(source_->error())));
    }
}

void LiveInput::inputs_changed() {
    if (!listening()) {
        return;
    }
    for (const QAudioDevice& present : QMediaDevices::audioInputs()) {
        if (present.id() == device_.id()) {
            return;
        }
    }
    fail(QStringLiteral("%1 is no longer there").arg(device_.description()));
}

void LiveInput::fail(const QString& reason) {
    stop();
    emit lost(reason);
}

} // namespace orvane::listening
