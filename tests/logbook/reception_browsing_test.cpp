/*
 * Checks how a logbook's receptions are listed in pages, counted, filtered, charted and fetched by
 * id. The fixture logs the same seven receptions before each test, six with a time and one
 * without, and the tests query them through `logbook_`. Paging is checked by walking: the sort
 * value and id of a page's last row become the cursor for the next page, until a page comes back
 * empty. A parameterized suite repeats that walk for several orders and page sizes. Expected
 * positions follow from the minutes set in the fixture, so moving a reception there shifts indices
 * throughout.
 */
#include "logbook/reception_browsing.hpp"
#include "tests/case_name.hpp"
#include "tests/logbook/logbook_fixture.hpp"

#include <gtest/gtest.h>
#include <ostream>

namespace orvane::logbook {
namespace {

// In milliseconds, and 64 bits wide on purpose of range: the pass loop below reaches 3000 * 60 *
// Minute = 10,800,000,000, which no 32-bit int holds.
constexpr qint64 Minute = 60 * 1000;

/// Two passes of one recording an hour apart and a live pass between them; one line with an
/// unknown system current, one without a time.
class BrowsingTest : public LogbookTest {
protected:
    // A fatal failure in here keeps the test body from running, so the tests can rely on the seven
    // receptions being logged.
    void SetUp() override {
        LogbookTest::SetUp();
        const QStringList first = {QStringLiteral("T1KCAJXA05"), QStringLiteral("T1ACAJXA06"),
                                   QStringLiteral("T1KVAJXA07")};
        for (int i = 0; i < first.size(); ++i) {
            ASSERT_EQ(logbook_->add(heard(first[i], PassStartMs + i * Minute)), AddOutcome::Added);
        }
        ASSERT_EQ(logbook_->add(heard(QStringLiteral("T1BCAJXA08"), PassStartMs + 30 * Minute,
                                      SourceKind::Live, QStringLiteral("hw:0"))),
                  AddOutcome::Added);
        // The same text a minute apart is two receptions, at 60 and 61 minutes. They tie on
        // voltage, current and source, so paging has to tell them apart by something else.
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(logbook_->add(heard(QStringLiteral("T1CCAJXA09"),
                                          PassStartMs + 60 * Minute + i * Minute)),
                      AddOutcome::Added);
        }
        // Repeats the first reception's text, yet must be added too: without a time it is not
        // taken for a duplicate.
        ASSERT_EQ(logbook_->add(heard(QStringLiteral("T1KCAJXA05"), std::nullopt)),
                  AddOutcome::Added);
    }

    /// Every page of `limit` rows in `order`, one after the other.
    std::vector<ReceptionRow> all_pages(const ReceptionFilter& filter, ReceptionOrder order,
                                        int limit) {
        std::vector<ReceptionRow> all;
        std::optional<PageCursor> after;
        for (;;) {
            // The walk ends on an empty page, so even a limit of 100 takes two calls: one for the
            // six rows and one that finds nothing after them.
            auto page = reception_page(*logbook_, filter, order, after, limit);
            if (page.empty()) {
                return all;
            }
            // The id belongs in the cursor because sort values repeat. With the value alone, a
            // page of one row ending on the first T1CCAJXA09 in voltage order could not say
            // whether the second one is still to come.
            after = PageCursor{page.back().sort_value, page.back().id};
            all.insert(all.end(), page.begin(), page.end());
        }
    }
};

TEST_F(BrowsingTest, RowsCarryWhatTheTableShows) {
    const auto rows = reception_page(*logbook_, {}, {}, std::nullopt, 100);
    ASSERT_EQ(rows.size(), 6u) << "the reception without a time is not listed";
    EXPECT_EQ(rows[0].line, QStringLiteral("T1KCAJXA05"));
    EXPECT_EQ(rows[0].heard_utc_ms, PassStartMs);
    EXPECT_EQ(rows[0].battery_voltage_v, 6.95);
    EXPECT_EQ(rows[0].system_current_ma, 250);
    EXPECT_EQ(rows[0].antenna_deployment, QStringLiteral("Antenna Deployment: Side A-0"));
    EXPECT_EQ(rows[0].source_kind, SourceKind::Recording);
    EXPECT_EQ(rows[0].source_name, QStringLiteral("pass.ogg"));
    EXPECT_FALSE(rows[0].lowest_confidence);
    EXPECT_FALSE(rows[2].system_current_ma) << "an unknown code has no number";
    EXPECT_EQ(rows[3].battery_voltage_v, 6.05);
    EXPECT_EQ(count_without_time(*logbook_), 1);
    EXPECT_EQ(time_span(*logbook_)->from_utc_ms, PassStartMs);
    // The last reception lies at 60 + 1 minutes; the one without a time does not affect the span.
    EXPECT_EQ(time_span(*logbook_)->to_utc_ms, PassStartMs + 61 * Minute);
}

TEST_F(BrowsingTest, LowestConfidenceOfAHeardLine) {
    Reception r = heard(QStringLiteral("T1DCAJXA05"), PassStartMs + 5 * Minute);
    // One value for each of the line's ten characters; the row shows the smallest, here the third.
    r.confidences = {1, 0.9, 0.4, 1, 1, 1, 1, 1, 1, 0.8};
    ASSERT_EQ(logbook_->add(r), AddOutcome::Added);
    // Ascending order with a limit of one. The fixture's rows carry no confidence and must sort
    // after 0.4, unlike an unknown current, which sorts before the known ones.
    const auto rows =
        reception_page(*logbook_, {}, {ReceptionSort::LowestConfidence, false}, std::nullopt, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].line, QStringLiteral("T1DCAJXA05")) << "the least sure line comes first";
    EXPECT_DOUBLE_EQ(*rows[0].lowest_confidence, 0.4);
}

