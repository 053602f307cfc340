#pragma once

#include "output/write_result.hpp"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace orvane::output {

/// Which file a name or descriptor leads to: the device and inode that hold it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool plain_file = false; ///< a regular file, not a device, pipe, socket or folder
    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return a.device == b.device && a.inode == b.inode;
    }
};

/// The file `path` leads to (links followed), or nothing when there is none.
std::optional<FileIdentity> identity_of(const QString& path);

/// The file an open descriptor leads to, or nothing when it is not open.
std::optional<FileIdentity> identity_of(int descriptor);

/// Writes `bytes` to a file the user named on purpose. A device, pipe or socket is written in
/// place, as `tee` would; a plain file is replaced as a whole (`write_file_atomically`); a
/// symbolic link is followed only to a plain file the user may write anyway (the system's own
/// rules for opening it decide), which is then replaced as a whole.
WriteResult write_named_file(const QString& path, const QByteArray& bytes);

} // namespace orvane::output
