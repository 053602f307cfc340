// Samples that cannot be sound (a broken file or driver) are a dropout: the listener hears
// silence there and goes on decoding what follows.
#include "morse/beacon_listener.hpp"
#include "morse/sample_guard.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct BurstCase {
    const char* name;
    std::vector<float> burst;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's bytes.
void PrintTo(const BurstCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableSamples : public testing::TestWithParam<BurstCase> {};

// Overwrites samples in place, so the recording keeps its length and the later beacons their
// times, then feeds it to the listener in blocks of 1000, the last one possibly shorter.
TEST_P(UnusableSamples, AreADropoutAndLaterBeaconsStillDecode) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 10.0;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(4, 17);
    orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);
    // Inside the first beacon, which may be lost; every later one must come through.
    const auto at =
        static_cast<std::size_t>((recording.lines[0].start_s + 1.0) * recording.sample_rate_hz);
    const std::vector<float>& burst = GetParam().burst;
    std::copy(burst.begin(), burst.end(), recording.samples.begin() + static_cast<long>(at));

    orvane::morse::BeaconListener listener(recording.sample_rate_hz);
    for (std::size_t done = 0; done < recording.samples.size(); done += 1000) {
        const std::size_t count = std::min<std::size_t>(1000, recording.samples.size() - done);
        listener.push(std::span<const float>(recording.samples.data() + done, count));
    }
    listener.finish();
    const std::vector<std::string> heard = orvane::cwgen::lines_of(listener.take_beacons());

    // Must stop the test on failure: stepping back three from the end below needs at least three
    // lines, which is 4 - 1 here.
    ASSERT_GE(heard.size(), sent.size() - 1);
    // The last three lines heard are held against the second to fourth sent; anything heard before
    // them is ignored.
    EXPECT_EQ(std::vector<std::string>(heard.end() - 3, heard.end()),
              std::vector<std::string>(sent.begin() + 1, sent.end()));
    // Each burst sample must be counted, and nothing outside the burst.
    EXPECT_EQ(listener.dropouts().samples, static_cast<std::int64_t>(burst.size()));
    EXPECT_NEAR(listener.dropouts().first_s, static_cast<double>(at) / recording.sample_rate_hz,
                1e-9);
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// AtTheBound pins the limit as exclusive: a sample of exactly MaxSampleMagnitude, of either sign,
// already counts as a dropout. In Mixed, -3e38 is still a finite float, so it is caught by its
// size and not as an infinity.
INSTANTIATE_TEST_SUITE_P(Bursts, UnusableSamples,
                         testing::Values(BurstCase{"SixteenNaN", std::vector<float>(16, NaN)},
                                         BurstCase{"OneNaN", {NaN}},
                                         BurstCase{"PlusAndMinusInfinity", {Inf, -Inf, Inf, -Inf}},
                                         BurstCase{"Huge", std::vector<float>(64, 1e30F)},
                                         BurstCase{"AtTheBound",
                                                   {orvane::morse::MaxSampleMagnitude,
                                                    -orvane::morse::MaxSampleMagnitude}},
                                         BurstCase{"Mixed", {NaN, 1e30F, -Inf, -3e38F, NaN}}),
                         orvane::test::CaseName());

TEST(SampleGuard, PassesSoundAsItIsAndCountsWhatItReplaces) {
    orvane::morse::SampleGuard guard;
    // Values beyond full scale are still sound: 3.0 and 999999.0 must pass unchanged.
    const std::vector<float> sound{0.5F, -1.0F, 3.0F, 999999.0F};
    EXPECT_EQ(guard.clean(sound).data(), sound.data()) << "no copy when nothing is replaced";
    const std::vector<float> broken{0.25F, NaN, -Inf, 0.5F};
    const std::span<const float> cleaned = guard.clean(broken);
    EXPECT_EQ(std::vector<float>(cleaned.begin(), cleaned.end()),
              (std::vector<float>{0.25F, 0.0F, 0.0F, 0.5F}));
    EXPECT_EQ(guard.replaced(), 2);
    // Positions start at zero and run on across calls: the first call took 0 to 3, so the NaN at
    // index 1 of the second is 4 + 1 = 5.
    EXPECT_EQ(guard.first_replaced(), 5);
}

} // namespace
