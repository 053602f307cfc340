#pragma once

#include "output/write_result.hpp"

#include <QByteArray>
#include <QString>

namespace orvane::output {

/// Writes `bytes` to `path` as a whole or not at all: the file appears (or replaces an earlier
/// one) only once all bytes are on disk; on failure an earlier file stays as it was and no
/// partial file is left.
WriteResult write_file_atomically(const QString& path, const QByteArray& bytes);

} // namespace orvane::output
