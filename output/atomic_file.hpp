#pragma once

#include "output/write_result.hpp"

#include <QByteArray>
#include <QString>
#include <functional>

namespace orvane::output {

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
bool write_all_bytes(int descriptor, const QByteArray& bytes);

/// The outcome of a write that failed at `path` for `reason`, with the file's full native path.
WriteResult write_failure(const QString& path, QString reason);

/// The outcome of a write that put the whole file at `path`, with its full native path.
WriteResult write_success(const QString& path);

/// Why nothing can be written at `path` when the system said `error`: the system's words,
/// and for a read-only file system or folder, which one.
QString write_failure_reason(int error, const QString& path);

} // namespace orvane::output
