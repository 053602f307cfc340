/*
 * Checks how lines are decoded and how a logbook stores receptions, groups them into passes and
 * hands them out for sharing. The frame tests call read_frame alone; the others add receptions
 * through the fixture's logbook_ and read them back by time, pass or id, or with plain SQL. Pass
 * grouping is tested on hand-made times and against a recount from scratch. In the sharing tests a
 * reception has to be queued before it comes up as due.
 */
#include "logbook/frame_reading.hpp"
#include "logbook/logbook.hpp"
#include "tests/case_name.hpp"
#include "tests/logbook/logbook_fixture.hpp"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <tuple>

namespace orvane::logbook {
namespace {

constexpr qint64 Minute = 60 * 1000;

// Spaces and lower case in the input do not matter, and reading->line holds the tidied form. The
// fourth character carries the system current (C is 250 mA), the sixth the battery temperature (J
// is 22.5) and the last two the uptime.
TEST(ReadFrame, DecodesNumbersAndTextsOfTheLine) {
    const auto reading = read_frame(QStringLiteral("t1 kcaj xa05"));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->line, QStringLiteral("T1KCAJXA05"));
    EXPECT_EQ(reading->battery_voltage_v, 6.95);
    EXPECT_EQ(reading->system_current_ma, 250);
    EXPECT_EQ(reading->battery_temperature_c, 22.5);
    EXPECT_EQ(reading->uptime_min, 5);
    EXPECT_EQ(reading->antenna_deployment_text, QStringLiteral("Antenna Deployment: Side A-0"));
    EXPECT_EQ(reading->safe_mode_trigger_text, QStringLiteral("Safe Mode trigger: none"));
    EXPECT_EQ(reading->uptime_text, QStringLiteral("Safe Mode Uptime: 5 min"));
}

// Each number is an optional of its own, so one unknown code leaves the rest of the frame
// readable: the voltage still reads 6.95 while three other fields stay empty.
TEST(ReadFrame, UnknownCodesHaveNoNumber) {
    // V has no system current, S no temperature, "?" is no uptime digit.
    const auto reading = read_frame(QStringLiteral("T1KVASXN?5"));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->battery_voltage_v, 6.95);
    EXPECT_FALSE(reading->system_current_ma);
    EXPECT_FALSE(reading->battery_temperature_c);
    EXPECT_FALSE(reading->uptime_min);
    EXPECT_EQ(reading->safe_mode_trigger_text, QStringLiteral("Safe Mode trigger: unknown code N"));
}

// Length alone does not make a frame: XT1KCAJXA0 has ten characters and is still refused. Spaces
// inside a line are dropped but line breaks are not, so T1KCA and JXA05 on two lines do not join
// into one.
TEST(ReadFrame, LinesThatAreNoFrameGiveNothing) {
    for (const char* line : {"", "T1KCAJXA0", "T1KCAJXA055", "XT1KCAJXA0", "T1KCA\r\nJXA05",
                             "T1KCAJXA05\r\nT1KCAJXA05"}) {
        EXPECT_FALSE(read_frame(QString::fromLatin1(line))) << line;
    }
}

TEST_F(LogbookTest, KeepsEverythingAboutAReception) {
    Reception r = heard(QStringLiteral("t1kcajxa05"), PassStartMs);
    r.offset_s = 12.5;
    // One value for each of the ten characters of the line. These fractions and the offset of 12.5
    // are exact in binary, so comparing them after the trip through the database needs no
    // tolerance.
    r.confidences = {1, 1, 0.5, 1, 1, 1, 1, 1, 0.75, 1};
    r.station = {QStringLiteral("DL1ABC"), QStringLiteral("JN58td")};
    ASSERT_EQ(logbook_->add(r), AddOutcome::Added);

    // Both ends of a time range belong to it, so a range from one instant to the same instant
    // finds the reception heard then.
    const auto all = logbook_->receptions({PassStartMs, PassStartMs});
    ASSERT_EQ(all.size(), 1u);
    const LoggedReception& got = all[0];
    EXPECT_EQ(got.reception.line, QStringLiteral("T1KCAJXA05"));
    EXPECT_EQ(got.reception.heard_utc_ms, PassStartMs);
    EXPECT_EQ(got.reception.source_kind, SourceKind::Recording);
    EXPECT_EQ(got.reception.source_name, QStringLiteral("pass.ogg"));
    EXPECT_EQ(got.reception.offset_s, 12.5);
    EXPECT_EQ(got.reception.confidences, r.confidences);
    EXPECT_EQ(got.reception.station.callsign, QStringLiteral("DL1ABC"));
    EXPECT_EQ(got.reception.station.locator, QStringLiteral("JN58td"));
    EXPECT_EQ(got.reading.system_current_ma, 250);
    EXPECT_EQ(got.sharing.state, ShareState::NotShared);
    EXPECT_EQ(logbook_->reception(got.id)->reception.line, got.reception.line);
}

