// The stream decoder behind Listen, fed without a sound card: raw sample bytes in the formats a
// sound card delivers, in blocks of any size, and a stop in the middle of the stream.
#include "listening/audio_samples.hpp"
#include "listening/stream_decoder.hpp"
#include "tests/morse/support/cw_generator.hpp"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <cstring>

using orvane::listening::StreamDecoder;

namespace {

QAudioFormat audio_format(int rate, int channels, QAudioFormat::SampleFormat sample) {
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(sample);
    return format;
}

// Copies the value's bytes in the machine's own byte order. Sample must be a plain number type,
// since its memory is taken as it is.
template <typename Sample> void append_sample(QByteArray& bytes, Sample value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

/// `recording` as a sound card in `format` would deliver it.
QByteArray raw_bytes(const orvane::cwgen::Recording& recording, QAudioFormat::SampleFormat sample) {
    QByteArray bytes;
    for (const float value : recording.samples) {
        switch (sample) {
        case QAudioFormat::UInt8:
            // 8-bit samples are unsigned, with silence at 128: -1 gives 1, 0 gives 128 and 1 gives
            // 255, so the whole range fits a byte.
            append_sample(bytes, static_cast<std::uint8_t>(std::lround(128.0f + value * 127.0f)));
            break;
        case QAudioFormat::Int16:
            append_sample(bytes, static_cast<std::int16_t>(std::lround(value * 32767.0f)));
            break;
        case QAudioFormat::Int32:
            // The factor lies just below 2147483647, the largest 32-bit value, so 1 and -1 both
            // fit. As a double it also makes the product a double, which keeps the rounding finer
            // than in float.
            append_sample(bytes, static_cast<std::int32_t>(std::lround(value * 2147483000.0)));
            break;
        default:
            append_sample(bytes, value);
            break;
        }
    }
    return bytes;
}

QStringList lines_of(const QSignalSpy& heard) {
    QStringList lines;
    for (const QList<QVariant>& signal : heard) {
        lines << QString::fromStdString(signal.front().value<orvane::morse::HeardBeacon>().line);
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(orvane::morse::HeardBeacon)

class HeardAudioTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase before the first test, so the type is registered by the time a
    // QSignalSpy records a signal carrying it.
    void initTestCase() { qRegisterMetaType<orvane::morse::HeardBeacon>(); }

    // Qt Test runs the function without the _data suffix once for each row added here. A row holds
    // exactly two samples, which the stereo check relies on: together they are one stereo frame.
    void samples_of_every_format_come_out_at_full_scale_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<float>>("expected");
        QByteArray int16;
        // Full scale is 32768 for 16 bits and 2147483648 for 32 bits, so 16384 and 1073741824 are
        // both expected as 0.5, and the lowest value of each type as -1.0.
        append_sample<std::int16_t>(int16, -32768);
        append_sample<std::int16_t>(int16, 16384);
        QByteArray int32;
        append_sample<std::int32_t>(int32, 1073741824);
        // The lowest value is built by a subtraction because 2147483648 does not fit an int before
        // the minus sign is applied to it.
        append_sample<std::int32_t>(int32, -2147483647 - 1);
        QByteArray floats;
        append_sample(floats, 0.25f);
        append_sample(floats, -1.0f);
        // The length has to be given, since the first byte is zero and would otherwise end the
        // string. Byte 0 is the lowest sample, -1.0, and byte 0x80 is 128, which is silence.
        QTest::newRow("8-bit") << int(QAudioFormat::UInt8) << QByteArray("\x00\x80", 2)
                               << QList<float>{-1.0f, 0.0f};
        QTest::newRow("16-bit") << int(QAudioFormat::Int16) << int16 << QList<float>{-1.0f, 0.5f};
        QTest::newRow("32-bit") << int(QAudioFormat::Int32) << int32 << QList<float>{0.5f, -1.0f};
        QTest::newRow("float") << int(QAudioFormat::Float) << floats << QList<float>{0.25f, -1.0f};
    }
    void samples_of_every_format_come_out_at_full_scale() {
        QFETCH(int, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QList<float>, expected);
        const QAudioFormat mono =
            audio_format(8000, 1, static_cast<QAudioFormat::SampleFormat>(format));
        const std::vector<float> samples = orvane::listening::to_float_samples(bytes, mono);
        QCOMPARE(QList<float>(samples.begin(), samples.end()), expected);
        // In stereo the second sample is half a frame: it waits for the rest.
        const QAudioFormat stereo =
            audio_format(8000, 2, static_cast<QAudioFormat::SampleFormat>(format));
        // One byte is cut off the single stereo frame. In 16-bit that leaves 3 bytes of a 4-byte
        // frame, so not even the complete first sample may come out.
        QCOMPARE(orvane::listening::to_float_samples(bytes.chopped(1), stereo).size(), 0u);
        QCOMPARE(orvane::listening::whole_frame_bytes(bytes.size() - 1, stereo), 0);
    }

    void a_stream_is_heard_whatever_its_format_and_blocks_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("block");
        // A 16-bit mono frame has 2 bytes, so a block of 1237 bytes ends in the middle of a
        // sample. The 32-bit stereo row does the same with 8-byte frames: 4099 bytes are 512
        // frames and 3 bytes. The float row has whole frames, 7056 / 8 = 882, which is 20 ms at
        // 44.1 kHz.
        QTest::newRow("8 kHz mono 16-bit, odd blocks")
            << 8000 << 1 << int(QAudioFormat::Int16) << 1237;
        QTest::newRow("44.1 kHz stereo float") << 44100 << 2 << int(QAudioFormat::Float) << 7056;
        QTest::newRow("48 kHz stereo 32-bit") << 48000 << 2 << int(QAudioFormat::Int32) << 4099;
        QTest::newRow("11.025 kHz mono 8-bit") << 11025 << 1 << int(QAudioFormat::UInt8) << 333;
    }
    void a_stream_is_heard_whatever_its_format_and_blocks() {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, format);
        QFETCH(int, block);
        const auto sample = static_cast<QAudioFormat::SampleFormat>(format);
        orvane::cwgen::Recipe recipe;
        recipe.sample_rate_hz = rate;
        recipe.channels = channels;
        const orvane::cwgen::Recording recording =
            orvane::cwgen::render(orvane::cwgen::random_lines(2, 31), recipe);
        QBuffer device;
        device.setData(raw_bytes(recording, sample));
        QVERIFY(device.open(QIODevice::ReadOnly));

        StreamDecoder decoder(audio_format(rate, channels, sample));
        QSignalSpy heard(&decoder, &StreamDecoder::beacon_heard);
        QSignalSpy finished(&decoder, &StreamDecoder::finished);
        // Every block gets a device of its own, so one push can read no further than its block,
        // and a frame cut at the end has to be joined with the bytes of the next push.
        while (!device.atEnd()) {
            QBuffer piece;
            piece.setData(device.read(block));
            QVERIFY(piece.open(QIODevice::ReadOnly));
            decoder.push_from(piece);
        }
        decoder.finish();
        // Waits with the event loop running, so that queued signals can arrive, and goes on as
        // soon as the decoder has finished. The 20 seconds are just the upper limit.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(lines_of(heard), (QStringList{QString::fromStdString(recording.lines[0].line),
                                               QString::fromStdString(recording.lines[1].line)}));
        const orvane::morse::ListenerStatus status = decoder.status();
        // The recipe sets nothing but rate and channels, so 700 Hz and 20 words per minute come
        // from its defaults, and they must be found at every sample rate.
        QVERIFY(std::abs(status.tone_hz - 700.0) < 20.0);
        QVERIFY(std::abs(status.wpm - 20.0) < 2.0);
        // Pushes after the end are ignored.
        decoder.push(device.data().first(1000));
        // Gives a beacon wrongly made from the late push time to arrive before the count is
        // checked again.
        QTest::qWait(50);
        QCOMPARE(heard.size(), 2);
    }

    void a_format_the_decoder_cannot_take_is_refused() {
        // The constructor itself throws, so a refused format leaves no decoder behind that could
        // be pushed to.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 StreamDecoder(audio_format(4000, 1, QAudioFormat::Int16)));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 StreamDecoder(audio_format(8000, 1, QAudioFormat::Unknown)));
    }

    void a_decoder_dropped_mid_stream_stops_at_once_and_signals_nothing() {
        orvane::cwgen::Recipe recipe;
        const orvane::cwgen::Recording recording =
            orvane::cwgen::render(orvane::cwgen::random_lines(4, 32), recipe);
        // The spy can be made only once the decoder exists, yet has to be read after the decoder
        // is gone, so the pointer lives outside the block.
        QSignalSpy* heard = nullptr;
        {
            auto decoder =
                std::make_unique<StreamDecoder>(audio_format(8000, 1, QAudioFormat::Float));
            heard = new QSignalSpy(decoder.get(), &StreamDecoder::beacon_heard);
            // The whole recording goes in at once and the block ends right after finish(), without
            // the event loop running in between, so the destructor meets a decoder with four lines
            // of audio given to it.
            decoder->push(raw_bytes(recording, QAudioFormat::Float));
            decoder->finish();
        }
        // Runs the event loop after the decoder's end, so that a signal still on its way would be
        // counted.
        QTest::qWait(100);
        QCOMPARE(heard->size(), 0);
        delete heard;
    }
};

QTEST_MAIN(HeardAudioTest)
#include "heard_audio_test.moc"
