#include "output/atomic_file.hpp"

#include "output/write_result.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::output {

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

/// Why a name that something holds may not be replaced, or nothing when it is a plain file.
std::optional<QString> not_plain_file(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) {
        return QStringLiteral("It is a symbolic link; only a plain file of this name is replaced, "
                              "and a link is never followed. Remove or rename the link.");
    }
    if (S_ISDIR(info.st_mode)) {
        return QStringLiteral("It is a folder.");
    }
    if (!S_ISREG(info.st_mode)) {
        return QStringLiteral("It is a device, pipe or socket, not a plain file; it is left as "
                              "it is.");
    }
    return std::nullopt;
}

} // namespace

/// The file that becomes the target once complete. It has no name while it is written, so that
/// nothing is left behind however the program ends, and gets a hidden one beside the target when
/// complete; where the file system has no unnamed files, it has that name from the start and is
/// removed when given up.
class TempFile {
public:
    TempFile(const QString& folder, const QString& name) : folder_(folder), name_(name) {
        descriptor_ = ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        unnamed_ = descriptor_ >= 0;
        if (descriptor_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            name_hidden([this](const QByteArray& path) {
                descriptor_ = ::open(path.constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
                return descriptor_ >= 0;
            });
        }
        if (descriptor_ < 0) {
            error_ = errno;
        }
    }
    ~TempFile() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        if (!path_.isEmpty()) {
            ::unlink(path_.constData());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    /// 0 when the file is open, else the system's error.
    int error() const { return error_; }
    const QByteArray& path() const { return path_; }

    /// Gives the file the permissions of the one it replaces; false with `error()` set.
    bool keep_mode_of(const struct stat& existing) {
        return ::fchmod(descriptor_, existing.st_mode & 07777) == 0 || fail();
    }

    /// Writes all of `bytes`; false with `error()` set.
    bool write(std::string_view bytes) {
        if (!write_all_bytes(descriptor_, bytes)) {
            return fail();
        }
        written_ += static_cast<off_t>(bytes.size());
        if (written_ - on_the_way_ >= WriteBehind) {
            // Sends what is written to the disk while the rest is still coming, so that the
            // fsync at the end waits for the last part only. Only a start: a failure to write
            // is told by that fsync.
            ::sync_file_range(descriptor_, on_the_way_, written_ - on_the_way_,
                              SYNC_FILE_RANGE_WRITE);
            on_the_way_ = written_;
        }
        return true;
    }

    /// Puts what was written on disk, gives the file its hidden name and closes it; false with
    /// `error()` set.
    bool finish() {
        if (::fsync(descriptor_) != 0) {
            return fail();
        }
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(descriptor_);
        if (unnamed_ && !name_hidden([&self](const QByteArray& path) {
                return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(),
                                AT_SYMLINK_FOLLOW) == 0;
            })) {
            return fail();
        }
        const int closed = ::close(descriptor_);
        descriptor_ = -1;
        return closed == 0 || fail();
    }

    /// The file is now the target: nothing to remove any more.
    void release() { path_.clear(); }

private:
    bool fail() {
        error_ = errno;
        return false;
    }

    /// Gives `path_` a hidden name beside the target that `make` claims, another while a name is
    /// taken; false with errno set.
    bool name_hidden(const std::function<bool(const QByteArray&)>& make) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString suffix =
                QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFULL, 36);
            path_ = encoded(
                QDir(folder_).filePath(QLatin1Char('.') + name_ + QLatin1Char('.') + suffix));
            if (make(path_)) {
                return true;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        const int error = errno;
        path_.clear();
        errno = error;
        return false;
    }

    static constexpr off_t WriteBehind = off_t{1} << 20;

    QString folder_;
    QString name_;
    bool unnamed_ = false;
    QByteArray path_; ///< the hidden name, once it has one
    int descriptor_ = -1;
    int error_ = 0;
    off_t written_ = 0;
    off_t on_the_way_ = 0; ///< sent to the disk before the fsync
};

namespace {

/// Claims `target` for the finished `temp` without replacing anything; false with errno set.
bool link_without_replacing(const QByteArray& temp, const QByteArray& target) {
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    // File systems without the no-replace rename still refuse to link over an existing name.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    return ::link(temp.constData(), target.constData()) == 0;
}

} // namespace

