/*
 * Checks how a building turns elapsed time into gold. Each table row builds one building and feeds
 * it a series of time steps, comparing the completed cycles, stored gold and leftover time after
 * every step. Since the building is kept between steps, a later step depends on what earlier ones
 * left behind. A separate test covers a building made without table data.
 */
#include "client/model/building.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// cycles is what this one Update returns, while gold and time are the state after it, carried over
// from earlier steps.
struct Step {
    float deltaTime;
    std::int32_t cycles;
    float gold;
    float time;  // as Process × interval
};

struct ProductionCase {
    const char* name;
    float interval;
    float income;
    float limit;
    std::vector<Step> steps;

    // GoogleTest finds this friend by argument-dependent lookup and prints the case name instead
    // of raw bytes.
    friend void PrintTo(const ProductionCase& c, std::ostream* out) { *out << c.name; }
};

class BuildingProduction : public ::testing::TestWithParam<ProductionCase> {};

Building MakeBuilding(float interval, float income, float limit) {
    Building::BuildingInfo info;
    info.level = 3;
    info.interval = interval;
    info.income = income;
    info.limit = limit;
    info.levelup = 300;
    return Building(info);
}

}  // namespace

TEST_P(BuildingProduction, CompletesCyclesAndCarriesTheRemainder) {
    const ProductionCase& c = GetParam();
    Building building = MakeBuilding(c.interval, c.income, c.limit);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(building.Update(step.deltaTime), step.cycles);
        EXPECT_EQ(building.Gold(), step.gold);
        // Process is a fraction of the interval, so multiplying back can round; hence the tolerant
        // comparison here and the exact one for gold.
        EXPECT_FLOAT_EQ(building.Process() * c.interval, step.time);
    }
}

// In the first row 12 seconds at interval 5 give 2 cycles, 20 gold and 2 seconds over; 3 more
// complete a third cycle. Gold stops at the limit, so 95 + 95 is held at 100, yet cycles are still
// counted. 3600 / 1e-6 is 3.6 billion, beyond int32, so the count stays at its maximum. An
// infinite step must leave a remainder of 0, so that the next 6 seconds count normally. The lambda
// turns row names into test names, which must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Building, BuildingProduction,
    ::testing::Values(
        ProductionCase{"TwelveThenThreeSeconds", 5, 10, 100, {{12, 2, 20, 2}, {3, 1, 30, 0}}},
        ProductionCase{
            "AStoreAt95FillsToExactlyTheLimit", 5, 95, 100, {{5, 1, 95, 0}, {5, 1, 100, 0}}},
        ProductionCase{"ZeroAndNegativeStepsChangeNothing",
                       5,
                       10,
                       100,
                       {{7, 1, 10, 2},
                        {0, 0, 10, 2},
                        {-3, 0, 10, 2},
                        {std::numeric_limits<float>::quiet_NaN(), 0, 10, 2}}},
        ProductionCase{"ManyCyclesInOneStepAndAFullStoreKeepsCounting",
                       5,
                       10,
                       100,
                       {{3600, 720, 100, 0}, {5, 1, 100, 0}}},
        ProductionCase{"AFractionalIntervalCarriesItsRemainder",
                       1.5f,
                       2,
                       100,
                       {{4, 2, 4, 1}, {0.5f, 1, 6, 0}}},
        ProductionCase{"AZeroIntervalProducesNothing", 0, 10, 100, {{10, 0, 0, 0}}},
        ProductionCase{"ANegativeIntervalProducesNothing", -5, 10, 100, {{10, 0, 0, 0}}},
        ProductionCase{"MoreCyclesThanACountHoldsSaturate",
                       1e-6f,
                       1,
                       50,
                       {{3600, std::numeric_limits<std::int32_t>::max(), 50, 0}}},
        ProductionCase{"AnInfiniteStepFillsTheStore",
                       5,
                       10,
                       100,
                       {{std::numeric_limits<float>::infinity(),
                         std::numeric_limits<std::int32_t>::max(), 100, 0},
                        {6, 1, 100, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The level passed in survives even though there is no config; the last line shows that a building
// made from an info does report one.
TEST(BuildingMissing, ABuildingWithoutATableEntryProducesNothingAndHasNoPrice) {
    Building building = Building::Missing(7);
    EXPECT_EQ(building.Update(100), 0);
    EXPECT_EQ(building.Gold(), 0);
    EXPECT_EQ(building.Process(), 0);
    EXPECT_EQ(building.Level(), 7);
    EXPECT_FALSE(building.HasConfig());
    EXPECT_TRUE(MakeBuilding(5, 10, 100).HasConfig());
}
