/*
 * Collects bytes in a temporary file without a name and later streams them to a callback in blocks
 * of at most 64 KiB. The first system error is kept in a field shared by the methods, and from
 * then on both writing and copying out refuse to work.
 */
#include "output/spool_file.hpp"

#include "output/atomic_file.hpp"

#include <QDir>
#include <QFile>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace orvane::output {

SpoolFile::SpoolFile() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    descriptor_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, its name removed at once.
        QByteArray pattern = folder + "/orvane-spool-XXXXXX";
        descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor_ >= 0) {
            ::unlink(pattern.constData());
        }
    }
    if (descriptor_ < 0) {
        error_ = errno;
    }
}

SpoolFile::~SpoolFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool SpoolFile::fail() {
    // Takes errno as it stands, so this has to run straight after the call that failed.
    error_ = errno;
    return false;
}

bool SpoolFile::write(std::string_view bytes) {
    if (error_ != 0) {
        return false;
    }
    return write_all_bytes(descriptor_, bytes) || fail();
}

bool SpoolFile::copy_out(const std::function<bool(std::string_view)>& take) {
    if (error_ != 0) {
        return false;
    }
    std::array<char, 1 << 16> block{};
    for (off_t at = 0;;) {
        // Reading at an explicit offset leaves the descriptor's own position at the end, where the
        // next write belongs.
        const ssize_t got = ::pread(descriptor_, block.data(), block.size(), at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fail();
        }
        if (got == 0) {
            return true;
        }
        if (!take(std::string_view(block.data(), static_cast<std::size_t>(got)))) {
            // The error stays 0 here, which lets the caller tell its own refusal from a failed
            // read.
            return false;
        }
        at += got;
    }
}

} // namespace orvane::output
