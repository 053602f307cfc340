#include "listening/live_input.hpp"

#include "listening/sound_capture.hpp"
#include "listening/sound_server.hpp"
#include "listening/stream_decoder.hpp"

#include <QAudioFormat>
#include <utility>

namespace orvane::listening {

namespace {

/// The server converts whatever the source gives to this: mono floats at a rate well above
/// the beacon's band, which the decoder brings down to its own with its filters.
constexpr int CaptureRateHz = 16000;
/// Sound comes every 50 ms; this long without any means the source has stalled.
constexpr qint64 StalledMs = 1500;

} // namespace

LiveInput::LiveInput(QObject* parent) : QObject(parent) {}

LiveInput::~LiveInput() {
    stop();
}

std::optional<QString> LiveInput::start(const QString& source_name, const QString& description) {
    stop();
    auto capture = std::make_unique<SoundCapture>(
        [this](std::vector<float> samples) { heard(std::move(samples)); },
        [this](const QString& reason) {
            fail(QStringLiteral("%1: %2").arg(description_, reason));
        });
    if (auto problem = capture->start(source_name, CaptureRateHz)) {
        if (!capture->server_answered()) {
            return no_input_device_text(false);
        }
        return source_name.isEmpty()
                   ? no_input_device_text(true) + QStringLiteral(" (") + *problem + QLatin1Char(')')
                   : QStringLiteral("%1: %2").arg(description, *problem);
    }
    QAudioFormat format;
    format.setSampleRate(CaptureRateHz);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    decoder_ = new StreamDecoder(format, this);
    if (hooks_.rows) {
        hooks_.rows->restart();
    }
    decoder_->attach(hooks_);
    connect(decoder_, &StreamDecoder::beacon_heard, this, &LiveInput::beacon_heard);
    description_ = description;
    capture_ = std::move(capture);
    since_sound_.start();
    return std::nullopt;
}

void LiveInput::stop() {
    capture_.reset();
    if (decoder_ != nullptr) {
        // The decoder finishes what it has on its own thread and then goes.
        StreamDecoder* finishing = decoder_;
        decoder_ = nullptr;
        connect(finishing, &StreamDecoder::finished, finishing, &QObject::deleteLater);
        finishing->finish();
    }
}

void LiveInput::heard(std::vector<float> samples) {
    if (decoder_ != nullptr) {
        since_sound_.start();
        decoder_->push_samples(std::move(samples));
    }
}

morse::ListenerStatus LiveInput::status() const {
    return decoder_ != nullptr ? decoder_->status() : morse::ListenerStatus{};
}

double LiveInput::input_level_dbfs() {
    return decoder_ != nullptr ? decoder_->input_level_dbfs() : -120.0;
}

bool LiveInput::sound_arriving() const {
    return listening() && since_sound_.isValid() && since_sound_.elapsed() < StalledMs;
}

void LiveInput::fail(const QString& reason) {
    stop();
    emit lost(reason);
}

} // namespace orvane::listening
