#pragma once

#include "decoding/frame_text.hpp"
#include "output/csv_writer.hpp"
#include "output/write_result.hpp"

#include <iosfwd>
#include <memory>
#include <string>

namespace orvane::output {
class NamedFileWriter;
class SpoolFile;
} // namespace orvane::output

namespace orvane::cli {

/// The CSV file of a decode, written as its frames come, in bounded memory: into the file the
/// user named, which is put in place only at the end; or, when that file is standard output
/// itself, into an unnamed temporary file copied out after the frames.
class CsvFile {
public:
    /// The file `name` (in the system's encoding), or `out` when that is standard output.
    CsvFile(const std::string& name, std::ostream& out);
    ~CsvFile();
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    /// Adds the line of one frame.
    void add(const FrameNumbers& frame);

    /// Writes what is left and puts the file in place; the outcome. A CSV file that is never
    /// finished is not written.
    output::WriteResult finish();

private:
    void write_gathered();

    std::ostream& out_;
    QString path_;
    output::CsvText text_;
    std::unique_ptr<output::NamedFileWriter> file_;
    std::unique_ptr<output::SpoolFile> after_frames_;
};

} // namespace orvane::cli