WriteResult write_failure(const QString& path, QString reason) {
    WriteResult result;
    result.path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    result.reason = std::move(reason);
    return result;
}

WriteResult write_success(const QString& path) {
    WriteResult result = write_failure(path, QString());
    result.ok = true;
    return result;
}

bool write_all_bytes(int descriptor, const QByteArray& bytes) {
    return write_all_bytes(
        descriptor, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool write_all_bytes(int descriptor, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

QString write_failure_reason(int error, const QString& path) {
    if (error == EROFS) {
        return QStringLiteral("The folder %1 is on a read-only file system (%2).")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), system_reason(error));
    }
    return system_reason(error);
}

AtomicFileWriter::AtomicFileWriter(const QString& path) : path_(path) {
    const QByteArray target = encoded(path);
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0) {
        existing_ = existing;
    } else if (errno != ENOENT) {
        fail(errno);
        return;
    }
    if (existing_) {
        if (const auto refusal = not_plain_file(*existing_)) {
            failure_ = write_failure(path, *refusal);
            return;
        }
        // A file its owner made read-only stays as it is, though the folder would let it go.
        if (::access(target.constData(), W_OK) != 0) {
            failure_ = write_failure(
                path,
                errno == EROFS
                    ? write_failure_reason(errno, path)
                    : QStringLiteral("The file is read-only (%1).").arg(system_reason(errno)));
            return;
        }
    }
    const QFileInfo info(path);
    temp_ = std::make_unique<TempFile>(info.absolutePath(), info.fileName());
    if (temp_->error() != 0) {
        fail(temp_->error());
    } else if (existing_ && !temp_->keep_mode_of(*existing_)) {
        fail(temp_->error());
    }
}

AtomicFileWriter::~AtomicFileWriter() = default;

bool AtomicFileWriter::fail(int error) {
    failure_ = write_failure(path_, write_failure_reason(error, path_));
    // Removed at once: a full disk gets its room back while the rest is still coming.
    temp_.reset();
    return false;
}

bool AtomicFileWriter::write(std::string_view bytes) {
    if (failure_) {
        return false;
    }
    return temp_->write(bytes) || fail(temp_->error());
}

WriteResult AtomicFileWriter::commit() {
    if (failure_) {
        return *failure_;
    }
    if (!temp_->finish()) {
        fail(temp_->error());
        return *failure_;
    }
    // Checked again just before: rename replaces a link put there meanwhile, never its target.
    const QByteArray target = encoded(path_);
    struct stat now {};
    if (::lstat(target.constData(), &now) == 0) {
        if (const auto refusal = not_plain_file(now)) {
            failure_ = write_failure(path_, *refusal);
            temp_.reset();
            return *failure_;
        }
    }
    if (::rename(temp_->path().constData(), target.constData()) != 0) {
        fail(errno);
        return *failure_;
    }
    temp_->release();
    temp_.reset();
    return write_success(path_);
}

WriteResult write_file_atomically(const QString& path, const QByteArray& bytes) {
    AtomicFileWriter file(path);
    file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return file.commit();
}

WriteResult write_new_file_atomically(const std::function<QString(int)>& candidate, int count,
                                      const QByteArray& bytes) {
    const QString first = candidate(1);
    const QFileInfo info(first);
    TempFile temp(info.absolutePath(), info.fileName());
    if (temp.error() != 0) {
        return write_failure(first, write_failure_reason(temp.error(), first));
    }
    if (!temp.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) ||
        !temp.finish()) {
        return write_failure(first, write_failure_reason(temp.error(), first));
    }
    for (int n = 1; n <= count; ++n) {
        const QString name = candidate(n);
        if (link_without_replacing(temp.path(), encoded(name))) {
            ::unlink(temp.path().constData()); // left by the link fallback only
            temp.release();
            return write_success(name);
        }
        if (errno != EEXIST) {
            return write_failure(name, write_failure_reason(errno, name));
        }
    }
    return write_failure(first, QStringLiteral("Every file name for this day is taken"));
}

} // namespace orvane::output
