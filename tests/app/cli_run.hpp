#pragma once

#include "app/decode_cli.hpp"

#include <sstream>
#include <string>
#include <string_view>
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

} // namespace orvane::cli
