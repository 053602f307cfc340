#include "listening/sound_server.hpp"

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvane::listening {

namespace {

bool socket_answers(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    const bool answered =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return answered;
}

} // namespace

bool sound_server_answers(const Environment& environment) {
    if (const char* server = environment("PULSE_SERVER"); server != nullptr && *server != '\0') {
        const std::string named(server);
        if (named.starts_with("unix:")) {
            return socket_answers(named.substr(5));
        }
        return named.starts_with('/') ? socket_answers(named) : true;
    }
    const char* runtime = environment("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && *runtime != '\0'
                                   ? std::string(runtime)
                                   : "/run/user/" + std::to_string(::getuid());
    return socket_answers(folder + "/pulse/native");
}

QString no_input_device_text(bool server_answers) {
    if (!server_answers) {
        return QStringLiteral(
            "No sound server answered: listening needs PulseAudio or PipeWire. Start one (on "
            "a desktop it starts at login; else run \"systemctl --user start pipewire "
            "pipewire-pulse\" or \"pulseaudio --start\") and tick Listen again.");
    }
    return QStringLiteral("The sound server offers no sound input device: connect a "
                          "microphone or line input, or choose one in the sound settings.");
}

} // namespace orvane::listening
