#include "output/text_log_stream.hpp"

#include "output/text_log_reader.hpp"
#include "output/write_result.hpp"

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::output {

namespace {

constexpr std::size_t BlockSize = 1 << 16;
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

/// True when `bytes` starts with a byte order mark of UTF-16 or UTF-32.
bool wide_byte_order_mark(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
           bytes.starts_with(std::string_view("\x00\x00\xFE\xFF", 4));
}

/// Reads up to `size` bytes; -1 with errno on failure.
ssize_t read_some(int descriptor, char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(descriptor, into, size);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

} // namespace

TextLogStream::TextLogStream(const QString& path) {
    descriptor_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) {
        fail(system_reason(errno));
    }
    owned_ = descriptor_ >= 0;
}

TextLogStream::TextLogStream(int descriptor) : descriptor_(descriptor) {}

TextLogStream::TextLogStream(std::istream& stream) : stream_(&stream) {}

TextLogStream::~TextLogStream() {
    if (owned_) {
        ::close(descriptor_);
    }
}

bool TextLogStream::fail(QString reason) {
    error_ = std::move(reason);
    done_ = true;
    block_.clear();
    return false;
}

bool TextLogStream::read_block() {
    block_.resize(BlockSize);
    std::size_t got = 0;
    if (stream_ != nullptr) {
        // istream::read turns a failing read into badbit instead of letting it escape.
        stream_->read(block_.data(), static_cast<std::streamsize>(block_.size()));
        got = static_cast<std::size_t>(stream_->gcount());
        if (stream_->bad()) {
            return fail(QStringLiteral("read error"));
        }
    } else {
        const ssize_t n = read_some(descriptor_, block_.data(), block_.size());
        if (n < 0) {
            return fail(system_reason(errno));
        }
        got = static_cast<std::size_t>(n);
    }
    block_.resize(got);
    done_ = got == 0;
    return true;
}

bool TextLogStream::start() {
    started_ = true;
    if (done_) {
        return false;
    }
    struct stat info {};
    if (stream_ == nullptr) {
        if (fstat(descriptor_, &info) != 0) {
            return fail(system_reason(errno));
        }
        if (S_ISDIR(info.st_mode)) {
            return fail(QStringLiteral("Is a folder, not a file"));
        }
    }
    if (!read_block()) {
        return false;
    }
    // A pipe may hand out fewer bytes than a byte order mark has.
    while (!done_ && block_.size() < 4) {
        std::string first = std::move(block_);
        if (!read_block()) {
            return false;
        }
        block_.insert(0, first);
    }
    done_ = false;
    if (wide_byte_order_mark(block_)) {
        // Converted as a whole, as the window reads such a file: they are rare and small.
        std::string bytes = std::move(block_);
        while (!done_) {
            if (!read_block()) {
                return false;
            }
            bytes += block_;
        }
        TextLog log = text_log_from_bytes(std::move(bytes));
        if (!log.ok) {
            return fail(log.error);
        }
        block_ = std::move(log.text);
        whole_ = true;
        return true;
    }
    if (stream_ == nullptr && S_ISREG(info.st_mode)) {
        // The whole file is checked before anything of it is used; it is read again from the
        // system's cache after.
        if (!looks_like_text(block_)) {
            return fail(binary_data_reason());
        }
        std::string scan(BlockSize, '\0');
        off_t at = static_cast<off_t>(block_.size());
        for (;;) {
            const ssize_t n = ::pread(descriptor_, scan.data(), scan.size(), at);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return fail(system_reason(errno));
            }
            if (n == 0) {
                break;
            }
            if (!looks_like_text(std::string_view(scan.data(), static_cast<std::size_t>(n)))) {
                return fail(binary_data_reason());
            }
            at += n;
        }
        checked_bytes_ = static_cast<std::uint64_t>(at);
    }
    if (std::string_view(block_).starts_with(Utf8ByteOrderMark)) {
        block_.erase(0, Utf8ByteOrderMark.size());
        read_bytes_ = Utf8ByteOrderMark.size();
    }
    return true;
}

std::string_view TextLogStream::next() {
    if (!started_) {
        if (!start()) {
            return {};
        }
    } else if (whole_ || done_ || !read_block()) {
        done_ = true;
        return {};
    }
    // What the check of a whole plain file has seen is not checked again, only what it grew by.
    read_bytes_ += block_.size();
    if (read_bytes_ > checked_bytes_ && !looks_like_text(block_)) {
        return fail(binary_data_reason()), std::string_view();
    }
    return block_;
}

} // namespace orvane::output
