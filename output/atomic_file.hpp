#pragma once

#include "output/write_result.hpp"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace orvane::output {

class TempFile;

/// A file written a block at a time that appears at its path (or replaces the plain file there)
/// only when committed, with the rules of `write_file_atomically`. Until then the blocks go to a
/// hidden file beside it; a failed write, or a writer dropped without commit, removes that file
/// and leaves an earlier one as it was.
class AtomicFileWriter {
public:
    /// Opens the hidden file beside `path`; a name that may not be replaced is refused at once.
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// Adds `bytes` to the file; false once anything failed, the reason kept for `commit`.
    bool write(std::string_view bytes);

    /// Puts the file at its path when every block was written; the outcome either way.
    WriteResult commit();

private:
    bool fail(int error);

    QString path_;
    std::optional<struct stat> existing_;
    std::unique_ptr<TempFile> temp_;
    std::optional<WriteResult> failure_;
};

/// Writes `bytes` to `path` as a whole or not at all: the file appears (or replaces an earlier
/// one) only once all bytes are on disk; on failure an earlier file stays as it was and no
/// partial file is left. Only a plain file is ever replaced: a symbolic link, folder, device,
/// pipe or socket of that name is refused, and a link is never followed.
WriteResult write_file_atomically(const QString& path, const QByteArray& bytes);

/// Writes `bytes` as a whole under the first of the names `candidate(1)`, `candidate(2)` …
/// `candidate(count)` that nothing holds, claimed atomically: two writers at the same moment
/// never get one name, and no file is ever replaced. All names lie in one folder.
WriteResult write_new_file_atomically(const std::function<QString(int)>& candidate, int count,
                                      const QByteArray& bytes);

/// Writes all of `bytes` to an open descriptor, again after a short write; false with errno set.
bool write_all_bytes(int descriptor, std::string_view bytes);
bool write_all_bytes(int descriptor, const QByteArray& bytes);

/// The outcome of a write that failed at `path` for `reason`, with the file's full native path.
WriteResult write_failure(const QString& path, QString reason);

/// The outcome of a write that put the whole file at `path`, with its full native path.
WriteResult write_success(const QString& path);

/// Why nothing can be written at `path` when the system said `error`: the system's words,
/// and for a read-only file system or folder, which one.
QString write_failure_reason(int error, const QString& path);

} // namespace orvane::output
