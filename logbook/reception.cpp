/*
 * Translates source kinds and share states to and from the names stored for them. One table per
 * enum serves both directions through a pair of templates, so the two directions cannot disagree.
 */
#include "logbook/reception.hpp"

#include <array>
#include <utility>

namespace orvane::logbook {

namespace {

// Rows already in a logbook hold these texts, so a changed name would no longer be recognised when
// they are read back. A new kind needs an entry here and a larger array size.
const std::array<std::pair<SourceKind, QString>, 4> SourceKindNames = {{
    {SourceKind::Typed, QStringLiteral("typed")},
    {SourceKind::TextLog, QStringLiteral("text_log")},
    {SourceKind::Recording, QStringLiteral("recording")},
    {SourceKind::Live, QStringLiteral("live")},
}};

const std::array<std::pair<ShareState, QString>, 4> ShareStateNames = {{
    {ShareState::NotShared, QStringLiteral("not_shared")},
    {ShareState::Queued, QStringLiteral("queued")},
    {ShareState::Shared, QStringLiteral("shared")},
    {ShareState::Rejected, QStringLiteral("rejected")},
}};

template <typename Kind, std::size_t N>
QString name_of(const std::array<std::pair<Kind, QString>, N>& names, Kind kind) {
    for (const auto& [k, name] : names) {
        if (k == kind) {
            return name;
        }
    }
    // A value missing from the table gives a null string.
    return {};
}

template <typename Kind, std::size_t N>
std::optional<Kind> kind_of(const std::array<std::pair<Kind, QString>, N>& names,
                            const QString& name) {
    for (const auto& [k, known] : names) {
        // The match is exact, case included: "live" is found, "Live" gives nullopt.
        if (known == name) {
            return k;
        }
    }
    return std::nullopt;
}

} // namespace

QString source_kind_name(SourceKind kind) {
    return name_of(SourceKindNames, kind);
}

std::optional<SourceKind> source_kind_from_name(const QString& name) {
    return kind_of(SourceKindNames, name);
}

QString share_state_name(ShareState state) {
    return name_of(ShareStateNames, state);
}

std::optional<ShareState> share_state_from_name(const QString& name) {
    return kind_of(ShareStateNames, name);
}

} // namespace orvane::logbook
