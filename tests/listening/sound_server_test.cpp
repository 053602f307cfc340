// Listen without a sound device says whether a sound server answered at all.
#include "listening/sound_server.hpp"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvane::listening {
namespace {

/// A folder standing for $XDG_RUNTIME_DIR, with a listening server socket when asked for.
class RuntimeFolder : public testing::Test {
protected:
    void listen_at(const std::string& path) {
        server_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::bind(server_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(server_, 1), 0);
    }
    void TearDown() override {
        if (server_ >= 0) {
            ::close(server_);
        }
    }
    bool answers(std::map<std::string, std::string> variables) const {
        return sound_server_answers([&](const char* name) -> const char* {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        });
    }

    QTemporaryDir folder_;
    std::string runtime_ = folder_.path().toStdString();
    int server_ = -1;
};

TEST_F(RuntimeFolder, NoServerWhereNothingListens) {
    EXPECT_FALSE(answers({{"XDG_RUNTIME_DIR", runtime_}}));
    EXPECT_FALSE(answers({{"PULSE_SERVER", "unix:" + runtime_ + "/none"}}));
}

TEST_F(RuntimeFolder, ServerAtTheRuntimeSocketOrTheNamedOne) {
    ASSERT_EQ(::mkdir((runtime_ + "/pulse").c_str(), 0700), 0);
    listen_at(runtime_ + "/pulse/native");
    EXPECT_TRUE(answers({{"XDG_RUNTIME_DIR", runtime_}}));
    EXPECT_TRUE(answers({{"PULSE_SERVER", "unix:" + runtime_ + "/pulse/native"}}));
    EXPECT_TRUE(answers({{"PULSE_SERVER", "tcp:radio.local"}})) << "only its use can tell";
}

TEST(NoInputDeviceText, SaysWhetherAServerAnsweredAndWhatToDo) {
    const QString no_server = no_input_device_text(false);
    EXPECT_TRUE(no_server.contains(QStringLiteral("No sound server answered")));
    EXPECT_TRUE(no_server.contains(QStringLiteral("PulseAudio or PipeWire")));
    EXPECT_TRUE(no_server.contains(QStringLiteral("pulseaudio --start")));
    EXPECT_TRUE(no_input_device_text(true).contains(QStringLiteral("no sound input device")));
}

} // namespace
} // namespace orvane::listening
