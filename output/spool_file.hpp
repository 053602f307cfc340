#pragma once

#include <functional>
#include <string_view>

namespace orvane::output {

/// Bytes kept in an unnamed temporary file until they are handed on whole, so that output of any
/// length can wait for the end of a decode in bounded memory. The file has no name, so nothing
/// is left behind however the program ends.
class SpoolFile {
public:
    /// Opens the file in the system's folder for temporary files.
    SpoolFile();
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    /// Adds `bytes`; false once anything failed, with `error()` set.
    bool write(std::string_view bytes);

    /// Hands everything written to `take` in blocks, in order; false when reading back failed
    /// (`error()` set) or `take` said false.
    bool copy_out(const std::function<bool(std::string_view)>& take);

    /// 0 while all is well, else the system's error.
    int error() const { return error_; }

private:
    bool fail();

    int descriptor_ = -1;
    int error_ = 0;
};

} // namespace orvane::output
