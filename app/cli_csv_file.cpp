#include "app/cli_csv_file.hpp"

#include "output/atomic_file.hpp"
#include "output/named_file.hpp"
#include "output/spool_file.hpp"

#include <QFile>
#include <QLocale>
#include <iostream>
#include <unistd.h>

namespace orvane::cli {

namespace {

/// Bytes gathered before they are written: few system calls, little memory.
constexpr std::size_t WriteBlock = 1 << 16;

} // namespace

CsvFile::CsvFile(const std::string& name, std::ostream& out)
    : out_(out), path_(QFile::decodeName(QByteArray::fromStdString(name))),
      text_(QLocale::system()) {
    const auto target = output::identity_of(path_);
    if (&out == &std::cout && target && target == output::identity_of(STDOUT_FILENO)) {
        after_frames_ = std::make_unique<output::SpoolFile>();
    } else {
        file_ = std::make_unique<output::NamedFileWriter>(path_);
    }
}

CsvFile::~CsvFile() = default;

void CsvFile::add(const FrameNumbers& frame) {
    text_.add(frame);
    if (text_.text().size() >= WriteBlock) {
        write_gathered();
    }
}

void CsvFile::write_gathered() {
    // A failure is kept by the writer and told by finish().
    if (file_) {
        file_->write(text_.text());
    } else {
        after_frames_->write(text_.text());
    }
    text_.text().clear();
}

output::WriteResult CsvFile::finish() {
    write_gathered();
    if (file_) {
        return file_->commit();
    }
    // Standard output failing is told with the frames' output, as for the frames themselves.
    after_frames_->copy_out([this](std::string_view block) {
        return static_cast<bool>(
            out_.write(block.data(), static_cast<std::streamsize>(block.size())));
    });
    if (after_frames_->error() != 0) {
        return output::write_failure(path_,
                                     output::write_failure_reason(after_frames_->error(), path_));
    }
    return output::write_success(path_);
}

} // namespace orvane::cli
