// A second program for the logbook tests: writes to a logbook while the test kills it, runs
// two of it at once, or fills its disk.
//
//   logbook_test_writer [--as-nobody] [--file-size-limit BYTES] open FILE
//   logbook_test_writer [--as-nobody] [--file-size-limit BYTES] add FILE COUNT FIRST_MS SOURCE
//
// "add" logs COUNT receptions from the live input SOURCE, `Spacing` ms apart from FIRST_MS, and
// prints "committed N" after each; a failure is printed as "failed: message" and the program
// carries on to the end.
#include "logbook/logbook.hpp"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using orvane::logbook::Logbook;
using orvane::logbook::LogbookError;
using orvane::logbook::Reception;
using orvane::logbook::SourceKind;

/// Takes the rights of an ordinary user, so that file permissions apply to a root test run.
bool become_nobody() {
    if (geteuid() != 0) {
        return true;
    }
    const passwd* nobody = getpwnam("nobody");
    return nobody && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

bool limit_file_size(long long bytes) {
    std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit then fails instead of killing
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

/// Far enough apart that no two receptions count as the same one.
constexpr long long Spacing = 3000;

int add(Logbook& logbook, int count, long long first_ms, const QString& source) {
    for (int i = 0; i < count; ++i) {
        Reception r;
        r.line = QStringLiteral("T1KCAJXA05");
        r.heard_utc_ms = first_ms + Spacing * i;
        r.source_kind = SourceKind::Live;
        r.source_name = source;
        try {
            logbook.add(r);
            std::printf("committed %d\n", i + 1);
        } catch (const LogbookError& e) {
            std::printf("failed: %s\n", e.what());
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--as-nobody") == 0) {
            if (!become_nobody()) {
                std::perror("cannot become nobody");
                return 3;
            }
        } else if (std::strcmp(argv[i], "--file-size-limit") == 0 && i + 1 < argc) {
            if (!limit_file_size(std::atoll(argv[++i]))) {
                std::perror("cannot limit the file size");
                return 3;
            }
        } else {
            return 2;
        }
    }
    if (argc - i < 2) {
        return 2;
    }
    const char* command = argv[i];
    const QString file = QString::fromLocal8Bit(argv[i + 1]);
    std::unique_ptr<Logbook> logbook;
    try {
        logbook = Logbook::open(file);
    } catch (const LogbookError& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    if (std::strcmp(command, "open") == 0) {
        std::printf("opened\n");
        return 0;
    }
    if (std::strcmp(command, "add") == 0 && argc - i == 5) {
        return add(*logbook, std::atoi(argv[i + 2]), std::atoll(argv[i + 3]),
                   QString::fromLocal8Bit(argv[i + 4]));
    }
    return 2;
}
