#pragma once

#include <QString>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace orvane::output {

/// A beacon log read a block at a time with `read_text_log`'s rules, so that a log of any length
/// is read in bounded memory.
///
/// A plain file is checked whole for binary data before its first block is handed out, so that
/// it is refused before anything is done with it, as `read_text_log` refuses it; a pipe or device
/// is checked block by block. UTF-16 and UTF-32 (which have a byte order mark) are read whole and
/// converted, as `read_text_log` does.
class TextLogStream {
public:
    /// Reads the file at `path`.
    explicit TextLogStream(const QString& path);
    /// Reads an open descriptor (standard input), which stays open.
    explicit TextLogStream(int descriptor);
    /// Reads a stream (a test's text).
    explicit TextLogStream(std::istream& stream);
    ~TextLogStream();
    TextLogStream(const TextLogStream&) = delete;
    TextLogStream& operator=(const TextLogStream&) = delete;

    /// The next piece of the log as UTF-8; empty at its end or when it could not be read.
    std::string_view next();

    /// Why the log could not be read; empty while it can.
    const QString& error() const { return error_; }

private:
    bool start();
    bool read_block();
    bool fail(QString reason);

    int descriptor_ = -1;
    bool owned_ = false;
    std::istream* stream_ = nullptr;
    bool started_ = false;
    bool whole_ = false; ///< the log was read and converted whole; `block_` holds it
    bool done_ = false;
    std::string block_;
    std::uint64_t read_bytes_ = 0;    ///< handed out so far, a byte order mark included
    std::uint64_t checked_bytes_ = 0; ///< checked for binary data before the first block
    QString error_;
};

} // namespace orvane::output
