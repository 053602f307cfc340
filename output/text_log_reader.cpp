/*
 * Loads a log as UTF-8 text or gives the reason it was refused. Opening by path leads to the
 * descriptor overload, which checks the kind and size of the file, reads to the end and hands the
 * bytes on for decoding. Text with a UTF-16 or UTF-32 byte order mark is converted, a UTF-8 mark
 * is dropped, and the result must then be free of control characters that text does not use.
 */
#include "output/text_log_reader.hpp"

#include "output/write_result.hpp"

#include <QByteArray>
#include <QFile>
#include <QStringConverter>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::output {

namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

TextLog failure(QString reason) {
    TextLog log;
    log.error = std::move(reason);
    return log;
}

QString too_large(qint64 max_bytes) {
    return QStringLiteral("Is larger than %1 MB; a beacon log is far smaller")
        .arg(max_bytes / (1024 * 1024));
}

/// Checks what `descriptor` is before anything is read from it.
std::optional<QString> refusal(int descriptor, const TextLogLimits& limits) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        return system_reason(errno);
    }
    // Tested before the regular-file rule, so that a folder gets its own message.
    if (S_ISDIR(info.st_mode)) {
        return QStringLiteral("Is a folder, not a file");
    }
    if (limits.regular_files_only && !S_ISREG(info.st_mode)) {
        return QStringLiteral("Is a device, pipe or socket, not a saved file");
    }
    // Only a regular file's size tells its length in advance; for a pipe or device the limit is
    // kept by the reading loop.
    if (limits.max_bytes && S_ISREG(info.st_mode) && info.st_size > *limits.max_bytes) {
        return too_large(*limits.max_bytes);
    }
    return std::nullopt;
}

} // namespace

QString binary_data_reason() {
    return QStringLiteral("Is not a text file: it holds binary data, as a recording or a picture "
                          "does (UTF-16 text needs a byte order mark). A beacon log is plain text");
}

bool looks_like_text(std::string_view text) {
    // Tab, LF, VT, FF and CR are the control characters a text may hold.
    constexpr std::uint32_t Allowed = 0x3E00U;
    // Checked a run at a time without a branch per byte: this reads every byte of every log.
    constexpr std::size_t Run = 4096;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t start = 0; start < text.size(); start += Run) {
        const std::size_t end = std::min(text.size(), start + Run);
        unsigned bad = 0;
        for (std::size_t i = start; i < end; ++i) {
            const unsigned b = bytes[i];
            // Bits 9 to 13 of the mask are set. For a tab (9) the shift brings a 1 to bit 0, the
            // inversion clears it and nothing is marked; for a NUL bit 0 is 0, becomes 1 and marks
            // the run. Bytes from 0x20 up give 0 on the left, so UTF-8 sequences pass, and the &
            // 0x1F keeps the shift below 32 for them. The other bits are noise, hence the test of
            // bit 0 alone.
            bad |= static_cast<unsigned>(b < 0x20U) & ~(Allowed >> (b & 0x1FU));
        }
        if ((bad & 1U) != 0) {
            return false;
        }
    }
    return true;
}

TextLog text_log_from_bytes(std::string bytes) {
    // The view shares the string's memory without copying, so the string must stay unchanged until
    // decoding is done.
    const QByteArray view =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const auto encoding = QStringConverter::encodingForData(view);
    // Without a mark no encoding is found, and the bytes are kept as they are.
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decode(*encoding, QStringConverter::Flag::Stateless);
        const QString text = decode(view);
        const bool utf32 = *encoding == QStringConverter::Utf32 ||
                           *encoding == QStringConverter::Utf32LE ||
                           *encoding == QStringConverter::Utf32BE;
        // A UTF-16 file of 7 bytes leaves a remainder of 1 and is refused.
        const std::size_t unit = utf32 ? 4 : 2;
        // The decoder keeps a lone last byte to itself and lets a lone surrogate through.
        if (decode.hasError() || bytes.size() % unit != 0 || !text.isValidUtf16()) {
            return failure(
                QStringLiteral("Is not valid %1 text")
                    .arg(QString::fromLatin1(QStringConverter::nameForEncoding(*encoding))));
        }
        const QByteArray utf8 = text.toUtf8();
        bytes.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    } else if (bytes.starts_with(Utf8ByteOrderMark)) {
        bytes.erase(0, Utf8ByteOrderMark.size());
    }
    // Has to follow the conversion: plain letters in UTF-16 contain zero bytes, which would count
    // as binary data.
    if (!looks_like_text(bytes)) {
        return failure(binary_data_reason());
    }
    TextLog log;
    log.ok = true;
    log.text = std::move(bytes);
    return log;
}

TextLog read_text_log(int descriptor, const TextLogLimits& limits) {
    if (const auto reason = refusal(descriptor, limits)) {
        return failure(*reason);
    }
    std::string bytes;
    std::array<char, 65536> block{};
    for (;;) {
        const ssize_t got = ::read(descriptor, block.data(), block.size());
        // A signal that interrupts the read is no failure, so the same read is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return failure(system_reason(errno));
        }
        if (got == 0) {
            break;
        }
        bytes.append(block.data(), static_cast<std::size_t>(got));
        // A file that grows while read, or one whose size the system does not tell.
        if (limits.max_bytes && static_cast<qint64>(bytes.size()) > *limits.max_bytes) {
            // Checked after each block, so memory goes past the limit by at most one block of
            // 65536 bytes.
            return failure(too_large(*limits.max_bytes));
        }
    }
    return text_log_from_bytes(std::move(bytes));
}

TextLog read_text_log(const QString& path, const TextLogLimits& limits) {
    // Not blocking, so that a pipe without a writer is refused instead of waited for.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NOCTTY | (limits.regular_files_only ? O_NONBLOCK : 0);
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags);
    if (descriptor < 0) {
        return failure(system_reason(errno));
    }
    // The overload called here leaves the descriptor open, so it is closed below whether or not
    // reading succeeded.
    TextLog log = read_text_log(descriptor, limits);
    ::close(descriptor);
    return log;
}

} // namespace orvane::output