// Uses plain SQL, past the Logbook methods, so the column names, text forms and NULLs themselves
// are tested. Renaming a selected column of receptions_utc breaks this.
TEST_F(LogbookTest, ColumnsReadWithoutTheProgram) {
    ASSERT_EQ(logbook_->add(heard(QStringLiteral("T1KVAJXA05"), PassStartMs)), AddOutcome::Added);
    QSqlQuery q(QSqlDatabase::database(logbook_->connection_name()));
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT heard_utc, battery_voltage_v, system_current_ma, antenna_deployment, "
        "safe_mode_trigger, source_kind FROM receptions_utc")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2026-12-22T08:15:03.000Z"));
    EXPECT_EQ(q.value(1).toDouble(), 6.95);
    EXPECT_TRUE(q.value(2).isNull()) << "an unknown code is NULL, not 0";
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Antenna Deployment: Side A-0"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("Safe Mode trigger: none"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("recording"));
}

// Nine characters are one short of a frame. add() says so in its result and does not throw.
TEST_F(LogbookTest, LineThatIsNoFrameIsNotStored) {
    EXPECT_EQ(logbook_->add(heard(QStringLiteral("T1KCAJXA0"), PassStartMs)),
              AddOutcome::NotAFrame);
    EXPECT_EQ(logbook_->count(), 0);
}

/// A reception logged first, a second one, and whether the second is new.
struct DuplicateCase {
    const char* name;
    Reception first;
    Reception second;
    bool second_is_new;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DuplicateCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DuplicateCase& c, std::ostream* os) {
    *os << c.name;
}

Reception untimed(std::optional<double> offset_s, std::optional<int> log_line = std::nullopt,
                  SourceKind kind = SourceKind::Recording) {
    Reception r = heard(QStringLiteral("T1KCAJXA05"), std::nullopt, kind);
    r.offset_s = offset_s;
    r.log_line = log_line;
    return r;
}

class DuplicateRuleTest : public LogbookTest, public testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateRuleTest, SameLineSameSourceWithinTwoSecondsIsStoredOnce) {
    const DuplicateCase& c = GetParam();
    ASSERT_EQ(logbook_->add(c.first), AddOutcome::Added);
    EXPECT_EQ(logbook_->add(c.second),
              c.second_is_new ? AddOutcome::Added : AddOutcome::AlreadyLogged);
    EXPECT_EQ(logbook_->count(), c.second_is_new ? 2 : 1);
}

const Reception Base = heard(QStringLiteral("T1KCAJXA05"), PassStartMs);

INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicateRuleTest,
    testing::Values(
        DuplicateCase{"SameTime", Base, Base, false},
        DuplicateCase{"SpacesAndCaseDoNotMatter", Base,
                      heard(QStringLiteral("t1 kcaj xa05"), PassStartMs), false},
        DuplicateCase{"TwoSecondsLater", Base, heard(Base.line, PassStartMs + 2000), false},
        DuplicateCase{"TwoSecondsEarlier", Base, heard(Base.line, PassStartMs - 2000), false},
        DuplicateCase{"JustOverTwoSeconds", Base, heard(Base.line, PassStartMs + 2001), true},
        DuplicateCase{"OtherLine", Base, heard(QStringLiteral("T1KCAJXA06"), PassStartMs), true},
        DuplicateCase{
            "OtherFile", Base,
            heard(Base.line, PassStartMs, SourceKind::Recording, QStringLiteral("other.ogg")),
            true},
        DuplicateCase{"OtherKindOfSource", Base,
                      heard(Base.line, PassStartMs, SourceKind::Live, QStringLiteral("pass.ogg")),
                      true},
        DuplicateCase{"UnknownTimeAgainstKnown", Base, heard(Base.line, std::nullopt), true},
        DuplicateCase{"UnknownTimeSameOffset", untimed(10.0), untimed(11.5), false},
        DuplicateCase{"UnknownTimeLaterOffset", untimed(10.0), untimed(12.5), true},
        DuplicateCase{"UnknownTimeNoOffset", untimed(std::nullopt), untimed(std::nullopt), false},
        DuplicateCase{"TextLogSameLineNumber", untimed(std::nullopt, 3, SourceKind::TextLog),
                      untimed(std::nullopt, 3, SourceKind::TextLog), false},
        DuplicateCase{"TextLogOtherLineNumber", untimed(std::nullopt, 3, SourceKind::TextLog),
                      untimed(std::nullopt, 4, SourceKind::TextLog), true}),
    test::CaseName());

TEST_F(LogbookTest, OpeningARecordingTwiceDoesNotDoubleTheLog) {
    std::vector<Reception> pass;
    for (int i = 0; i < 5; ++i) {
        pass.push_back(heard(QStringLiteral("T1KCAJXA0%1").arg(i), PassStartMs + i * 20000));
    }
    EXPECT_EQ(logbook_->add_all(pass).added, 5);
    const AddSummary again = logbook_->add_all(pass);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.already_logged, 5);
    EXPECT_EQ(logbook_->count(), 5);
}

TEST_F(LogbookTest, ReceptionsLessThanFifteenMinutesApartAreOnePass) {
    // First pass: 0, 5 and 19 min 59.999 s (gaps under 15 min); exactly 15 min later a new pass
    // starts; a second source heard at the same time is a pass of its own.
    const qint64 t0 = PassStartMs;
    // One millisecond short of 20 min, so the gap after the reception at 5 min is 14 min 59.999 s,
    // the longest in whole milliseconds that still keeps a pass together.
    const qint64 t2 = t0 + 20 * Minute - 1;
    logbook_->add(heard(QStringLiteral("T1KCAJXA00"), t0));
    logbook_->add(heard(QStringLiteral("T1KCAJXA01"), t0 + 5 * Minute));
    logbook_->add(heard(QStringLiteral("T1KCAJXA02"), t2));
    logbook_->add(heard(QStringLiteral("T1KCAJXA03"), t2 + 15 * Minute));
    logbook_->add(heard(QStringLiteral("T1KCAJXA04"), t0 + Minute, SourceKind::Live,
                        QStringLiteral("USB Audio")));
    logbook_->add(heard(QStringLiteral("T1KCAJXA05"), std::nullopt));

    // Passes come in order of their start, whatever their source: t0, t0 + 1 min, t2 + 15 min. The
    // untimed reception belongs to none, so the counts add up to five of the six logged.
    const std::vector<Pass> passes = logbook_->passes();
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0].start_utc_ms, t0);
    EXPECT_EQ(passes[0].end_utc_ms, t2);
    EXPECT_EQ(passes[0].count, 3);
    EXPECT_EQ(passes[0].source_kind, SourceKind::Recording);
    EXPECT_EQ(passes[0].source_name, QStringLiteral("pass.ogg"));
    EXPECT_EQ(passes[1].source_kind, SourceKind::Live);
    EXPECT_EQ(passes[1].count, 1);
    EXPECT_EQ(passes[2].start_utc_ms, t2 + 15 * Minute);
    EXPECT_EQ(passes[2].count, 1);

    const auto of_first = logbook_->receptions_of(passes[0]);
    ASSERT_EQ(of_first.size(), 3u);
    EXPECT_EQ(of_first[1].reception.line, QStringLiteral("T1KCAJXA01"));
    EXPECT_EQ(logbook_->receptions({t0, t0 + 5 * Minute}).size(), 3u) << "both sources";
    EXPECT_EQ(logbook_->receptions_without_time().size(), 1u);
    // A pass only has to touch the range: the first ends exactly at t2 and the last starts exactly
    // at the other end. The live pass was over before.
    EXPECT_EQ(logbook_->passes(TimeRange{t2, t2 + 15 * Minute}).size(), 2u);
}

