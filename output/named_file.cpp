#include "output/named_file.hpp"

#include "output/atomic_file.hpp"
#include "output/spool_file.hpp"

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

NamedFileWriter::NamedFileWriter(const QString& path) : path_(path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        replaced_ = std::make_unique<AtomicFileWriter>(path);
    } else if (S_ISLNK(info.st_mode)) {
        follow_link();
    } else {
        write_in_place(::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    }
}

NamedFileWriter::~NamedFileWriter() {
    if (device_ >= 0) {
        ::close(device_);
    }
}

void NamedFileWriter::follow_link() {
    const QByteArray name = QFile::encodeName(path_);
    if (!links_may_be_followed(name)) {
        failure_ =
            write_failure(path_, QStringLiteral("It is a symbolic link another user left in a "
                                                "folder open to everybody; such a link is not "
                                                "followed."));
        return;
    }
    struct stat target {};
    if (::stat(name.constData(), &target) != 0) {
        failure_ = write_failure(
            path_, errno == ENOENT ? QStringLiteral("It is a symbolic link to a file that does "
                                                    "not exist; a link is followed only to a "
                                                    "file.")
                                   : write_failure_reason(errno, path_));
        return;
    }
    if (S_ISDIR(target.st_mode)) {
        failure_ = write_failure(path_, QStringLiteral("It is a link to a folder."));
        return;
    }
    // Opening for writing, without creating or emptying, lets the system decide whether this
    // user may follow the link and write its file; a pipe is opened as tee would, waiting.
    const int nonblocking = S_ISFIFO(target.st_mode) ? 0 : O_NONBLOCK;
    const int file = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | nonblocking);
    struct stat opened {};
    if (file < 0 || ::fstat(file, &opened) != 0) {
        fail(errno);
        if (file >= 0) {
            ::close(file);
        }
        return;
    }
    if (!S_ISREG(opened.st_mode)) {
        ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
        write_in_place(file);
        return;
    }
    ::close(file);
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(name.constData(), nullptr), &std::free);
    if (!resolved) {
        fail(errno);
        return;
    }
    const QString real = QFile::decodeName(resolved.get());
    if (identity_of(real) != identity(opened)) {
        failure_ = write_failure(path_, QStringLiteral("The link changed while it was followed."));
        return;
    }
    replaced_ = std::make_unique<AtomicFileWriter>(real);
}

void NamedFileWriter::write_in_place(int device) {
    if (device < 0) {
        fail(errno);
        return;
    }
    device_ = device;
    spool_ = std::make_unique<SpoolFile>();
    if (spool_->error() != 0) {
        fail(spool_->error());
    }
}

bool NamedFileWriter::fail(int error) {
    failure_ = write_failure(path_, write_failure_reason(error, path_));
    spool_.reset();
    return false;
}

bool NamedFileWriter::write(std::string_view bytes) {
    if (failure_) {
        return false;
    }
    if (replaced_) {
        return replaced_->write(bytes);
    }
    return spool_->write(bytes) || fail(spool_->error());
}

WriteResult NamedFileWriter::commit() {
    if (failure_) {
        return *failure_;
    }
    if (replaced_) {
        // Told by the name the user gave, not by the file a link leads to.
        WriteResult result = replaced_->commit();
        return result.ok ? write_success(path_) : write_failure(path_, std::move(result.reason));
    }
    int error = 0;
    const bool copied = spool_->copy_out([this, &error](std::string_view block) {
        if (write_all_bytes(device_, block)) {
            return true;
        }
        error = errno;
        return false;
    });
    if (!copied) {
        fail(error != 0 ? error : spool_->error());
        return *failure_;
    }
    return write_success(path_);
}

} // namespace orvane::output
