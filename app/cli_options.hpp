#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace orvane::cli {

/// What the command line asks `orvane-decode` to do.
struct Options {
    std::optional<std::string> input; ///< absent or "-" for standard input
    std::optional<std::string> csv;   ///< where to write the CSV file, if anywhere
    std::optional<std::string> audio; ///< recording to listen to instead of reading lines
    bool verbose = false;
    /// With `audio`: the confidence every character of a line needs for it to be printed.
    std::optional<double> min_confidence;
    bool json = false; ///< one JSON object per frame instead of the decoded text
    /// Add the frames to a logbook: the named file, or the settings' or default one when empty.
    std::optional<std::string> logbook;
    std::optional<std::string> start; ///< the recording's start as the user wrote it
    bool share = false;               ///< send the logbook's queued receptions instead
    bool dry_run = false;             ///< with `share`: print the requests, send nothing
    bool help = false;
    bool version = false;
};

/// A command line that makes no sense, with the reason.
struct UsageProblem {
    std::string message;
};

/// The short usage lines and the full help text.
extern const std::string_view Usage;
extern const std::string_view Help;

/// Reads the arguments (program name excluded).
std::variant<Options, UsageProblem> parse(std::span<const std::string_view> args);

} // namespace orvane::cli