TEST_F(LogbookTest, AReceptionBetweenTwoPassesJoinsThemAndRemovingItPartsThem) {
    const qint64 t0 = PassStartMs;
    logbook_->add(heard(QStringLiteral("T1KCAJXA00"), t0));
    logbook_->add(heard(QStringLiteral("T1KCAJXA01"), t0 + 20 * Minute));
    ASSERT_EQ(logbook_->passes().size(), 2u);
    // Splits the 20 min gap into two of 10 min, both under the limit, so the two passes have to be
    // merged into one that runs from 0 to 20 min.
    logbook_->add(heard(QStringLiteral("T1KCAJXA02"), t0 + 10 * Minute));
    const std::vector<Pass> joined = logbook_->passes();
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].count, 3);
    EXPECT_EQ(joined[0].end_utc_ms, t0 + 20 * Minute);

    const auto middle = logbook_->receptions({t0 + 10 * Minute, t0 + 10 * Minute});
    const std::vector<qint64> ids{middle[0].id};
    ASSERT_EQ(logbook_->remove(ids), 1);
    const std::vector<Pass> parted = logbook_->passes();
    ASSERT_EQ(parted.size(), 2u);
    EXPECT_EQ(parted[0].count, 1);
    EXPECT_EQ(parted[1].start_utc_ms, t0 + 20 * Minute);
}

/// The passes of `receptions` worked out from scratch: sorted by source and time, a new pass
/// at every gap of 15 minutes or more.
std::vector<std::tuple<QString, qint64, qint64, int>>
passes_of(std::vector<std::pair<QString, qint64>> receptions) {
    // Pairs sort by source, then time, so the receptions of one source stand together in order and
    // a look at the previous one is enough to find a gap.
    std::sort(receptions.begin(), receptions.end());
    std::vector<std::tuple<QString, qint64, qint64, int>> passes;
    for (std::size_t i = 0; i < receptions.size(); ++i) {
        const auto& [source, t] = receptions[i];
        if (i > 0 && receptions[i - 1].first == source &&
            t - receptions[i - 1].second < PassGapMs) {
            // Times are ascending here, so t is the new end. Receptions at 0, 10 and 25 min give a
            // pass from 0 to 10 min with count 2 and another at 25 min.
            auto& last = passes.back();
            std::get<2>(last) = t;
            ++std::get<3>(last);
        } else {
            passes.emplace_back(source, t, t, 1);
        }
    }
    // Has to be the order passes() returns, by start and then by source name, because the test
    // compares the two lists element by element.
    std::sort(passes.begin(), passes.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<1>(a), std::get<0>(a)) < std::tie(std::get<1>(b), std::get<0>(b));
    });
    return passes;
}

TEST_F(LogbookTest, PassesStayRightWhateverIsAddedAndRemoved) {
    // Receptions in any order from two sources, some removed again: the kept passes always
    // match the passes worked out from the receptions there.
    std::mt19937 random(3);
    std::vector<std::pair<QString, qint64>> present;
    for (int step = 0; step < 300; ++step) {
        // About one step in four removes, once there is something to remove. The seed is fixed and
        // the generator's raw output is used, so each run repeats the same steps.
        if (!present.empty() && random() % 4 == 0) {
            const std::size_t which = random() % present.size();
            const auto [source, t] = present[which];
            const auto found = logbook_->receptions({t, t});
            for (const LoggedReception& r : found) {
                // Both sources may have a reception at this minute, so the name picks the right
                // one. The duplicate rule leaves at most one per source.
                if (r.reception.source_name == source) {
                    const std::vector<qint64> ids{r.id};
                    logbook_->remove(ids);
                    break;
                }
            }
            present.erase(present.begin() + static_cast<std::ptrdiff_t>(which));
        } else {
            const QString source = random() % 2 ? QStringLiteral("a.ogg") : QStringLiteral("b.ogg");
            // Whole minutes over 12 hours: gaps on both sides of 15 minutes come up.
            const qint64 t = PassStartMs + static_cast<qint64>(random() % 720) * Minute;
            // A minute drawn again for the same source gives AlreadyLogged and must not be
            // recorded, or the recount would be one too high.
            if (logbook_->add(heard(QStringLiteral("T1KCAJXA05"), t, SourceKind::Recording,
                                    source)) == AddOutcome::Added) {
                present.emplace_back(source, t);
            }
        }
        if (step % 25 == 24) {
            std::vector<std::tuple<QString, qint64, qint64, int>> kept;
            for (const Pass& p : logbook_->passes()) {
                kept.emplace_back(p.source_name, p.start_utc_ms, p.end_utc_ms, p.count);
            }
            ASSERT_EQ(kept, passes_of(present)) << "after step " << step;
        }
    }
}

