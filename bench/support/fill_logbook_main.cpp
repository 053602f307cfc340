// Fills a logbook with generated passes, for screenshots and trying the logbook window:
//   fill-logbook FILE [PASSES [RECEPTIONS_PER_PASS]]   (default: a month, 124 passes of 20)
#include "bench/support/logbook_filler.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <iostream>

// Returns 0 when the fill succeeds, 1 when opening or filling throws, and 2 when no file name is
// given.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::cerr << "usage: fill-logbook FILE [PASSES [RECEPTIONS_PER_PASS]]\n";
        return 2;
    }
    orvane::bench::FillPlan plan;
    // A fixed start gives every run the same dates: with the default spacing of six hours the
    // passes begin at 02:10, 08:10, 14:10 and 20:10 UTC.
    plan.first_pass_utc_ms =
        QDateTime::fromString(QStringLiteral("2026-11-21T02:10:00Z"), Qt::ISODate)
            .toMSecsSinceEpoch();
    if (args.size() > 2) {
        // toInt gives 0 for text that is not a number, and with 0 passes the fill adds no
        // receptions.
        plan.passes = args[2].toInt();
    }
    if (args.size() > 3) {
        plan.receptions_per_pass = args[3].toInt();
    }
    try {
        auto logbook = orvane::logbook::Logbook::open(args[1]);
        const qint64 added = orvane::bench::fill_logbook(*logbook, plan);
        std::cout << added << " receptions added to " << args[1].toStdString() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "fill-logbook: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
