/*
 * Lists the server's sources over a connection that lives for one call, and builds the input menu
 * from such a listing. Two queries run one after the other; their callbacks fill the listing on
 * the loop's thread and signal, while finish() waits on the calling thread. The menu functions
 * work on the finished listing alone and do not contact the server.
 */
#include "listening/sound_sources.hpp"

#include "listening/pulse_connection.hpp"

#include <algorithm>
#include <pulse/introspect.h>
#include <pulse/thread-mainloop.h>

namespace orvane::listening {

namespace {

// Handed to the callbacks as their data pointer. It lives on the stack of list_sound_sources(), so
// its operation has to end before that function returns.
struct Query {
    pa_threaded_mainloop* loop;
    SoundSourceList* listing;
    bool done = false;
};

void server_info_seen(pa_context* /*context*/, const pa_server_info* info, void* data) {
    auto* query = static_cast<Query*>(data);
    // Without an answer the default name stays empty, but the query still counts as done, or
    // finish() would wait on.
    if (info != nullptr && info->default_source_name != nullptr) {
        query->listing->default_name = QString::fromUtf8(info->default_source_name);
    }
    query->done = true;
    pa_threaded_mainloop_signal(query->loop, 0);
}

void source_seen(pa_context* /*context*/, const pa_source_info* info, int end, void* data) {
    auto* query = static_cast<Query*>(data);
    // Called once per source and then once more with a nonzero end, which also marks a failure.
    // Sources added before that stay in the listing.
    if (end != 0 || info == nullptr) {
        query->done = true;
        pa_threaded_mainloop_signal(query->loop, 0);
        return;
    }
    SoundSource source;
    source.name = QString::fromUtf8(info->name);
    source.description = info->description != nullptr && *info->description != '\0'
                             ? QString::fromUtf8(info->description)
                             : source.name;
    // A source that is not a monitor has the invalid index here.
    source.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
    query->listing->sources.push_back(std::move(source));
}

/// Runs `operation` (started under `lock`) to its end.
void finish(PulseLock& lock, pa_operation* operation, Query& query) {
    if (operation == nullptr) {
        return;
    }
    // The operation's state is checked too, because one that was cancelled does not call back and
    // so leaves done false.
    while (!query.done && pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        lock.wait();
    }
    pa_operation_unref(operation);
}

} // namespace

SoundSourceList list_sound_sources() {
    SoundSourceList listing;
    const PulseConnection connection;
    if (connection.problem()) {
        return listing;
    }
    listing.server_answered = true;
    // Declared after the connection, so the lock is released before the connection's destructor
    // stops the loop.
    PulseLock lock(connection);
    Query server{connection.loop(), &listing};
    finish(lock, pa_context_get_server_info(connection.context(), server_info_seen, &server),
           server);
    Query sources{connection.loop(), &listing};
    finish(lock, pa_context_get_source_info_list(connection.context(), source_seen, &sources),
           sources);
    return listing;
}

QString source_description(const SoundSourceList& listing, const QString& name) {
    const auto found = std::find_if(listing.sources.begin(), listing.sources.end(),
                                    [&name](const SoundSource& s) { return s.name == name; });
    return found != listing.sources.end() ? found->description : name;
}

std::vector<InputChoice> input_choices(const SoundSourceList& listing, const QString& chosen,
                                       const QString& chosen_description) {
    std::vector<InputChoice> choices;
    QString default_label = QStringLiteral("System Default");
    if (!listing.default_name.isEmpty()) {
        default_label +=
            QStringLiteral(" (%1)").arg(source_description(listing, listing.default_name));
    }
    // An empty source name stands for the default, so this entry is ticked when nothing else was
    // chosen.
    choices.push_back({default_label, QString(), true, chosen.isEmpty()});
    bool chosen_present = chosen.isEmpty();
    for (const SoundSource& source : listing.sources) {
        choices.push_back({source.description, source.name, true, source.name == chosen});
        chosen_present = chosen_present || source.name == chosen;
    }
    // Without an answer the list is empty and says nothing about whether the source exists. With
    // two sources listed and a third one chosen, the menu gets four entries, the last one ticked
    // and marked as not present.
    if (!chosen_present && listing.server_answered) {
        choices.push_back({QStringLiteral("%1 (not present)")
                               .arg(chosen_description.isEmpty() ? chosen : chosen_description),
                           chosen, false, true});
    }
    return choices;
}

} // namespace orvane::listening
