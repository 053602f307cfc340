#include "app/decode_cli.hpp"

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

/// Puts a stand-in on each closed standard descriptor, so that no file opened later takes its
/// number: the stand-in is open the wrong way round, so using it fails as the closed one would.
void hold_closed_standard_descriptors() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) == -1) {
            const int mode = descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY;
            const int stand_in = ::open("/dev/null", mode | O_CLOEXEC);
            if (stand_in >= 0 && stand_in != descriptor) {
                ::dup2(stand_in, descriptor);
                ::close(stand_in);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    hold_closed_standard_descriptors();
    // Past a file size limit a write then fails with EFBIG and is reported like a full disk,
    // instead of the signal ending the program with the earlier output half replaced.
    std::signal(SIGXFSZ, SIG_IGN);
    std::ios::sync_with_stdio(false);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return static_cast<int>(orvane::cli::run(args, std::cin, std::cout, std::cerr));
}