TEST_F(LogbookTest, SeriesHasGapsWhereTheCodeWasUnknown) {
    logbook_->add(heard(QStringLiteral("T1KCAJXA05"), PassStartMs));
    logbook_->add(heard(QStringLiteral("T1KVAJXA05"), PassStartMs + Minute));
    logbook_->add(heard(QStringLiteral("T1KDAJXA05"), PassStartMs + 2 * Minute));
    // The point with the unknown code V stays in the series with its time but no value. Without it
    // a plot would run straight from 250 to 350 mA.
    const auto points =
        logbook_->series(Quantity::SystemCurrent, {PassStartMs, PassStartMs + 2 * Minute});
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].value, 250);
    EXPECT_FALSE(points[1].value);
    EXPECT_EQ(points[2].value, 350);
    EXPECT_EQ(points[2].utc_ms, PassStartMs + 2 * Minute);
    EXPECT_THROW(logbook_->series(Quantity::RadioTemperature, {0, 1}), std::invalid_argument);
}

TEST_F(LogbookTest, RemovesOnlyWhatIsAskedFor) {
    logbook_->add(heard(QStringLiteral("T1KCAJXA05"), PassStartMs));
    logbook_->add(heard(QStringLiteral("T1KCAJXA06"), PassStartMs + Minute));
    const auto all = logbook_->receptions({PassStartMs, PassStartMs + Minute});
    // No reception has the second id. It is skipped without error, and the result counts only the
    // rows really removed, 1 of the 2 asked for.
    const std::vector<qint64> first{all[0].id, 999999};
    EXPECT_EQ(logbook_->remove(first), 1);
    EXPECT_EQ(logbook_->count(), 1);
    EXPECT_FALSE(logbook_->reception(all[0].id));
}

TEST_F(LogbookTest, KeepsItsReceptionsAcrossRuns) {
    logbook_->add(heard(QStringLiteral("T1KCAJXA05"), PassStartMs));
    // Closes the logbook before it is opened again, so the count and the duplicate check below
    // have to work from the rows in the file.
    logbook_.reset();
    logbook_ = Logbook::open(path_);
    EXPECT_EQ(logbook_->count(), 1);
    EXPECT_EQ(logbook_->add(heard(QStringLiteral("T1KCAJXA05"), PassStartMs)),
              AddOutcome::AlreadyLogged);
}