struct OrderCase {
    const char* name;
    ReceptionOrder order;
    std::vector<const char*> lines; ///< the lines in the expected order
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

// BrowsingTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class PageOrderTest : public BrowsingTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(PageOrderTest, PagesOfOneRowFollowEachOtherWithoutGapOrRepeat) {
    const OrderCase& c = GetParam();
    std::vector<std::string> expected(c.lines.begin(), c.lines.end());
    // A limit of 1 puts a page break between every two rows, 2 splits some ties and keeps others
    // together, and 100 gives the whole list as a reference.
    for (const int limit : {1, 2, 100}) {
        std::vector<std::string> got;
        for (const ReceptionRow& row : all_pages({}, c.order, limit)) {
            got.push_back(row.line.toStdString());
        }
        EXPECT_EQ(got, expected) << "pages of " << limit;
    }
}

// Descending order reverses ties as well: by source, the recording's rows run from minute 61 back
// to minute 0, and the live row from minute 30 comes after them although it is newer than three of
// them.
INSTANTIATE_TEST_SUITE_P(
    Orders, PageOrderTest,
    testing::Values(OrderCase{"TimeOldestFirst",
                              {ReceptionSort::Time, false},
                              {"T1KCAJXA05", "T1ACAJXA06", "T1KVAJXA07", "T1BCAJXA08", "T1CCAJXA09",
                               "T1CCAJXA09"}},
                    OrderCase{"TimeNewestFirst",
                              {ReceptionSort::Time, true},
                              {"T1CCAJXA09", "T1CCAJXA09", "T1BCAJXA08", "T1KVAJXA07", "T1ACAJXA06",
                               "T1KCAJXA05"}},
                    // Equal voltages stay in the order they were logged; the unknown current first.
                    OrderCase{"VoltageLowestFirst",
                              {ReceptionSort::BatteryVoltage, false},
                              {"T1ACAJXA06", "T1BCAJXA08", "T1CCAJXA09", "T1CCAJXA09", "T1KCAJXA05",
                               "T1KVAJXA07"}},
                    OrderCase{"CurrentUnknownFirst",
                              {ReceptionSort::SystemCurrent, false},
                              {"T1KVAJXA07", "T1KCAJXA05", "T1ACAJXA06", "T1BCAJXA08", "T1CCAJXA09",
                               "T1CCAJXA09"}},
                    OrderCase{"SourceNewestFirst",
                              {ReceptionSort::Source, true},
                              {"T1CCAJXA09", "T1CCAJXA09", "T1KVAJXA07", "T1ACAJXA06", "T1KCAJXA05",
                               "T1BCAJXA08"}}),
    test::CaseName());

