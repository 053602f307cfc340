#pragma once

#include "app/decode_cli.hpp"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvane::cli {

/// What one run of the command-line program gave.
struct CliRun {
    ExitStatus status;
    std::string out;
    std::string err;
};

/// Runs the command-line program with `args` and `input` on its standard input.
inline CliRun run_cli(std::vector<std::string_view> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const ExitStatus status = run(args, in, out, err);
    return {status, out.str(), err.str()};
}

#ifdef ORVANE_DECODE_PROGRAM
/// Where a standard stream of the program's own process comes from or goes to.
struct StreamSource {
    enum class Kind { Captured, File, Closed } kind = Kind::Captured;
    std::string path; ///< for File

    static StreamSource file(std::string path) { return {Kind::File, std::move(path)}; }
    static StreamSource closed() { return {Kind::Closed, {}}; }
};

/// How the program's process is started.
struct ProcessSetup {
    StreamSource in;  ///< Captured: an empty standard input
    StreamSource out; ///< Captured: collected into CliRun::out
    std::optional<rlim_t> file_size_limit;
    std::vector<std::string> wrapper; ///< a command the program's command line is appended to
};

/// Runs the built `orvane-decode` as a process of its own, so that its real standard streams,
/// signals and limits take part; a crash gives 128 + the signal's number.
inline CliRun run_program(const std::vector<std::string>& args, const ProcessSetup& setup = {}) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("orvane_cli_run_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string out_path = (folder / "stdout").string();
    const std::string err_path = (folder / "stderr").string();

    std::vector<std::string> command = setup.wrapper;
    command.emplace_back(ORVANE_DECODE_PROGRAM);
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string in_path =
        setup.in.kind == StreamSource::Kind::File ? setup.in.path : std::string("/dev/null");
    const std::string to_path =
        setup.out.kind == StreamSource::Kind::File ? setup.out.path : out_path;

    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        const auto put = [](const char* path, int flags, int target) {
            const int descriptor = ::open(path, flags, 0644);
            if (descriptor < 0 || ::dup2(descriptor, target) < 0) {
                ::_exit(125);
            }
            ::close(descriptor);
        };
        put(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        if (setup.in.kind == StreamSource::Kind::Closed) {
            ::close(STDIN_FILENO);
        } else {
            put(in_path.c_str(), O_RDONLY, STDIN_FILENO);
        }
        if (setup.out.kind == StreamSource::Kind::Closed) {
            ::close(STDOUT_FILENO);
        } else {
            put(to_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        }
        // The test process may ignore the signal; the program must do so on its own.
        ::signal(SIGXFSZ, SIG_DFL);
        if (setup.file_size_limit) {
            const rlimit limit{*setup.file_size_limit, *setup.file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    const int code =
        WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    const auto text = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    CliRun run{static_cast<ExitStatus>(code),
               setup.out.kind == StreamSource::Kind::Captured ? text(out_path) : "",
               text(err_path)};
    fs::remove_all(folder);
    return run;
}

#endif

} // namespace orvane::cli