TEST_F(LogbookTest, SharingQueueFollowsTheServersAnswers) {
    logbook_->add(heard(QStringLiteral("T1KCAJXA00"), PassStartMs));
    logbook_->add(heard(QStringLiteral("T1KCAJXA01"), PassStartMs + Minute));
    logbook_->add(heard(QStringLiteral("T1KCAJXA02"), PassStartMs + 2 * Minute));
    logbook_->add(heard(QStringLiteral("T1KCAJXA03"), std::nullopt)); // never shared
    logbook_->add(heard(QStringLiteral("T1KCAJXA04"), PassStartMs, SourceKind::Typed, {}));

    EXPECT_EQ(logbook_->queue_for_sharing(SharingScope{}), 3) << "timed, not typed";
    EXPECT_EQ(logbook_->queue_for_sharing(SharingScope{}), 0) << "queued once";
    const qint64 now = PassStartMs + 10 * Minute;
    auto due = logbook_->due_for_sharing(now, 10);
    ASSERT_EQ(due.size(), 3u);
    const qint64 accepted = due[0].id;
    const qint64 refused = due[1].id;
    const qint64 failed = due[2].id;

    // One reception for each outcome: accepted, refused, or to be tried again from the given time.
    // Only the last stays in the queue.
    logbook_->mark_shared(accepted, now, 201);
    logbook_->mark_rejected(refused, 400, QStringLiteral("bad frame"));
    logbook_->defer_sharing(failed, now + 30000, 1);
    EXPECT_TRUE(logbook_->due_for_sharing(now, 10).empty()) << "retry not due yet";
    // Due from the deferred time on, that exact millisecond included. The shared and the rejected
    // one do not come back.
    due = logbook_->due_for_sharing(now + 30000, 10);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].id, failed);
    EXPECT_EQ(due[0].sharing.attempts, 1);

    const auto shared = logbook_->reception(accepted)->sharing;
    EXPECT_EQ(shared.state, ShareState::Shared);
    EXPECT_EQ(shared.shared_at_utc_ms, now);
    EXPECT_EQ(shared.http_status, 201);
    const auto rejected = logbook_->reception(refused)->sharing;
    EXPECT_EQ(rejected.state, ShareState::Rejected);
    EXPECT_EQ(rejected.http_status, 400);
    EXPECT_EQ(rejected.answer, QStringLiteral("bad frame"));

    // Nothing accepted goes out again, whatever is queued later; the typed line on request.
    const std::vector<qint64> again{accepted};
    EXPECT_EQ(logbook_->queue_for_sharing(again), 0);
    // Only the typed one is new to the queue: the deferred one is in it already, the rejected one
    // is not put back, and the untimed one still does not qualify.
    EXPECT_EQ(logbook_->queue_for_sharing(SharingScope{true}), 1);
    const SharingCounts counts = logbook_->sharing_counts();
    EXPECT_EQ(counts.shared, 1);
    EXPECT_EQ(counts.rejected, 1);
    EXPECT_EQ(counts.queued, 2);
    EXPECT_EQ(counts.not_shared, 1);
}

TEST_F(LogbookTest, ReceptionsToShareAreTheQueueAndWhatWouldJoinItUnchanged) {
    // Logged before the earlier T1KCAJXA00, so the expected lists below show the order of time
    // heard, not the order of logging.
    logbook_->add(heard(QStringLiteral("T1KCAJXA01"), PassStartMs + Minute));
    logbook_->add(heard(QStringLiteral("T1KCAJXA00"), PassStartMs));
    logbook_->add(heard(QStringLiteral("T1KCAJXA03"), std::nullopt));
    logbook_->add(heard(QStringLiteral("T1KCAJXA04"), PassStartMs, SourceKind::Typed, {}));
    logbook_->add(heard(QStringLiteral("T1KCAJXA05"), PassStartMs + 2 * Minute));
    ASSERT_EQ(logbook_->queue_for_sharing(SharingScope{}), 3);
    const qint64 shared = logbook_->due_for_sharing(PassStartMs + 10 * Minute, 1).front().id;
    logbook_->mark_shared(shared, PassStartMs + 10 * Minute, 200);
    logbook_->add(heard(QStringLiteral("T1KCAJXA06"), PassStartMs + 3 * Minute));

    const auto lines = [](const std::vector<LoggedReception>& receptions) {
        QStringList result;
        for (const LoggedReception& logged : receptions) {
            result << logged.reception.line;
        }
        return result.join(' ');
    };
    // 01 and 05 are queued and 06, logged later, would join them; 00 is already shared, 03 has no
    // time and 04 is typed. With typed lines in scope 04 comes first, having the earliest time.
    EXPECT_EQ(lines(logbook_->receptions_to_share(SharingScope{}, 10)),
              "T1KCAJXA01 T1KCAJXA05 T1KCAJXA06");
    EXPECT_EQ(lines(logbook_->receptions_to_share(SharingScope{true}, 10)),
              "T1KCAJXA04 T1KCAJXA01 T1KCAJXA05 T1KCAJXA06");
    EXPECT_EQ(lines(logbook_->receptions_to_share(SharingScope{}, 1)), "T1KCAJXA01");
    const SharingCounts counts = logbook_->sharing_counts();
    // The calls above only look: 01 and 05 are still the whole queue, and 03, 04 and 06 are still
    // not shared.
    EXPECT_EQ(counts.queued, 2) << "nothing was queued";
    EXPECT_EQ(counts.not_shared, 3);
}

} // namespace
} // namespace orvane::logbook