TEST_F(BrowsingTest, FiltersByRangeSourceAndPass) {
    // Each filter goes through both the page and the count, which must agree; the limit of 100 is
    // far above the six rows, so the page is never cut. EXPECT is used because ASSERT cannot stand
    // in a lambda that returns a value.
    const auto lines_of = [&](const ReceptionFilter& filter) {
        QStringList lines;
        for (const ReceptionRow& row : reception_page(*logbook_, filter, {}, std::nullopt, 100)) {
            lines << row.line;
        }
        EXPECT_EQ(reception_count(*logbook_, filter), lines.size());
        return lines;
    };
    ReceptionFilter range;
    // Both ends belong to the range: the receptions at exactly 1 and 30 minutes are expected along
    // with the one at 2.
    range.range = TimeRange{PassStartMs + Minute, PassStartMs + 30 * Minute};
    EXPECT_EQ(lines_of(range),
              QStringList({QStringLiteral("T1ACAJXA06"), QStringLiteral("T1KVAJXA07"),
                           QStringLiteral("T1BCAJXA08")}));

    ReceptionFilter live;
    live.source_kind = SourceKind::Live;
    live.source_name = QStringLiteral("hw:0");
    EXPECT_EQ(lines_of(live), QStringList{QStringLiteral("T1BCAJXA08")});

    // Oldest first: minutes 0 to 2 of the recording, the live reception at 30, then minutes 60 and
    // 61. The recording gives two passes because of the gap between them.
    const std::vector<Pass> passes = logbook_->passes();
    ASSERT_EQ(passes.size(), 3u);
    ReceptionFilter last_pass;
    last_pass.passes = {passes[2]};
    EXPECT_EQ(lines_of(last_pass),
              QStringList({QStringLiteral("T1CCAJXA09"), QStringLiteral("T1CCAJXA09")}));
    ReceptionFilter two_passes;
    two_passes.passes = {passes[0], passes[2]};
    EXPECT_EQ(lines_of(two_passes).size(), 5) << "the live pass between them is left out";
}

TEST_F(BrowsingTest, ThousandsOfPassesChosenAtOnce) {
    // Ctrl+A in the pass list of a logbook of a few years.
    const Pass last = logbook_->passes()[2];
    ReceptionFilter many;
    // Filler passes that match nothing: they start on the hour going backwards and last ten
    // minutes, so the latest one ends 50 minutes before the first reception. Only the real pass
    // pushed last can contribute rows.
    for (int k = 0; k < 3000; ++k) {
        const qint64 start = PassStartMs - (k + 1) * 60 * Minute;
        many.passes.push_back({start, start + 10 * Minute, 3, SourceKind::Live, QString()});
    }
    many.passes.push_back(last);
    EXPECT_EQ(reception_count(*logbook_, many), 2);
    EXPECT_EQ(reception_page(*logbook_, many, {}, std::nullopt, 100).size(), 2u);
    EXPECT_EQ(chart_rows(*logbook_, many).size(), 2u);
}

TEST_F(BrowsingTest, ChartRowsAndExportRowsById) {
    const auto rows = chart_rows(*logbook_, {});
    ASSERT_EQ(rows.size(), 6u);
    // Charts keep a reception whose current is unknown: row 2 still has its voltage and just lacks
    // the other number, so indices line up with the table's.
    EXPECT_EQ(rows[2].battery_voltage_v, 6.95);
    EXPECT_FALSE(rows[2].system_current_ma);
    EXPECT_EQ(rows[3].battery_voltage_v, 6.05);

    // Asked for newest first, with an id none of the seven receptions is expected to have, to show
    // that neither the order nor a missing id carries over to the result.
    const std::vector<qint64> ids = {rows[4].id, rows[0].id, 999999};
    const auto chosen = receptions_with_ids(*logbook_, ids);
    ASSERT_EQ(chosen.size(), 2u) << "an id that is gone is left out";
    EXPECT_EQ(chosen[0].id, rows[0].id) << "oldest first";
    EXPECT_EQ(chosen[1].id, rows[4].id);
}

} // namespace
} // namespace orvane::logbook
