#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::output {

/// A beacon log read as text, or why it could not be read.
struct TextLog {
    bool ok = false;
    std::string text; ///< the log as UTF-8 (bytes that are not UTF-8 kept as they are), when ok
    QString error;    ///< the reason, when not ok
};

/// What a reader accepts besides the encoding rules, which are the same for every reader.
struct TextLogLimits {
    std::optional<qint64> max_bytes; ///< larger files are refused; no limit when absent
    bool regular_files_only = false; ///< refuse devices, pipes and sockets (never block on one)
};

/// False when `text` holds control characters other than tab, line and page breaks: the bytes of
/// a recording, a picture or UTF-16 without a byte order mark, not a log someone wrote.
bool looks_like_text(std::string_view text);

/// Why a log that does not `looks_like_text` is refused.
QString binary_data_reason();

/// Turns a log's bytes into UTF-8 text: a UTF-8 byte order mark is dropped, UTF-16 and UTF-32
/// with a byte order mark are converted. Text that does not `looks_like_text`, and UTF-16 or
/// UTF-32 that does not convert, are refused.
TextLog text_log_from_bytes(std::string bytes);

/// Reads the log at `path` with `text_log_from_bytes`'s rules; a folder is refused.
TextLog read_text_log(const QString& path, const TextLogLimits& limits = {});

/// Reads an open descriptor (standard input) to its end with the same rules.
TextLog read_text_log(int descriptor, const TextLogLimits& limits = {});

} // namespace orvane::output
