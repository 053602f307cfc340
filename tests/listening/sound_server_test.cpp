// What Listen says when there is no sound input: whether a sound server answered at all, and
// what to do. (Whether one answers is told by libpulse itself: tests/listening/sound_sources_test.)
#include "listening/sound_server.hpp"

#include <gtest/gtest.h>

namespace orvane::listening {
namespace {

TEST(NoInputDeviceText, SaysWhetherAServerAnsweredAndWhatToDo) {
    const QString no_server = no_input_device_text(false);
    EXPECT_TRUE(no_server.contains(QStringLiteral("No sound server answered")));
    EXPECT_TRUE(no_server.contains(QStringLiteral("PulseAudio or PipeWire")));
    EXPECT_TRUE(no_server.contains(QStringLiteral("pulseaudio --start")));
    EXPECT_TRUE(no_input_device_text(true).contains(QStringLiteral("no sound input device")));
}

} // namespace
} // namespace orvane::listening
