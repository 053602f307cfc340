#pragma once

#include "output/write_result.hpp"

#include <QString>
#include <memory>
#include <optional>
#include <string_view>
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

class AtomicFileWriter;
class SpoolFile;

/// A file the user named on purpose, written a block at a time. A plain file is replaced as a
/// whole on commit (`AtomicFileWriter`); a symbolic link is followed only to a plain file the
/// user may write anyway (the system's own rules for opening it decide), which is then replaced
/// as a whole; a device, pipe or socket is written in place, as `tee` would, but only on commit:
/// until then the bytes wait in an unnamed temporary file, so that a decode given up sends
/// nothing there. Every outcome is told by the name the user gave.
class NamedFileWriter {
public:
    /// Decides how `path` is written and opens what it needs; a refusal is kept for `commit`.
    explicit NamedFileWriter(const QString& path);
    ~NamedFileWriter();
    NamedFileWriter(const NamedFileWriter&) = delete;
    NamedFileWriter& operator=(const NamedFileWriter&) = delete;

    /// Adds `bytes`; false once anything failed, the reason kept for `commit`.
    bool write(std::string_view bytes);

    /// Puts the file in place, or the bytes into the device; the outcome either way.
    WriteResult commit();

private:
    void follow_link();
    void write_in_place(int device);
    bool fail(int error);

    QString path_;
    std::unique_ptr<AtomicFileWriter> replaced_;
    int device_ = -1;
    std::unique_ptr<SpoolFile> spool_;
    std::optional<WriteResult> failure_;
};

} // namespace orvane::output
