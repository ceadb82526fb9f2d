#include "client/app/retry_schedule.h"

#include <gtest/gtest.h>

#include <random>

// However long an outage lasts, and however its failures mix, every wait stays inside its
// bounds: about 3 s while no server is met, at most 30 s while one fails.
TEST(RetrySchedule, WaitsStayInsideTheirBoundsThroughALongMixedOutage) {
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        RetrySchedule schedule;
        float longest = 0;
        for (int failure = 0; failure < 200; ++failure) {
            const bool reachedServer = failure % 5 != 4;
            const float wait = schedule.NextWait(reachedServer, random);
            if (reachedServer) {
                EXPECT_GE(wait, 3);
                EXPECT_LE(wait, 30);
                longest = std::max(longest, wait);
            } else {
                EXPECT_GE(wait, 3);
                EXPECT_LE(wait, 3.5f);
            }
        }
        EXPECT_GT(longest, 20) << "an offline failure now and then does not undo the growth";
    }
}

TEST(RetrySchedule, ALoginStartsTheWaitsAgainAtThreeSeconds) {
    std::mt19937 random(1);
    RetrySchedule schedule;
    for (int failure = 0; failure < 10; ++failure) {
        schedule.NextWait(true, random);
    }
    schedule.Reset();
    EXPECT_EQ(schedule.NextWait(true, random), 3);
}
