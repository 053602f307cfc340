#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace orvane::cli {

/// Exit statuses of `orvane-decode`.
enum class ExitStatus : int {
    Ok = 0,
    InputError = 1,
    OutputError = 1, ///< the CSV file could not be written
    UsageError = 2,
    SharingError = 1, ///< sharing was not possible, or some receptions stay queued
};

/// Runs `orvane-decode` with `args` (program name excluded) on the given streams.
ExitStatus run(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
               std::ostream& err);

} // namespace orvane::cli
