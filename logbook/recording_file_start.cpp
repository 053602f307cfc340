/*
 * Finds when a recording on disk began from what its sound file tells. A given start makes opening
 * the file unnecessary; otherwise the stamp is parsed and handed on with the path. The guess uses
 * the length from the same facts.
 */
#include "logbook/recording_file_start.hpp"

#include "morse/recording_facts.hpp"

#include <QFile>
#include <QFileInfo>

namespace orvane::logbook {

namespace {

std::optional<morse::RecordingFacts> facts_of(const QString& path) {
    return morse::read_recording_facts(QFile::encodeName(path).toStdString());
}

} // namespace

RecordingStart start_of_recording_file(const QString& path, const std::optional<qint64>& given) {
    std::optional<qint64> stamped;
    if (!given) {
        // A stamp that does not parse leaves this empty, so the file name still gets its turn.
        if (const auto facts = facts_of(path); facts && facts->stamp) {
            stamped = start_from_stamp(QString::fromStdString(facts->stamp->date),
                                       QString::fromStdString(facts->stamp->time));
        }
    }
    return recording_start(given, stamped, path);
}

std::optional<qint64> guessed_start_of_recording_file(const QString& path) {
    const auto facts = facts_of(path);
    if (!facts) {
        return std::nullopt;
    }
    return start_guess(QFileInfo(path).lastModified(), facts->length_s);
}

} // namespace orvane::logbook
