/*
 * Checks that BarFiller sets the width to Min + (Max - Min) * ratio with the ratio held to 0..1,
 * so 0.5 gives 10 + 100 * 0.5 = 60, and that NaN gives Min.
 */
#include "client/ui/bar_filler.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/world_fixture.h"

TEST(BarFillerTest, WidthFollowsTheClampedRatioAndTheHeightStays) {
    test::WorldFixture world;
    auto& bar = world->CreateObject("bar");
    // Width 1 lies outside 10..110, so the first case already needs a real change.
    bar.Transform().size = {1, 24};
    auto& filler = bar.AddComponent<BarFiller>();
    filler.Min = 10;
    filler.Max = 110;
    const struct {
        float ratio;
        float width;
    } cases[] = {
        {-0.5f, 10}, {0, 10},  {0.5f, 60},
        {1, 110},    {2, 110}, {std::numeric_limits<float>::quiet_NaN(), 10},
    };
    for (const auto& c : cases) {
        filler.Fill(c.ratio);
        EXPECT_FLOAT_EQ(bar.Transform().size.x, c.width) << c.ratio;
        EXPECT_FLOAT_EQ(bar.Transform().size.y, 24);
    }
}
