#include "output/named_file.hpp"

#include "output/atomic_file.hpp"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::output {

namespace {

FileIdentity identity(const struct stat& info) {
    return {info.st_dev, info.st_ino, S_ISREG(info.st_mode)};
}

/// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int value = -1;
    ~Descriptor() {
        if (value >= 0) {
            ::close(value);
        }
    }
};

/// Writes `bytes` into a device or pipe already open on `descriptor`.
WriteResult write_in_place(const QString& path, int descriptor, const QByteArray& bytes) {
    if (!write_all_bytes(descriptor, bytes)) {
        return write_failure(path, write_failure_reason(errno, path));
    }
    return write_success(path);
}

/// Links followed one after the other before a chain counts as a loop, as the system counts.
constexpr int MaxLinkHops = 40;

/// Whether every link on the way from `name` may be followed: not one that another user left in
/// a folder where everybody may make files and only owners remove them (/tmp), unless that user
/// owns the folder. The system applies the same rule where fs.protected_symlinks is on; it is
/// applied here as well, for systems where it is off.
bool links_may_be_followed(QByteArray name) {
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat link {};
        if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return true;
        }
        const QByteArray folder =
            QFile::encodeName(QFileInfo(QFile::decodeName(name)).absolutePath());
        struct stat holder {};
        if (::stat(folder.constData(), &holder) != 0) {
            return false;
        }
        const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
        if (shared && link.st_uid != ::geteuid() && link.st_uid != holder.st_uid) {
            return false;
        }
        std::array<char, PATH_MAX> target{};
        const ssize_t size = ::readlink(name.constData(), target.data(), target.size() - 1);
        if (size < 0) {
            return false;
        }
        const QByteArray next(target.data(), size);
        name = next.startsWith('/') ? next : folder + '/' + next;
    }
    return false;
}

/// Writes through the link `path`, which must lead to a plain file the user may write.
WriteResult write_through_link(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    if (!links_may_be_followed(name)) {
        return write_failure(path,
                             QStringLiteral("It is a symbolic link another user left in a folder "
                                            "open to everybody; such a link is not followed."));
    }
    struct stat target {};
    if (::stat(name.constData(), &target) != 0) {
        return write_failure(
            path, errno == ENOENT ? QStringLiteral("It is a symbolic link to a file that does not "
                                                   "exist; a link is followed only to a file.")
                                  : write_failure_reason(errno, path));
    }
    if (S_ISDIR(target.st_mode)) {
        return write_failure(path, QStringLiteral("It is a link to a folder."));
    }
    // Opening for writing, without creating or emptying, lets the system decide whether this
    // user may follow the link and write its file; a pipe is opened as tee would, waiting.
    const int nonblocking = S_ISFIFO(target.st_mode) ? 0 : O_NONBLOCK;
    Descriptor file{::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | nonblocking)};
    if (file.value < 0) {
        return write_failure(path, write_failure_reason(errno, path));
    }
    struct stat opened {};
    if (::fstat(file.value, &opened) != 0) {
        return write_failure(path, write_failure_reason(errno, path));
    }
    if (!S_ISREG(opened.st_mode)) {
        ::fcntl(file.value, F_SETFL, ::fcntl(file.value, F_GETFL) & ~O_NONBLOCK);
        return write_in_place(path, file.value, bytes);
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(name.constData(), nullptr), &std::free);
    if (!resolved) {
        return write_failure(path, write_failure_reason(errno, path));
    }
    const QString real = QFile::decodeName(resolved.get());
    if (identity_of(real) != identity(opened)) {
        return write_failure(path, QStringLiteral("The link changed while it was followed."));
    }
    // Told by the name the user gave, not by the file the link leads to.
    WriteResult result = write_file_atomically(real, bytes);
    return result.ok ? write_success(path) : write_failure(path, std::move(result.reason));
}

} // namespace

std::optional<FileIdentity> identity_of(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return identity(info);
}

std::optional<FileIdentity> identity_of(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return std::nullopt;
    }
    return identity(info);
}

WriteResult write_named_file(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        return write_file_atomically(path, bytes);
    }
    if (S_ISLNK(info.st_mode)) {
        return write_through_link(path, bytes);
    }
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        return write_file_atomically(path, bytes);
    }
    Descriptor device{::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC)};
    if (device.value < 0) {
        return write_failure(path, write_failure_reason(errno, path));
    }
    return write_in_place(path, device.value, bytes);
}

} // namespace orvane::output
