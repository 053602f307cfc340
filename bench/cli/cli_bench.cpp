// orvane-decode run as the user runs it, a child process reading a log file, against the least
// work that prints the same (decode-floor), in one run: the time for 100,000 and 1,000,000
// frames, and the peak memory (maximum resident set, as time(1) tells it) for 5,000,000.
#include "bench/support/beacon_log.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

enum class Program { Cli, Floor };
enum class Output { Text, Csv, Json };

/// A folder of the run's own for the logs and outputs, removed when the run ends: the logs of
/// 5,000,000 frames alone take 60 MB.
const std::string& work_folder() {
    struct Folder {
        std::string path;
        Folder() {
            std::string pattern = "/tmp/orvane-cli-bench-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr) {
                std::abort();
            }
            path = pattern;
        }
        ~Folder() {
            std::error_code error;
            std::filesystem::remove_all(path, error);
            if (error) {
                std::fprintf(stderr, "could not remove %s: %s\n", path.c_str(),
                             error.message().c_str());
            }
        }
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;
    };
    static const Folder folder;
    return folder.path;
}

/// The benchmarks' log of `frames` frames as a file with LF line ends, written once.
const std::string& log_file(int frames) {
    static std::map<int, std::string> files;
    auto found = files.find(frames);
    if (found == files.end()) {
        const std::string path = work_folder() + "/log" + std::to_string(frames) + ".txt";
        std::ofstream(path, std::ios::binary) << orvane::bench::beacon_log(frames, "\n");
        found = files.emplace(frames, path).first;
    }
    return found->second;
}

struct Run {
    double seconds = 0.0;
    long peak_kib = 0;
    int status = -1;
};

/// Runs `program` on the log of `frames` frames, standard output into `stdout_path`.
Run run(Program program, Output output, int frames, const std::string& stdout_path,
        const std::string& csv_path) {
    // Started through time(1): a child started from this process would count this process's
    // own memory into its peak, as the exec that starts it is done in this process's memory.
    const std::string peak_file = work_folder() + "/peak";
    std::vector<std::string> args = {"/usr/bin/time",
                                     "-f",
                                     "%M",
                                     "-o",
                                     peak_file,
                                     program == Program::Cli ? ORVANE_DECODE_PATH
                                                             : DECODE_FLOOR_PATH};
    if (output == Output::Csv) {
        args.insert(args.end(), {"--csv", csv_path});
    } else if (output == Output::Json) {
        args.emplace_back("--json");
    }
    args.push_back(log_file(frames));
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run result;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return result;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream(peak_file) >> result.peak_kib;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// False, with the reason on `state`, when the floor does not print what orvane-decode prints.
bool same_output(benchmark::State& state, Output output, int frames) {
    const std::string folder = work_folder();
    run(Program::Cli, output, frames, folder + "/cli.out", folder + "/cli.csv");
    run(Program::Floor, output, frames, folder + "/floor.out", folder + "/floor.csv");
    if (contents(folder + "/cli.out") != contents(folder + "/floor.out") ||
        (output == Output::Csv &&
         contents(folder + "/cli.csv") != contents(folder + "/floor.csv"))) {
        state.SkipWithError("decode-floor does not print what orvane-decode prints");
        return false;
    }
    return true;
}

void BM_Decode(benchmark::State& state) {
    const auto program = static_cast<Program>(state.range(0));
    const auto output = static_cast<Output>(state.range(1));
    const int frames = static_cast<int>(state.range(2));
    ::setenv("LC_ALL", "C", 1);
    if (program == Program::Floor && !same_output(state, output, frames)) {
        return;
    }
    const std::string folder = work_folder();
    long peak = 0;
    for (auto _ : state) {
        const Run r = run(program, output, frames, "/dev/null", folder + "/bench.csv");
        if (r.status != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peak_kib);
    }
    state.counters["frames"] = frames;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

void programs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"floor", "output", "frames"});
    for (const int frames : {100'000, 1'000'000}) {
        for (const int output : {0, 1, 2}) {
            for (const int program : {0, 1}) {
                b->Args({program, output, frames});
            }
        }
    }
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

/// Peak memory, once each: text, CSV and JSON output of orvane-decode, and the floor's.
void peak_memory(benchmark::internal::Benchmark* b) {
    b->ArgNames({"floor", "output", "frames"});
    for (const auto& args : std::vector<std::vector<int64_t>>{
             {0, 0, 5'000'000}, {0, 1, 5'000'000}, {0, 2, 5'000'000}, {1, 0, 5'000'000}}) {
        b->Args(args);
    }
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Decode)->Apply(programs);
BENCHMARK(BM_Decode)->Name("BM_PeakMemory")->Apply(peak_memory);

} // namespace

BENCHMARK_MAIN();
